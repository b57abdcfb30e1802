#pragma once
// The application monitor of this platform. Every 500 ms its worker reads the process
// table (/proc); a new process is recorded under its identity, a vanished one is
// reported gone. A process's identity is the desktop file id of the Desktop Entry that
// starts its executable, else its command name; the version is 0.0.0.0. The application
// in front comes from the foreground source it is made with, on the worker.
//
// The worker runs Attach, a loop, and Detach; tests Attach to a ManualRunLoop instead
// and move its fake clock.

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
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

  Sources sources_;
  std::mutex identityMutex_;  // the Desktop Entry index has one user at a time
  corv::DesktopEntryExecutables executables_;
  std::vector<pid_t> previous_;
  runloop::SourceRef pollTimer_;
  std::mutex loopMutex_;
  runloop::RunLoop* workerLoop_ = nullptr;
};

}  // namespace corvane
