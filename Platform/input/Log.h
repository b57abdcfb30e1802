#pragma once
// Log lines of the input layer go to one sink, which the program sets; without one,
// errors and warnings go to stderr. Key codes never reach a log line: only the event
// sinks see them.

#include <functional>
#include <string_view>

#include "Platform/log/LogLevel.h"

namespace input {

using LogLevel = platform_log::Level;

using LogSink = std::function<void(LogLevel, std::string_view tag, std::string_view message)>;

void setLogSink(LogSink sink);
void log(LogLevel level, std::string_view tag, std::string_view message);

}  // namespace input
