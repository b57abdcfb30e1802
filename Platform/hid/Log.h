#pragma once
// Log lines of the HID layer go to one sink, which the program sets (the device
// library points it at its trace); without one, errors and warnings go to stderr.

#include <functional>
#include <string_view>

namespace hid {

enum class LogLevel { Error = 0, Warning = 1, Info = 2, Debug = 3 };

using LogSink = std::function<void(LogLevel, std::string_view message)>;

void setLogSink(LogSink sink);
void log(LogLevel level, std::string_view message);

}  // namespace hid
