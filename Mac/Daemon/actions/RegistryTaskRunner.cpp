// The task registry as the device objects' task runner. Installed while the program's
// static objects are made, as the actions' own registrations are, so every program that
// links the actions runs its tasks through the registry.

#include "Mac/Daemon/actions/ActionNames.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/devices/DeviceTaskRunner.h"

namespace {

class RegistryTaskRunner final : public DeviceTaskRunner {
 public:
  const QBActionClass* actionClassForTask(std::int32_t taskId) const override {
    return QBActionRegistry::sharedInstance().actionClassForTask(taskId);
  }
  std::string taskName(std::int32_t taskId) const override {
    return gettaskidname(static_cast<std::uint32_t>(taskId));
  }
};

const bool kInstalled = [] {
  static const RegistryTaskRunner* runner = new RegistryTaskRunner();  // lives until the process ends
  DeviceTaskRunner::install(runner);
  return true;
}();

}  // namespace
