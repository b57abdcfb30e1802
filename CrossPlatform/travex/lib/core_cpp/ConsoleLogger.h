#pragma once
// The logger of the system log: each item as one line (without its end of line) at the
// syslog priority of its level. Tests hand in a recording SystemLog.

#include <memory>
#include <string>

#include "CrossPlatform/travex/lib/core_cpp/ILogger.h"
#include "CrossPlatform/travex/lib/core_cpp/LogLevel.h"

namespace corvane {

class SystemLog {
 public:
  virtual ~SystemLog() = default;
  virtual void Write(LogLevel level, const std::string& line) = 0;
};

// syslog(3), with the process's identity.
class SyslogSystemLog : public SystemLog {
 public:
  void Write(LogLevel level, const std::string& line) override;
};

class ConsoleLogger : public ILogger {
 public:
  explicit ConsoleLogger(std::shared_ptr<SystemLog> log = std::make_shared<SyslogSystemLog>());
  void Output(const LogItem& item) override;

 private:
  std::shared_ptr<SystemLog> log_;
};

}  // namespace corvane
