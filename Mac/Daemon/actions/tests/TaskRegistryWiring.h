#pragma once
// The device objects' wiring of a test whose program links the actions: tasks run through
// the task registry, as in the agent.

#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/actions/RegistryTaskRunner.h"
#include "Mac/Daemon/devices/DeviceObjectWiring.h"

namespace agent_testing {

inline DeviceObjectWiring taskRegistryWiring() {
  static const RegistryTaskRunner runner(QBActionRegistry::sharedInstance());
  DeviceObjectWiring wiring;
  wiring.taskRunner = &runner;
  return wiring;
}

}  // namespace agent_testing
