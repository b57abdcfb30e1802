#include "Platform/log/PlatformLog.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>

namespace platform_log {
namespace {
LogChannel& channel() {
  static LogChannel c;
  return c;
}
}  // namespace

void setSink(Sink s) { channel().setSink(std::move(s)); }

void write(Level level, const char* tag, const char* format, ...) {
  if (!channel().takes(level)) return;
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string message(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(message.data(), message.size() + 1, format, again);
  va_end(again);
  channel().write(level, tag, message);
}

}  // namespace platform_log
