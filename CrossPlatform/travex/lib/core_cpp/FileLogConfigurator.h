#pragma once
// The log configuration of a text file ("logOptions.txt"): one entry a line, fields
// separated by ";": the pattern, then one of "Off", "Error", "Warning", "Info", "Debug"
// (exact case, no blanks); further fields are ignored. Other lines are skipped; a file
// that cannot be read gives no entries. The engine writes to the system log only.

#include <string>

#include "CrossPlatform/travex/lib/core_cpp/LogConfigurator.h"

namespace corvane {

class FileLogConfigurator : public LogConfigurator {
 public:
  explicit FileLogConfigurator(std::string path);

  std::vector<LogOutput> GetOutputs() const override;
  std::vector<LogEntry> GetLogEntries() const override;

  // The entries of a configuration text.
  static std::vector<LogEntry> ParseEntries(const std::string& text);

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace corvane
