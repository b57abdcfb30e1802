#pragma once
// The services the device objects and the rooms over them are handed, made up front: the
// plug-in host's facade (its messages stamped and its connections' deadlines measured by
// the system's monotonic clock), whether the agent may post input events, what the feature
// implementations ask of the agent (they find plug-in manifests where the plug-in host does:
// through the host's facade), what the device objects and the device manager tell the
// application, and which application is in front (its source, the desktop's, set by the
// foreground room). Its members are made in the order they are declared and end in the
// reverse order.
// May call: the agent's core, the features, the devices' services and the plug-in manager.

#include <memory>

#include "CrossPlatform/plugin_manager/src/PluginManager.h"
#include "Mac/Daemon/app/AgentFeatureServices.h"
#include "Mac/Daemon/devices/AgentDeviceServices.h"
#include "Mac/Daemon/devices/QBForegroundApplicationDetector.h"
#include "Mac/Daemon/features/QBAccessibilityPermission.h"

namespace agent {

class AgentCore;

class AgentServicesRoom {
 public:
  // The core outlives the room.
  explicit AgentServicesRoom(AgentCore& core);
  AgentServicesRoom(const AgentServicesRoom&) = delete;
  AgentServicesRoom& operator=(const AgentServicesRoom&) = delete;

  // Handed to the agent's plug-in host and to the device objects' view of it; it ends after
  // all of them (its server's thread joined).
  PluginManager pluginManager;
  const std::shared_ptr<QBAccessibilityPermission> accessibility;
  const std::shared_ptr<AgentFeatureServices> featureServices;
  // Held by every device object, connected to the settings interface while it is attached.
  const std::shared_ptr<AgentDeviceServices> deviceServices;
  // Followed by the device objects with application profiles, the gestures, the analytics
  // and the permissions window.
  const std::shared_ptr<QBForegroundApplicationDetector> foreground;
};

}  // namespace agent
