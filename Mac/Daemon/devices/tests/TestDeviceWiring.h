#pragma once
// A device object's wiring as a test makes it: the settings store the test hands (its
// rig's, or a TemporarySettingsStore), and services that answer as their interfaces do (notices
// and analytics go nowhere, setup rounds run locally), a watch of the application in
// front with no source (none is ever in front), wheel services whose handlers post as
// the agent's and never see Shift held, a plug-in host without plug-ins, live objects of
// their own (each wiring made here has its own) and a task runner that runs no tasks
// (NoTaskRunner.h), unless the test hands its own.

#include <memory>

#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/devices/DeviceObjectWiring.h"
#include "Mac/Daemon/devices/LiveDeviceObjects.h"
#include "Mac/Daemon/devices/QBDeviceAgentServices.h"
#include "Mac/Daemon/devices/QBForegroundApplicationDetector.h"
#include "Mac/Daemon/devices/tests/DeviceSettingsStore.h"
#include "Mac/Daemon/devices/tests/NoTaskRunner.h"
#include "Mac/Daemon/features/QBFeatureServices.h"
#include "Mac/Daemon/features/tests/TestFeatureServices.h"
#include "Mac/Daemon/features/QBPluginHost.h"
#include "Mac/Daemon/features/tests/TestWheelServices.h"
#include "Mac/Daemon/features/QBFeatureImplementationFactory.h"
#include "Mac/Daemon/features/tests/BuiltInFeatureTable.h"
#include "Mac/Daemon/gestures/QBGestureHandlerFactory.h"

namespace agent_testing {

// What a test hands its device objects beyond the required wires, the runner of their
// tasks (not owned: it outlives them; none: noTasks()), their plug-in host (none: one
// without plug-ins) and the live objects they enter and find their siblings in (none:
// ones of the wiring's own), the table of feature implementation classes they make their
// implementations from (not owned; none: the features' built-in classes) and the table of
// gesture handler classes they make their handlers from (not owned; none: an empty table,
// so no handler is made).
struct TestObjectExtras : DeviceObjectExtras {
  const DeviceTaskRunner* taskRunner = nullptr;
  const QBFeatureImplementationFactory* featureClasses = nullptr;
  const QBGestureHandlerFactory* gestureHandlers = nullptr;
  std::shared_ptr<QBPluginHost> pluginHost;
  std::shared_ptr<LiveDeviceObjects> liveObjects;
};

// The extras of a test whose device objects ask `host` for plug-ins.
inline TestObjectExtras withPluginHost(std::shared_ptr<QBPluginHost> host, TestObjectExtras extras = {}) {
  extras.pluginHost = std::move(host);
  return extras;
}

inline DeviceObjectWiring testWiring(QBSettingsManager& settings, TestObjectExtras extras = {},
                                     std::shared_ptr<QBFeatureServices> featureServices = nullptr,
                                     std::shared_ptr<QBDeviceAgentServices> agentServices = nullptr,
                                     std::shared_ptr<QBForegroundApplicationDetector> foreground = nullptr,
                                     std::shared_ptr<WheelServices> wheelServices = nullptr) {
  if (!featureServices) featureServices = agent_testing::servicesOnOwnLoop();
  if (!agentServices) agentServices = std::make_shared<QBDeviceAgentServices>();
  if (!foreground) foreground = std::make_shared<QBForegroundApplicationDetector>();
  if (!wheelServices) wheelServices = std::make_shared<TestWheelServices>();
  const DeviceTaskRunner& tasks = extras.taskRunner ? *extras.taskRunner : noTasks();
  static const QBGestureHandlerFactory noGestureHandlers;
  const QBGestureHandlerFactory& gestureHandlers = extras.gestureHandlers ? *extras.gestureHandlers : noGestureHandlers;
  const QBFeatureImplementationFactory& featureClasses =
      extras.featureClasses ? *extras.featureClasses : builtInFeatureTable();
  auto pluginHost = extras.pluginHost ? extras.pluginHost : std::make_shared<QBPluginHost>();
  auto liveObjects = extras.liveObjects ? extras.liveObjects : std::make_shared<LiveDeviceObjects>();
  return DeviceObjectWiring(settings, std::move(featureServices), std::move(agentServices), std::move(foreground),
                            std::move(wheelServices), std::move(pluginHost), std::move(liveObjects), tasks,
                            featureClasses, gestureHandlers, std::move(extras));
}

}  // namespace agent_testing
