#pragma once
// Software updates: the update client runs the installed updater (a system without it
// answers each request with its failure), and its notices go to the desktop while the room
// is there.
// May call: the agent's core and on-screen room, and the updates.

#include <memory>

#include "Mac/Daemon/app/Neighbours.h"
#include "Mac/Daemon/updates/UINotificationMgr.h"

namespace agent {

class AgentCore;
class AgentOnScreenRoom;

class AgentUpdatesRoom {
 public:
  // The core and the on-screen room outlive this one.
  AgentUpdatesRoom(AgentCore& core, AgentOnScreenRoom& onScreen);
  ~AgentUpdatesRoom();
  AgentUpdatesRoom(const AgentUpdatesRoom&) = delete;
  AgentUpdatesRoom& operator=(const AgentUpdatesRoom&) = delete;

  const std::shared_ptr<Corvane::KDeviceMgr::UI::Notifications::UINotificationMgr> updateNotices;
  const std::shared_ptr<SoftwareUpdateClient> updates;
};

}  // namespace agent
