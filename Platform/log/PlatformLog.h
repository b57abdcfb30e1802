#pragma once
// Log lines of the platform layers that have no log of their own go to one sink, which
// the program sets (the agent points it at its log); without one, errors and warnings
// go to standard error as "tag: message".

#include <functional>
#include <string_view>

namespace platform_log {

enum class Level { Error = 0, Warning = 1, Info = 2, Debug = 3 };

using Sink = std::function<void(Level, std::string_view tag, std::string_view message)>;

void setSink(Sink sink);
void write(Level level, const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));

}  // namespace platform_log
