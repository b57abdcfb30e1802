#pragma once
// The cross-computer status item in the panel, with its menu: shown for the mice with the
// feature as the user's setting allows, its help pages opened by the permissions room's
// launcher, the settings window opened by the actions' launcher.
// May call: the agent's core and the rooms it is made with, and the status item.

#include "Mac/Daemon/travexstatus/AgentTravexStatusItem.h"

namespace agent {

class AgentCore;
class AgentInputRoom;
class AgentOnScreenRoom;
class AgentPermissionsRoom;
class AgentServicesRoom;

class AgentStatusItemRoom {
 public:
  // The core and the rooms outlive this one.
  AgentStatusItemRoom(AgentCore& core, AgentInputRoom& input, AgentOnScreenRoom& onScreen, AgentServicesRoom& services,
                      AgentPermissionsRoom& permissions);
  AgentStatusItemRoom(const AgentStatusItemRoom&) = delete;
  AgentStatusItemRoom& operator=(const AgentStatusItemRoom&) = delete;

  AgentTravexStatusItem travexStatusItem;
};

}  // namespace agent
