#pragma once
// The application monitor of this platform. Every 500 ms its worker reads the process
// table (/proc); a new process is recorded under its identity, a vanished one is
// reported gone. A process's identity is the desktop file id of the Desktop Entry that
// starts its executable, else its command name; the version is 0.0.0.0. A known process
// whose executable has changed since it was identified (it was seen between its fork and
// its exec, still a copy of its parent, or it has exec'd since) is identified again: when
// that gives another identity, its instance is reported exited and one of the new
// identity created. One whose executable can no longer be read (a zombie) keeps the
// executable it had; one whose executable could never be read is not watched. The
// application in front comes from the foreground source it is made with, on the worker.
//
// The worker runs Attach, a loop, and Detach; tests Attach to a ManualRunLoop instead
// and move its fake clock.

#include <sys/types.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "CrossPlatform/travex/lib/core_cpp/ApplicationMonitor.h"
#include "CrossPlatform/travex/lib/core_cpp/ProcessTable.h"
#include "Platform/desktop/DesktopEntryExecutables.h"
#include "Platform/desktop/ForegroundSource.h"
#include "Platform/runloop/RunLoop.h"

namespace corvane {

class ApplicationMonitorMac : public ApplicationMonitor {
 public:
  static constexpr runloop::Duration kPollInterval = std::chrono::milliseconds(500);

  struct Sources {
    ProcessTable processes;
    std::shared_ptr<desktop::ForegroundSource> foreground;
    corv::DesktopEntryDirectories desktopEntries = corv::DesktopEntryDirectories::fromEnvironment();
  };

  // `log` takes the line of a worker that failed (none: nowhere).
  ApplicationMonitorMac(Sources sources, std::shared_ptr<LogEngine> log);
  ~ApplicationMonitorMac() override;

  std::shared_ptr<AppInstance> CurrentAppInstance() override;
  std::shared_ptr<AppInstance> CreateAppInstance(std::shared_ptr<Application> application, pid_t pid) override;
  bool TryCreateId(pid_t pid, ApplicationId* id) override;

  void Run(IActiveObjectContext* context, std::atomic<bool>& stop) override;

  // Records what runs now, reports the application in front and polls on `loop` until
  // Detach (on the loop's thread). `stopRequested`, asked at each poll, ends the loop.
  void Attach(runloop::RunLoop& loop, std::function<bool()> stopRequested = {});
  void Detach();

  void OnForegroundApplicationChanged(pid_t pid);
  std::vector<pid_t> RunningProcesses() const { return sources_.processes.RunningProcesses(); }

 protected:
  // Ends the worker's loop.
  void WakeForStop() override;

 private:
  void Poll();
  // Whether a known process identified by its executable runs another one now.
  bool RunsAnotherProgram(pid_t pid);
  // Drops what is kept about processes that are not in `running` (ascending).
  void ForgetAllBut(const std::vector<pid_t>& running);

  Sources sources_;
  std::mutex identityMutex_;  // guards the two below
  corv::DesktopEntryExecutables executables_;
  // The executable each process was last identified by (none: it could not be read).
  std::unordered_map<pid_t, std::optional<std::filesystem::path>> identifiedBy_;
  std::vector<pid_t> previous_;
  runloop::SourceRef pollTimer_;
  std::mutex loopMutex_;
  runloop::RunLoop* workerLoop_ = nullptr;
};

}  // namespace corvane
