#pragma once
// The per-device classes as feature implementation classes, by pseudo feature id: the
// table the agent's composition adds to its feature table.

#include <vector>

#include "Mac/Daemon/features/QBFeatureImplementationFactory.h"

namespace assignments {

const std::vector<QBFeatureImplementationClass>& perDeviceFeatureClasses();

}  // namespace assignments
