#pragma once
// Helpers of the log library's tests: a temporary HOME, file reading and record parsing.
//
// The library keeps process-wide state (switches, tag sets, the rings, the log thread and
// the log file). CTest starts each test in a process of its own; run as a whole, a binary
// puts that state back as at process start before each test (see resetLogState below).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CrossPlatform/xlog/src/LogBuffer.h"
#include "CrossPlatform/xlog/src/XLogState.h"
#include "CrossPlatform/xlog/src/xlog.h"

namespace xlogtest {

// Puts the library back as at process start: the log thread ended, no ring, no log file,
// the switches at their start values (the settings counted as read, so that no test reads
// them unless it asks to), no tags.
inline void resetLogState() {
  using namespace XLOG_NAMESPACE;
  // What the shutdown still writes goes nowhere, and reads no settings.
  gEnableTracing = 0;
  gInitialized = true;
  LogBuffer::shutdown();
  LogBuffer::Globals& g = LogBuffer::g();
  {
    std::lock_guard lock(g.mutex);
    g.retired.clear();
  }
  for (auto current = g.loadCurrent(); current && !g.compareAndSwapCurrent(current, nullptr);) {
  }
  g.pending = 0;
  g.overruns = 0;
  g.discarded = 0;
  g.continuousOutput = true;
  g.logThreadWaiting = false;
  g.startDelay = std::chrono::milliseconds(100);
  g.idleFlushDelay = std::chrono::seconds(10);
  g.shutDown = false;
  {
    std::lock_guard lock(logFileMutex());
    if (fpLog != nullptr) std::fclose(fpLog);
    fpLog = nullptr;
  }
  gEnableTracing = kDefaultEnabled;
  gInitialized = false;
  gStartSettingsRead = true;
  gTracingLevel = kDefaultTracingLevel;
  gLogTagLevel = kDefaultLogTagLevel;
  gFileLevel = kDefaultFileLevel;
  gTracingOutput = kDefaultOutput;
  gTagsAllDisabled = true;
  std::lock_guard lock(pgTagsMutex());
  for (TagSet** set : {&pgAllTags, &pgTagsEnabled, &pgTagsDisabled}) {
    delete *set;
    *set = nullptr;
  }
}

// Before each test of a binary run as a whole.
class ResetLogStateBeforeEachTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { resetLogState(); }
};
inline const bool kResetLogStateRegistered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResetLogStateBeforeEachTest);
  return true;
}();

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
