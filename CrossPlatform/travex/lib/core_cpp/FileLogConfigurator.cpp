#include "CrossPlatform/travex/lib/core_cpp/FileLogConfigurator.h"

#include <fstream>
#include <sstream>

namespace corvane {

FileLogConfigurator::FileLogConfigurator(std::string path) : path_(std::move(path)) {}

std::vector<LogOutput> FileLogConfigurator::GetOutputs() const { return {kLogOutputConsole}; }

std::vector<LogEntry> FileLogConfigurator::ParseEntries(const std::string& text) {
  std::vector<LogEntry> entries;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const auto first = line.find(';');
    if (first == std::string::npos) continue;
    const auto second = line.find(';', first + 1);
    const auto keyword = line.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    if (auto level = LogLevelFromKeyword(keyword)) entries.push_back({line.substr(0, first), *level});
  }
  return entries;
}

std::vector<LogEntry> FileLogConfigurator::GetLogEntries() const {
  std::ifstream file(path_, std::ios::binary);
  if (!file) return {};
  std::ostringstream text;
  text << file.rdbuf();
  return ParseEntries(text.str());
}

}  // namespace corvane
