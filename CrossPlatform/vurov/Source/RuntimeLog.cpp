#include "CrossPlatform/vurov/Source/RuntimeLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>

namespace vurov::runtime_log {
namespace {

// Never destroyed: threads that end during process exit may still trace.
std::mutex& sinkMutex() {
  static auto* m = new std::mutex;
  return *m;
}
std::shared_ptr<Sink>& sinkSlot() {
  static auto* slot = new std::shared_ptr<Sink>;
  return *slot;
}
}  // namespace

std::atomic<bool> g_sink_installed{false};

bool trace(const char* tag, unsigned level, const char* function, const char* format, ...) {
  bool written = true;
  va_list args;
  va_start(args, format);
  if (GetLoggingEnabled()) {
    va_list forLog;
    va_copy(forLog, args);
    written = xTrace2b(false, tag, level, function, format, forLog);
    va_end(forLog);
  }
  std::shared_ptr<Sink> sink;
  if (g_sink_installed.load(std::memory_order_relaxed)) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    sink = sinkSlot();
  }
  if (!sink) {
    va_end(args);
    return written;
  }
  va_list copy;
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string message;
  if (length > 0) {
    message.resize(static_cast<size_t>(length) + 1);
    std::vsnprintf(message.data(), message.size(), format, args);
    message.resize(static_cast<size_t>(length));
  }
  va_end(args);
  (*sink)(Record{tag, level, std::move(message)});
  return written;
}

void shutdown() { XLogShutdown(); }

Sink set_sink(Sink sink) {
  std::lock_guard<std::mutex> lock(sinkMutex());
  std::shared_ptr<Sink> previous = sinkSlot();
  sinkSlot() = sink ? std::make_shared<Sink>(std::move(sink)) : nullptr;
  g_sink_installed.store(sinkSlot() != nullptr, std::memory_order_relaxed);
  return previous ? *previous : Sink();
}

}  // namespace vurov::runtime_log
