#pragma once
// The actions the device objects' controls run: the microphone mute (its state kept in the
// store, its on-screen states shown by the dispatcher), the wheel services the wheel
// handlers scroll through (timed by the system's up time), the actions' context, the one
// task registry of the agent (whatever looks up a task's class is handed it), the runner
// of the device objects' tasks, the legacy devices' injections, and what the settings
// interface asks of the actions. Its members are made in the order they are declared and
// end in the reverse order.
// May call: the agent's core, its input and on-screen rooms, the actions and the wheel
// features.

#include <memory>

#include "Mac/Daemon/actions/ActionContext.h"
#include "Mac/Daemon/actions/LegacyAgentInjections.h"
#include "Mac/Daemon/actions/MicrophoneMute.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/actions/RegistryTaskRunner.h"
#include "Mac/Daemon/app/AgentActionServices.h"
#include "Mac/Daemon/features/wheel/DesktopWheelServices.h"
#include "Mac/Daemon/features/wheel/QBWheelClock.h"

namespace agent {

class AgentCore;
class AgentInputRoom;
class AgentOnScreenRoom;

class AgentActionsRoom {
 public:
  // The core and the rooms outlive this one.
  AgentActionsRoom(AgentCore& core, AgentInputRoom& input, AgentOnScreenRoom& onScreen);
  AgentActionsRoom(const AgentActionsRoom&) = delete;
  AgentActionsRoom& operator=(const AgentActionsRoom&) = delete;

  MicrophoneMute microphoneMute;
  const SystemWheelClock wheelClock;
  const std::shared_ptr<DesktopWheelServices> wheelServices;
  const ActionContext actions;
  const QBActionRegistry actionRegistry;
  const RegistryTaskRunner taskRunner;
  LegacyAgentInjections legacyInjections;
  const std::shared_ptr<AgentActionServices> actionServices;
};

}  // namespace agent
