#pragma once
// What the device objects of a test whose program links the actions are handed beyond the
// required wires: tasks run through the task registry, as in the agent.

#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/actions/RegistryTaskRunner.h"
#include "Mac/Daemon/devices/tests/TestDeviceWiring.h"

namespace agent_testing {

inline DeviceObjectExtras taskRegistryWiring() {
  static const RegistryTaskRunner runner(QBActionRegistry::sharedInstance());
  DeviceObjectExtras extras;
  extras.taskRunner = &runner;
  return extras;
}

// A whole wiring of a test (testWiring) whose tasks run through the task registry.
inline DeviceObjectWiring taskRegistryDeviceWiring() { return testWiring(taskRegistryWiring()); }

}  // namespace agent_testing
