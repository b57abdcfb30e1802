/*
 * Writes the HID layer's lines to one static channel, through a sink wrapped to drop the source
 * name.
 */
#include "Platform/hid/Log.h"

#include <utility>

#include "Platform/log/LogChannel.h"

namespace hid {
namespace {
platform_log::LogChannel& channel() {
  static platform_log::LogChannel c;
  return c;
}
}  // namespace

void setLogSink(LogSink s) {
  // Wrapped, an empty sink would look set and throw when called.
  if (!s) return channel().setSink(nullptr);
  channel().setSink([s = std::move(s)](LogLevel level, std::string_view, std::string_view message) { s(level, message); });
}

void log(LogLevel level, std::string_view message) { channel().write(level, "hid", message); }

}  // namespace hid
