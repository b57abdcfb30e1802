/*
 * Formats a line only if the channel takes its level and the cause in force admits it, then writes
 * it to the one channel of the process.
 */
#include "Platform/log/PlatformLog.h"

#include "Platform/ipc/LogFormat.h"
#include "Platform/log/LineCause.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>

namespace platform_log {
namespace {
// Made at first use, so code that logs during static initialization finds it ready.
LogChannel& channel() {
  static LogChannel c;
  return c;
}
}  // namespace

void setSink(Sink s) { channel().setSink(std::move(s)); }

void write(Level level, const char* tag, const char* format, ...) {
  if (!channel().takes(level)) return;
  va_list args;
  // `args` is valid only until va_end; the lambda reading it runs within admitCausedLine.
  va_start(args, format);
  // Each argument's control characters escaped: no caller's text starts a line.
  const auto line = admitCausedLine(
      tag, format, level <= Level::Warning, [&] { return ipc::formatForLog(format, args); },
      [level, tag = std::string(tag)](const std::string& held) { channel().write(level, tag, held); });
  va_end(args);
  if (!line) return;
  // The line has been counted already, so what the sink writes in turn must not pass the limiter
  // again.
  const UncausedScope admitted;
  channel().write(level, tag, *line);
}

}  // namespace platform_log
