#pragma once
// Runs the upload client as a child process and writes the analytics pipe to its
// standard input: one JSON line per event, and the control lines ".PAUSE", ".UNPAUSE",
// ".OFF" and ".EOF".
//
// The child is started with posix_spawn; our ends of its pipes are close-on-exec. Its
// output is drained and dropped on the run loop, and its end is seen there through a
// pidfd. Writes go out in call order on the engine's serial queue; callers never wait for
// the child. A write into a pipe whose reader has gone fails (SIGPIPE is ignored in the
// process): the line is lost, the engine forgets the child, and the next write starts a
// new one.
//
// State (child, pipes) is touched by the caller's thread, the serial queue and the loop;
// one mutex guards it, and no lock is held while a line is written.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/plist/Value.h"
#include "Platform/runloop/RunLoop.h"
#include "Platform/runloop/SerialQueue.h"

namespace corv {

class CORVAnalyticsEngine : public std::enable_shared_from_this<CORVAnalyticsEngine> {
 public:
  struct Host {
    std::filesystem::path executablePath;  // the client; nothing is started when it is not there
    std::filesystem::path qaSettingsPath;  // developer settings ("analyticsLogPath"); may be empty
    runloop::RunLoop* loop = nullptr;      // where the child's output and end are seen
  };
  using TerminationHandler = std::function<void(const std::shared_ptr<CORVAnalyticsEngine>&)>;

  // Each builds the line prefix and starts the client at once.
  static std::shared_ptr<CORVAnalyticsEngine> initWithApplication(const std::string& application,
                                                                  const std::string& major,
                                                                  const std::string& minor,
                                                                  const std::string& build, Host host);
  // The keys "application name", "major version", "minor version", "build version"; a
  // missing one counts as the empty text.
  static std::shared_ptr<CORVAnalyticsEngine> initWithDictionary(const plist::Dictionary& info, Host host);
  // The version split at "."; components 0, 1 and 2, "0" for each one missing.
  static std::shared_ptr<CORVAnalyticsEngine> initWithBundleInfo(const std::string& applicationName,
                                                                 const std::string& version, Host host);
  ~CORVAnalyticsEngine();
  CORVAnalyticsEngine(const CORVAnalyticsEngine&) = delete;
  CORVAnalyticsEngine& operator=(const CORVAnalyticsEngine&) = delete;

  // Starts the client unless one runs.
  void launchApp();
  // Writes one text (ended by its line feed); starts a client first when none runs.
  void sendAnalyticsString(std::string text);
  // Builds and sends one event line; false when none was sent.
  bool addEventWithDictionary(const plist::Dictionary& event);
  void pause();
  void unpause();
  void shutoff();
  void closeAnalytics();

  // Called on the loop when the child has ended.
  void setOnTerminate(TerminationHandler handler);

  // The running child's pid, or 0.
  pid_t analyticsTask() const;
  const std::string& prefix() const { return prefix_; }
  // The debug log path from the developer settings, its folder made; empty for none.
  std::string getLogPath() const;
  // Waits until every write queued so far has been done (tests, benchmarks).
  void waitForWrites();

 private:
  struct Child;
  CORVAnalyticsEngine(std::string prefix, Host host);
  void watch(const std::shared_ptr<Child>& child);
  void childEnded(const std::shared_ptr<Child>& child);
  void writeFailed(const std::shared_ptr<Child>& child);

  const std::string prefix_;
  const Host host_;
  mutable std::mutex mutex_;
  std::shared_ptr<Child> child_;  // the current child, or null
  TerminationHandler onTerminate_;
  std::vector<std::shared_ptr<Child>> watched_;  // children whose end is still awaited
  std::unique_ptr<runloop::SerialQueue> serialQueue_;
};

}  // namespace corv
