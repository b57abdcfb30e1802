#include "Mac/Driver/Log.h"

#include <utility>

#include "Platform/log/LogChannel.h"

namespace driverclient {

namespace {
platform_log::LogChannel& channel() {
  static platform_log::LogChannel c;
  return c;
}
}  // namespace

void setLogSink(LogSink s) {
  if (!s) return channel().setSink(nullptr);
  channel().setSink(
      [s = std::move(s)](platform_log::Level, std::string_view, std::string_view message) { s(message); });
}

// Its lines are all worth seeing: each is written as a warning.
void log(std::string_view message) { channel().write(platform_log::Level::Warning, "driverclient", message); }

}  // namespace driverclient
