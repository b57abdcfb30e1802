#pragma once
// For a test whose program links the device actions (corv_daemon_device_actions): the
// registry of the actions' classes and the device actions', as the agent's holds them, and
// its tasks posting nowhere.

#include "Mac/Daemon/actions/BuiltInActionClasses.h"
#include "Mac/Daemon/actions/DeviceActionClasses.h"
#include "Mac/Daemon/actions/tests/TaskRegistryWiring.h"

namespace agent_testing {

// Made once, never changed.
inline const QBActionRegistry& actionsWithDeviceActions() {
  static const QBActionRegistry registry =
      QBActionRegistry::ofTables({&builtInActionClasses(), &deviceActionClasses()});
  return registry;
}

inline TestObjectExtras deviceTaskRegistryWiring() {
  static const RegistryTasks tasks(nowhereInjectors(), actionsWithDeviceActions());
  return tasks.wiring();
}

}  // namespace agent_testing
