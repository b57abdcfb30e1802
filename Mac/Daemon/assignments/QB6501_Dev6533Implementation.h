#pragma once
// The gesture-feature mouse whose thumb wheel and three gesture buttons have defaults of
// their own; a second model with a Pivex button shares them.

#include "Mac/Daemon/assignments/DeviceDefaultsTable.h"

namespace assignments {

const DeviceDefaultsTable& dev6533Defaults();

}  // namespace assignments
