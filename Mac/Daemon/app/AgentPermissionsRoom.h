#pragma once
// The permissions window: the grants the agent lacks, explained and walked through, its
// help pages opened by the desktop; and the accessibility requests of the device units,
// recorded in their settings, a unit without access asking through the window. Its members
// are made in the order they are declared and end in the reverse order; the requests are
// answered while the room is there.
// May call: the agent's core and services room, the permissions window and Platform's hid
// and desktop.

#include "Mac/Daemon/permissions/QBUserPermissionsWindowController.h"
#include "Platform/desktop/SpawnLauncher.h"
#include "Platform/hid/HidrawBackend.h"

namespace agent {

class AgentCore;
class AgentServicesRoom;

class AgentPermissionsRoom {
 public:
  // The core and the services outlive the room.
  AgentPermissionsRoom(AgentCore& core, AgentServicesRoom& services);
  ~AgentPermissionsRoom();
  AgentPermissionsRoom(const AgentPermissionsRoom&) = delete;
  AgentPermissionsRoom& operator=(const AgentPermissionsRoom&) = delete;

  hid::HidrawBackend permissionNodes;
  desktop::SpawnLauncher helpPageLauncher;
  QBUserPermissionsWindowController permissions;

 private:
  AgentServicesRoom& services_;
};

}  // namespace agent
