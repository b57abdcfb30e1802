#pragma once
// A device object's wiring as a test makes it: the settings store the test hands (its
// rig's, or a TemporarySettingsStore), and services that answer as their interfaces do (notices
// and analytics go nowhere, setup rounds run locally), a watch of the application in
// front with no source (none is ever in front) and wheel services whose handlers post as
// the agent's and never see Shift held, unless the test hands its own.

#include <memory>

#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/devices/DeviceObjectWiring.h"
#include "Mac/Daemon/devices/QBDeviceAgentServices.h"
#include "Mac/Daemon/devices/QBForegroundApplicationDetector.h"
#include "Mac/Daemon/devices/tests/DeviceSettingsStore.h"
#include "Mac/Daemon/features/QBFeatureServices.h"
#include "Mac/Daemon/features/QBPluginHost.h"
#include "Mac/Daemon/features/tests/TestWheelServices.h"

namespace agent_testing {

// Feature services that answer as their interfaces do and ask `host` for plug-ins.
inline std::shared_ptr<QBFeatureServices> servicesWithPluginHost(std::shared_ptr<QBPluginHost> host) {
  auto services = std::make_shared<QBFeatureServices>();
  services->setDevicePluginHost(std::move(host));
  return services;
}

inline DeviceObjectWiring testWiring(QBSettingsManager& settings, DeviceObjectExtras extras = {},
                                     std::shared_ptr<QBFeatureServices> featureServices = nullptr,
                                     std::shared_ptr<QBDeviceAgentServices> agentServices = nullptr,
                                     std::shared_ptr<QBForegroundApplicationDetector> foreground = nullptr,
                                     std::shared_ptr<WheelServices> wheelServices = nullptr) {
  if (!featureServices) featureServices = std::make_shared<QBFeatureServices>();
  if (!agentServices) agentServices = std::make_shared<QBDeviceAgentServices>();
  if (!foreground) foreground = std::make_shared<QBForegroundApplicationDetector>();
  if (!wheelServices) wheelServices = std::make_shared<TestWheelServices>();
  return DeviceObjectWiring(settings, std::move(featureServices), std::move(agentServices),
                            std::move(foreground), std::move(wheelServices), std::move(extras));
}

}  // namespace agent_testing
