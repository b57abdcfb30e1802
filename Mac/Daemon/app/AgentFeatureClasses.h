#pragma once
// The agent's feature implementation classes, by feature id: the tables of the rooms that
// hold classes (the features, the buttons, the gestures, the thumbwheel and dial, the per-device classes and the
// cross-computer mice), joined into the one table the agent hands its device objects.

#include <vector>

#include "Mac/Daemon/features/QBFeatureImplementationFactory.h"

namespace agent {

const std::vector<QBFeatureImplementationClass>& agentFeatureClasses();

}  // namespace agent
