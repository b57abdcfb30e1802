#pragma once
// The agent's action classes, by task id: the tables of the libraries that hold them (the
// actions, the device actions and the gestures), made into the one registry the agent runs
// its tasks with.

#include "Mac/Daemon/actions/QBActionRegistry.h"

namespace agent {

QBActionRegistry agentActionRegistry();

}  // namespace agent
