#pragma once
// Where the drivers write their few log lines.

#include <string_view>

namespace corvdrv {

class DriverLog {
 public:
  virtual ~DriverLog() = default;
  virtual void write(std::string_view line) = 0;
};

// A log that drops every line.
DriverLog& silentLog();

}  // namespace corvdrv
