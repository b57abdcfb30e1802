#pragma once
// Cross-computer control: this computer's host of the feature (its peer layer and the
// mice's configuration changes by the system's wall clock), made before the device objects
// whose mice use it and ended after them, and what the mice's cross-computer
// implementations need of the agent (the distributed notifications). A computer that is a
// host of a mouse's configuration listens from the start: the mouse's other computers may
// connect before it is here; otherwise the first mouse with the feature brings the peer
// layer up. Its members are made in the order they are declared and end in the reverse
// order.
// May call: the agent's core and services room, and the cross-computer feature.

#include <memory>
#include <string>

#include "Mac/Daemon/travex/QBPDeviceServices.h"
#include "Mac/Daemon/travex/TravexAgentHost.h"

namespace agent {

class AgentCore;
class AgentServicesRoom;

class AgentCrossComputerRoom {
 public:
  // The core and the services outlive the room.
  AgentCrossComputerRoom(AgentCore& core, AgentServicesRoom& services);
  AgentCrossComputerRoom(const AgentCrossComputerRoom&) = delete;
  AgentCrossComputerRoom& operator=(const AgentCrossComputerRoom&) = delete;

  // This computer's id among the computers of a mouse.
  const std::string hostId;
  TravexAgentHost host;
  const std::shared_ptr<QBPDeviceServices> travexServices;
};

}  // namespace agent
