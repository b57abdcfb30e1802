#pragma once
// The settings interface on the bus: the neighbours it is handed (the rooms' services), the
// interface object over the store, the devices and the neighbours (subscribed to the
// agent's events while it is there), the device library's log lines, and the server that
// registers it on the bus once the application asks. The notices it is handed reach the
// permissions window and the cross-computer status item while the room is there. Its
// members are made in the order they are declared and end in the reverse order.
// May call: the agent's core and the rooms it is made with, the settings interface and its
// server.

#include <memory>

#include "Mac/Daemon/app/AgentNoticeServices.h"
#include "Mac/Daemon/app/DaemonAccessServer.h"
#include "Mac/Daemon/app/LibraryDeviceLog.h"
#include "Mac/Daemon/app/Neighbours.h"
#include "Mac/Daemon/app/QBDaemonAPI.h"

namespace agent {

class AgentAccountRoom;
class AgentActionsRoom;
class AgentAnalyticsRoom;
class AgentCampaignsRoom;
class AgentCore;
class AgentCrossComputerRoom;
class AgentDevicesRoom;
class AgentOnScreenRoom;
class AgentPermissionsRoom;
class AgentPluginsRoom;
class AgentServicesRoom;
class AgentStatusItemRoom;
class AgentUpdatesRoom;

class AgentSettingsInterfaceRoom {
 public:
  // The rooms it is made with outlive it.
  struct Rooms {
    AgentCore& core;
    AgentOnScreenRoom& onScreen;
    AgentActionsRoom& actions;
    AgentServicesRoom& services;
    AgentCrossComputerRoom& crossComputer;
    AgentPermissionsRoom& permissions;
    AgentStatusItemRoom& statusItem;
    AgentPluginsRoom& plugins;
    AgentAnalyticsRoom& analytics;
    AgentDevicesRoom& devices;
    AgentCampaignsRoom& campaigns;
    AgentUpdatesRoom& updates;
    AgentAccountRoom& account;
  };
  explicit AgentSettingsInterfaceRoom(const Rooms& rooms);
  ~AgentSettingsInterfaceRoom();
  AgentSettingsInterfaceRoom(const AgentSettingsInterfaceRoom&) = delete;
  AgentSettingsInterfaceRoom& operator=(const AgentSettingsInterfaceRoom&) = delete;

 private:
  const std::shared_ptr<AgentNoticeServices> notices_;

 public:
  const Neighbours neighbours;
  QBDaemonAPI api;
  // Let go by the termination steps before the library shuts down.
  std::unique_ptr<LibraryDeviceLog> libraryLog;
  DaemonAccessServer server;

 private:
  AgentCrossComputerRoom& crossComputer_;
};

}  // namespace agent
