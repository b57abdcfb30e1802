#pragma once
// The feature implementation classes of this room, by feature id: the device library's
// features the agent implements here, and the dial keyboard's per-device class (0x651E).
// The agent's composition makes its feature table from this one and those of the rooms
// above that hold classes of their own.

#include <vector>

#include "Mac/Daemon/features/QBFeatureImplementationFactory.h"

const std::vector<QBFeatureImplementationClass>& builtInFeatureClasses();
