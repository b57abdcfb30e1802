#include "CrossPlatform/vurov/Source/RuntimeLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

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
// How many sink calls this thread is inside: a sink that replaces itself (or traces
// through another sink that does) must not wait for its own call to end.
thread_local int t_sink_depth = 0;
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
  struct InSink {
    InSink() { ++t_sink_depth; }
    ~InSink() { --t_sink_depth; }
  } inSink;
  (*sink)(Record{tag, level, std::move(message)});
  return written;
}

void shutdown() { XLogShutdown(); }

Sink set_sink(Sink sink) {
  std::shared_ptr<Sink> previous;
  {
    std::lock_guard<std::mutex> lock(sinkMutex());
    previous = sinkSlot();
    sinkSlot() = sink ? std::make_shared<Sink>(std::move(sink)) : nullptr;
    g_sink_installed.store(sinkSlot() != nullptr, std::memory_order_relaxed);
  }
  // A trace on another thread may have taken the previous sink just before the swap and
  // still be inside it. The caller may destroy what that sink refers to as soon as this
  // returns, so wait for every such call to end (each holds a reference to it).
  if (previous && t_sink_depth == 0) {
    while (previous.use_count() > 1) std::this_thread::yield();
  }
  return previous ? *previous : Sink();
}

}  // namespace vurov::runtime_log
