#include "CrossPlatform/travex/lib/core_cpp/ConsoleLogger.h"

#include <syslog.h>

#include <iterator>

#include "CrossPlatform/travex/lib/core_cpp/LogItem.h"

namespace corvane {

void SyslogSystemLog::Write(LogLevel level, const std::string& line) {
  static constexpr int kPriorities[] = {LOG_NOTICE, LOG_ERR, LOG_WARNING, LOG_INFO, LOG_DEBUG};
  const int priority = level < std::size(kPriorities) ? kPriorities[level] : LOG_DEBUG;
  syslog(LOG_USER | priority, "%s", line.c_str());
}

ConsoleLogger::ConsoleLogger(std::shared_ptr<SystemLog> log) : log_(std::move(log)) {}

void ConsoleLogger::Output(const LogItem& item) {
  std::string line = item.line();
  line.pop_back();  // the system log ends its records itself
  log_->Write(item.level(), line);
}

}  // namespace corvane
