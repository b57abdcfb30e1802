#pragma once
// One application known to the application monitor, with its running processes. Its
// monitor is not owned: an application kept after the monitor went must not be asked for
// instances. The monitor's lock guards the instance table.

#include <sys/types.h>

#include <memory>
#include <unordered_map>

#include "CrossPlatform/travex/lib/core_cpp/AppInstance.h"
#include "CrossPlatform/travex/lib/core_cpp/ApplicationId.h"

namespace corvane {

class ApplicationMonitor;

class Application : public std::enable_shared_from_this<Application> {
 public:
  Application(ApplicationMonitor* monitor, ApplicationId id);

  const ApplicationId& Id() const { return id_; }

  // The instance of the process, made (`created` true) when there is none yet.
  std::shared_ptr<AppInstance> GetOrCreateAppInstance(pid_t pid, bool& created);
  // The instance of the process if there is one.
  std::shared_ptr<AppInstance> FindAppInstance(pid_t pid) const;
  // Reports the instance's process gone and retires it.
  void OnAppInstanceExit(AppInstance* instance);

 private:
  ApplicationMonitor* monitor_;
  ApplicationId id_;
  std::unordered_map<pid_t, std::shared_ptr<AppInstance>> instances_;
};

}  // namespace corvane
