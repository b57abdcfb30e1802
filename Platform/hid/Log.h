#pragma once
// Log lines of the HID layer go to one sink, which the program sets (the device
// library points it at its trace); without one, errors and warnings go to stderr.

#include <functional>
#include <string_view>

#include "Platform/log/LogLevel.h"

namespace hid {

using LogLevel = platform_log::Level;

using LogSink = std::function<void(LogLevel, std::string_view message)>;

void setLogSink(LogSink sink);
void log(LogLevel level, std::string_view message);

}  // namespace hid
