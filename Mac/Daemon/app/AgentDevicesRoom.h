#pragma once
// The devices: the agent device manager over the device library, its device objects
// handed the services made up front (the store, the feature services, the cross-computer
// services, the plug-in host's view, the wheel services, the task runner), the session's
// events, the legacy devices' per-device values and their HID path (over udev and the
// driver host's sockets, or the simulated devices), and the disk-encryption notice's
// surroundings. Its members are made in the order they are declared and end in the
// reverse order.
// May call: the agent's core and the rooms made before it, the device layer, the legacy
// devices, the gestures, the touch devices and the buttons' key repeat.

#include <memory>

#include "Mac/Common/DeviceInfo/QBDeviceInfoManager.h"
#include "Mac/Daemon/devices/AgentDeviceManager.h"
#include "Mac/Daemon/devices/legacy/AgentLegacyHidPath.h"
#include "Mac/Daemon/features/QBFeatureImplementationFactory.h"
#include "Mac/Daemon/gestures/QBGestureHandlerFactory.h"
#include "Platform/power/LogindSessionEvents.h"

namespace agent {

class AgentActionsRoom;
class AgentAnalyticsRoom;
class AgentCore;
class AgentCrossComputerRoom;
class AgentInputRoom;
class AgentOnScreenRoom;
class AgentPluginsRoom;
class AgentServicesRoom;

class AgentDevicesRoom {
 public:
  // The rooms it is made with outlive it.
  struct Rooms {
    AgentCore& core;
    AgentInputRoom& input;
    AgentOnScreenRoom& onScreen;
    AgentActionsRoom& actions;
    AgentServicesRoom& services;
    AgentCrossComputerRoom& crossComputer;
    AgentPluginsRoom& plugins;
    AgentAnalyticsRoom& analytics;
  };
  explicit AgentDevicesRoom(const Rooms& rooms);
  ~AgentDevicesRoom();
  AgentDevicesRoom(const AgentDevicesRoom&) = delete;
  AgentDevicesRoom& operator=(const AgentDevicesRoom&) = delete;

  // The classes the device objects make their feature implementations and gesture
  // handlers from: the agent's own.
  const QBFeatureImplementationFactory featureClasses;
  const QBGestureHandlerFactory gestureHandlers;
  const std::unique_ptr<AgentDeviceManager> devices;
  power::LogindSessionEvents sessionEvents;
  // The legacy devices' per-device values.
  QBDeviceInfoManager deviceInfo;
  const std::shared_ptr<AgentLegacyHidPath> legacyHidPath;

 private:
  AgentCore& core_;
};

}  // namespace agent
