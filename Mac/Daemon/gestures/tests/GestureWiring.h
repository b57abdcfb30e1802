#pragma once
// What the device objects of a test whose program links the gesture code are handed
// beyond the required wires: tasks run through the task registry and the special keys
// keep gesture handlers, as in the agent.

#include "Mac/Daemon/actions/tests/TaskRegistryWiring.h"
#include "Mac/Daemon/gestures/DivertedControlGestureHandlers.h"

namespace agent_testing {

inline agent_testing::TestObjectExtras gestureWiring() {
  agent_testing::TestObjectExtras wiring = taskRegistryWiring();
  wiring.implementationMade = DivertedControlGestureHandlers::implementationStep();
  return wiring;
}

}  // namespace agent_testing
