#pragma once
// A device object's wiring as a test makes it: the settings store the test hands (its
// rig's, or a TemporarySettingsStore), and services that answer as their interfaces do (notices
// and analytics go nowhere, setup rounds run locally), a watch of the application in
// front with no source (none is ever in front), wheel services whose handlers post as
// the agent's and never see Shift held, and a task runner that runs no tasks
// (NoTaskRunner.h), unless the test hands its own.

#include <memory>

#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/devices/DeviceObjectWiring.h"
#include "Mac/Daemon/devices/QBDeviceAgentServices.h"
#include "Mac/Daemon/devices/QBForegroundApplicationDetector.h"
#include "Mac/Daemon/devices/tests/DeviceSettingsStore.h"
#include "Mac/Daemon/devices/tests/NoTaskRunner.h"
#include "Mac/Daemon/features/QBFeatureServices.h"
#include "Mac/Daemon/features/tests/TestFeatureServices.h"
#include "Mac/Daemon/features/QBPluginHost.h"
#include "Mac/Daemon/features/tests/TestWheelServices.h"

namespace agent_testing {

// What a test hands its device objects beyond the required wires, and the runner of their
// tasks (not owned: it outlives them; none: noTasks()).
struct TestObjectExtras : DeviceObjectExtras {
  const DeviceTaskRunner* taskRunner = nullptr;
};

// Feature services that answer as their interfaces do and ask `host` for plug-ins.
inline std::shared_ptr<QBFeatureServices> servicesWithPluginHost(std::shared_ptr<QBPluginHost> host) {
  auto services = std::make_shared<agent_testing::TestFeatureServices>();
  services->setDevicePluginHost(std::move(host));
  return services;
}

inline DeviceObjectWiring testWiring(QBSettingsManager& settings, TestObjectExtras extras = {},
                                     std::shared_ptr<QBFeatureServices> featureServices = nullptr,
                                     std::shared_ptr<QBDeviceAgentServices> agentServices = nullptr,
                                     std::shared_ptr<QBForegroundApplicationDetector> foreground = nullptr,
                                     std::shared_ptr<WheelServices> wheelServices = nullptr) {
  if (!featureServices) featureServices = std::make_shared<agent_testing::TestFeatureServices>();
  if (!agentServices) agentServices = std::make_shared<QBDeviceAgentServices>();
  if (!foreground) foreground = std::make_shared<QBForegroundApplicationDetector>();
  if (!wheelServices) wheelServices = std::make_shared<TestWheelServices>();
  const DeviceTaskRunner& tasks = extras.taskRunner ? *extras.taskRunner : noTasks();
  return DeviceObjectWiring(settings, std::move(featureServices), std::move(agentServices), std::move(foreground),
                            std::move(wheelServices), tasks, std::move(extras));
}

}  // namespace agent_testing
