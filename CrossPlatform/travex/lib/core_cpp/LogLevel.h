#pragma once
// The levels of the core library's log, with the names the loggers print and the
// keywords of "logOptions.txt". A higher level is more detailed.

#include <cstdint>
#include <optional>
#include <string_view>

namespace corvane {

using LogLevel = std::uint32_t;

struct LogLevelName {
  LogLevel level;
  std::string_view printed;
  std::string_view keyword;
};

inline constexpr LogLevelName kLogLevelNames[] = {
    {0, "OFF", "Off"},         {1, "ERROR", "Error"}, {2, "WARNING", "Warning"},
    {3, "INFO", "Info"},       {4, "DEBUG", "Debug"},
};

// The printed name; empty above 4.
std::string_view LogLevelPrintedName(LogLevel level);
// The level of a file keyword (exact case); nullopt for any other text.
std::optional<LogLevel> LogLevelFromKeyword(std::string_view keyword);

}  // namespace corvane
