#pragma once
// The two logs of the setup tools: the system log (syslog, warning priority) for the
// lines an administrator looks for, and the console (standard error) for the rest.

#include <functional>
#include <string>

namespace setup {

struct SetupLog {
  std::function<void(const std::string&)> system;
  std::function<void(const std::string&)> console;

  // syslog(LOG_WARNING) and standard error.
  static SetupLog standard();
  void toSystem(const std::string& line) const {
    if (system) system(line);
  }
  void toConsole(const std::string& line) const {
    if (console) console(line);
  }
};

}  // namespace setup
