#include "Platform/input/Log.h"

#include <utility>

#include "Platform/log/LogChannel.h"

namespace input {
namespace {
platform_log::LogChannel& channel() {
  static platform_log::LogChannel c;
  return c;
}
}  // namespace

void setLogSink(LogSink s) { channel().setSink(std::move(s)); }

void log(LogLevel level, std::string_view tag, std::string_view message) { channel().write(level, tag, message); }

}  // namespace input
