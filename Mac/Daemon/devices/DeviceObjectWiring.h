#pragma once
// What the agent's composition hands the device objects it has the device manager make:
// the runner of the tasks their controls are assigned, and a step run on each feature
// implementation an object makes, where the composition gives an implementation of a room
// above the device objects what it needs of that room (the special keys their gesture
// handlers). Without a runner every task goes to the plug-in host; without the step the
// implementations are as their classes make them.

#include <functional>

class DeviceTaskRunner;
class QBFeatureImplementationProtocol;

struct DeviceObjectWiring {
  // Not owned: outlives every device object made with it.
  const DeviceTaskRunner* taskRunner = nullptr;
  std::function<void(QBFeatureImplementationProtocol&)> implementationMade;
};
