#pragma once
// The agent's analytics over the core's analytics object: the departure exclusion flags the
// successor's device manager sets are the agent's defaults' (made before the analytics
// object, so they outlive it), the usage the rooms record (the application in front, the
// feature services' events), and the weekly Bluetooth report of the paired devices. Its
// members are made in the order they are declared and end in the reverse order.
// May call: the agent's core and services room, the analytics and Platform's bluetooth.

#include <memory>

#include "Mac/Daemon/app/QBAgentAnalytics.h"
#include "Platform/bluetooth/BluezPairedDevices.h"

namespace agent {

class AgentCore;
class AgentServicesRoom;

class AgentAnalyticsRoom {
 public:
  // The core and the services outlive the room.
  AgentAnalyticsRoom(AgentCore& core, AgentServicesRoom& services);
  AgentAnalyticsRoom(const AgentAnalyticsRoom&) = delete;
  AgentAnalyticsRoom& operator=(const AgentAnalyticsRoom&) = delete;

  const std::shared_ptr<QBAgentAnalytics> agentAnalytics;
  // The paired devices of the system, for the report and the settings interface.
  bluetooth::BluezPairedDevices pairedBluetooth;
};

}  // namespace agent
