#pragma once
// A destination of the log engine, and the selectors of the built-in ones.

#include <cstdint>

namespace corvane {

class LogItem;

// 1: standard output (StdOutLogger), 2: the system log (ConsoleLogger).
using LogOutput = std::uint32_t;
inline constexpr LogOutput kLogOutputStdOut = 1;
inline constexpr LogOutput kLogOutputConsole = 2;

class ILogger {
 public:
  virtual ~ILogger() = default;
  // Writes one line for the item.
  virtual void Output(const LogItem& item) = 0;
};

}  // namespace corvane
