#pragma once
// Temporary folders for the opt-in files and the client's data, a stand-in client whose
// lines a test reads back, and waits for a child's end that leave it to the engine to
// collect.

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CORVAnalytics/CORVAnalytics.h"
#include "CORVAnalytics/CORVAnalyticsSettings.h"
#include "CORVAnalytics/tests/TestSettings.h"

namespace corv::testing {

class AnalyticsFolders {
 public:
  AnalyticsFolders() {
    char pattern[] = "/tmp/corv-analytics-test-XXXXXX";
    root_ = ::mkdtemp(pattern);
    std::filesystem::create_directories(root_ / "etc");
    childLog_ = root_ / "child.log";
    ::setenv("CORV_TEST_CHILD_LOG", childLog_.c_str(), 1);
  }
  ~AnalyticsFolders() { std::filesystem::remove_all(root_); }

  CORVAnalyticsSettings settings(const std::string& applicationId = "com.example.probe") const {
    return testSettings(root_, applicationId, CORV_STAND_IN_CLIENT);
  }

  const std::filesystem::path& root() const { return root_; }
  std::vector<std::string> childLines() const {
    std::vector<std::string> out;
    std::ifstream in(childLog_);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("started ", 0) != 0) out.push_back(line);
    return out;
  }
  int childStarts() const {
    std::ifstream in(childLog_);
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.rfind("started ", 0) == 0;
    return n;
  }

 private:
  std::filesystem::path root_;
  std::filesystem::path childLog_;
};

// An analytics object of the test's own that records its change hooks, with the opt-in
// each saw in the files.
class RecordingAnalytics : public CORVAnalytics {
 public:
  explicit RecordingAnalytics(const Environment& environment) : CORVAnalytics(environment) {}
  void analyticsEnabledSettingWillChange(bool optIn) override {
    hooks.push_back(std::string("will ") + (optIn ? "YES" : "NO") + " stored " + (analyticsEnabled() ? "YES" : "NO"));
  }
  void analyticsEnabledSettingDidChange(bool optIn) override {
    hooks.push_back(std::string("did ") + (optIn ? "YES" : "NO") + " stored " + (analyticsEnabled() ? "YES" : "NO"));
  }
  std::vector<std::string> hooks;
};

// Blocks until `pid`, a child of this process, has ended, without collecting it (the
// engine's watch does that). A child the engine collected already (an engine that goes
// collects its child on a thread of its own) is no longer ours to wait for: it has ended.
inline void waitUntilEnded(pid_t pid) {
  siginfo_t info{};
  ASSERT_GT(pid, 0);
  int result;
  do {
    result = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    ASSERT_EQ(errno, ECHILD) << std::strerror(errno);
  }
}

}  // namespace corv::testing
