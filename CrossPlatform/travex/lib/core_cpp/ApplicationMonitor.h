#pragma once
// The table of applications and their instances that every platform's monitor keeps,
// and the events about it. The platform class finds the processes and their identities
// and runs the worker.
//
// OnApplicationCreated and OnAppInstanceCreated are produced with the table's lock held
// (on the thread that found the process); OnAppInstanceExited and
// OnForegroundAppInstanceChanged without it. Applications stay in the table for the
// monitor's life; instances leave it when their process is found gone, or found to be
// another application's (it ran another program since it was recorded).

#include <sys/types.h>

#include <memory>
#include <mutex>
#include <unordered_map>

#include "CrossPlatform/travex/lib/core_cpp/ActiveObject.h"
#include "CrossPlatform/travex/lib/core_cpp/IApplicationMonitor.h"
#include "CrossPlatform/travex/lib/core_cpp/Producer.h"

namespace corvane {

class ApplicationMonitor : public ActiveObject,
                           public IApplicationMonitor,
                           public Producer<IApplicationMonitor::Events> {
 public:
  // `log` takes the line of a worker that failed (none: nowhere).
  explicit ApplicationMonitor(std::shared_ptr<LogEngine> log);

  // The instance of a process, made with its application when they are new; none when
  // the process has no identity. An instance recorded for the process under another
  // identity is reported exited first.
  std::shared_ptr<AppInstance> GetOrCreateAppInstance(pid_t pid);
  // The instance recorded for a process, without asking for its identity.
  std::shared_ptr<AppInstance> FindAppInstance(pid_t pid);
  void OnAppInstanceExit(std::shared_ptr<AppInstance> instance);

  virtual std::shared_ptr<AppInstance> CreateAppInstance(std::shared_ptr<Application> application, pid_t pid) = 0;
  // The identity of a process; false (or an empty identifier) when it has none.
  virtual bool TryCreateId(pid_t pid, ApplicationId* id) = 0;

 protected:
  void ReportForeground(pid_t pid);

 private:
  friend class Application;
  std::unordered_map<ApplicationId, std::shared_ptr<Application>, Hash, EqualsTo> applications_;
  std::recursive_mutex mutex_;
};

}  // namespace corvane
