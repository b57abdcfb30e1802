#pragma once
// The user's account and the backups of the settings: the account front over the store and
// the user defaults, its snapshots in the backup folder, the tasks of a backup imported
// through the agent's task registry, following the device objects through their centre of
// notifications. The front reaches the settings interface and the application once they
// are made (attached), and stops before they go.
// May call: the agent's core, its actions and services rooms, the account and the backups.

#include "Mac/Daemon/account/AgentAccount.h"

namespace agent {

class AgentActionsRoom;
class AgentCore;
class AgentServicesRoom;

class AgentAccountRoom {
 public:
  // The core and the rooms outlive this one.
  AgentAccountRoom(AgentCore& core, AgentActionsRoom& actions, AgentServicesRoom& services);
  AgentAccountRoom(const AgentAccountRoom&) = delete;
  AgentAccountRoom& operator=(const AgentAccountRoom&) = delete;

  AgentAccount account;

  // The account front attached to the settings interface and the application while this
  // object lasts.
  class Attachment {
   public:
    Attachment(AgentAccount& account, AccountAgentServices& api, AgentDeviceManagerAccess& devices,
               AccountApplicationServices& delegate, PluginInstaller* plugins);
    ~Attachment();
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

   private:
    AgentAccount& account_;
  };
};

}  // namespace agent
