#pragma once
// Log lines of the driver client go to one sink the program sets; without one, to stderr.

#include <functional>
#include <string_view>

namespace driverclient {

using LogSink = std::function<void(std::string_view message)>;

void setLogSink(LogSink sink);
void log(std::string_view message);

}  // namespace driverclient
