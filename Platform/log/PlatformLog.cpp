#include "Platform/log/PlatformLog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace platform_log {
namespace {
std::mutex gMutex;
Sink& sink() {
  static Sink s;
  return s;
}
}  // namespace

void setSink(Sink s) {
  std::lock_guard lock(gMutex);
  sink() = std::move(s);
}

void write(Level level, const char* tag, const char* format, ...) {
  Sink copy;
  {
    std::lock_guard lock(gMutex);
    copy = sink();
  }
  if (!copy && level > Level::Warning) return;
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string message(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(message.data(), message.size() + 1, format, again);
  va_end(again);
  if (copy)
    copy(level, tag, message);
  else
    std::fprintf(stderr, "%s: %s\n", tag, message.c_str());
}

}  // namespace platform_log
