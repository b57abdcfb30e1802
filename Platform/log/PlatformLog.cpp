#include "Platform/log/PlatformLog.h"

#include "Platform/ipc/LogFormat.h"
#include "Platform/log/LineCause.h"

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
  const auto end = admitCaused(tag, format, level <= Level::Warning);
  if (!end) return;
  va_list args;
  va_start(args, format);
  // Each argument's control characters escaped: no caller's text starts a line.
  const std::string message = ipc::formatForLog(format, args) + *end;
  va_end(args);
  const UncausedScope admitted;
  channel().write(level, tag, message);
}

}  // namespace platform_log
