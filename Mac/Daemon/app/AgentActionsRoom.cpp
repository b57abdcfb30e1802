/*
 * One constructor wires the agent's action objects together: what the input room and the core
 * offer is gathered into one context, and the task runner and the legacy injections both work from
 * that context and one registry.
 */
#include "Mac/Daemon/app/AgentActionsRoom.h"

#include "Mac/Daemon/app/AgentActionClasses.h"
#include "Mac/Daemon/app/AgentCore.h"
#include "Mac/Daemon/app/AgentFeatureServices.h"
#include "Mac/Daemon/app/AgentInputRoom.h"
#include "Mac/Daemon/app/AgentOnScreenRoom.h"

namespace agent {

// wheelClock is not in the list because it is default-made; its place before wheelServices in the
// class has it ready when they take it. The context dereferences wheelServices, so that member
// must stay declared ahead of actions.
AgentActionsRoom::AgentActionsRoom(AgentCore& core, AgentInputRoom& input, AgentOnScreenRoom& onScreen)
    : microphoneMute(microphoneMuteServices(MicrophoneMute::agentServices(core.loop, core.settings), onScreen.theatre,
                                            core.userNotifications)),
      wheelServices(std::make_shared<DesktopWheelServices>(input.injectors, wheelClock)),
      actions{input.actionInjector,
              input.clipboardPaste,
              input.actionPlatform,
              input.chords,
              microphoneMute,
              *wheelServices,
              input.desktopCommands,
              input.injectors,
              core.texts,
              *core.liveObjects,
              core.loop},
      actionRegistry(agentActionRegistry()),
      taskRunner(actionRegistry, actions),
      legacyInjections(actionRegistry, actions),
      actionServices(std::make_shared<AgentActionServices>(microphoneMute, actionRegistry)) {}

}  // namespace agent
