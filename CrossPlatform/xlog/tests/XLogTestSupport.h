#pragma once
// Helpers of the log library's tests: a temporary HOME, file reading and record parsing.
//
// The library keeps process-wide state (switches, tag sets, the log thread), so every test
// runs in a process of its own: CTest starts each one separately.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CrossPlatform/xlog/src/xlog.h"

namespace xlogtest {

// A fresh temporary folder as HOME for the life of the object.
class TemporaryHome {
 public:
  TemporaryHome() {
    char pattern[] = "/tmp/xlog-home-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (made == nullptr) {
      ADD_FAILURE() << "mkdtemp failed";
      return;
    }
    path_ = made;
    const char* previous = std::getenv("HOME");
    if (previous != nullptr) {
      previous_ = previous;
      hadPrevious_ = true;
    }
    ::setenv("HOME", path_.c_str(), 1);
  }
  ~TemporaryHome() {
    if (hadPrevious_) {
      ::setenv("HOME", previous_.c_str(), 1);
    } else {
      ::unsetenv("HOME");
    }
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path logFolder() const { return path_ / ".local/state/corvane/xlog_corvane"; }

 private:
  std::filesystem::path path_;
  std::string previous_;
  bool hadPrevious_ = false;
};

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::stringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    result.push_back(line);
  }
  return result;
}

// One file record, split at its tabs.
struct Record {
  std::string seconds;
  std::string time;
  std::string pid;
  std::string threadModuleProcess;
  std::string level;
  std::string tagField;  // padded to 20 characters
  std::string text;      // name, a space and the message
};

inline std::vector<Record> records(const std::string& fileText) {
  std::vector<Record> result;
  for (const std::string& line : lines(fileText)) {
    std::vector<std::string> fields;
    std::stringstream stream(line);
    for (std::string field; std::getline(stream, field, '\t');) {
      fields.push_back(field);
    }
    if (fields.size() != 7) {
      ADD_FAILURE() << "not a record: " << line;
      continue;
    }
    result.push_back({fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]});
  }
  return result;
}

// The records whose text contains `needle`.
inline std::vector<Record> recordsWith(const std::vector<Record>& all, const std::string& needle) {
  std::vector<Record> found;
  for (const Record& record : all) {
    if (record.text.find(needle) != std::string::npos) {
      found.push_back(record);
    }
  }
  return found;
}

inline std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    files.push_back(entry.path());
  }
  return files;
}

}  // namespace xlogtest
