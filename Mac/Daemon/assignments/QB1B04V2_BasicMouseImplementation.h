#pragma once
// The base of the plain mice with a middle button: a row that accepts no device and is
// never registered; the registered mice name its table and log with its texts.

#include "Mac/Daemon/assignments/DeviceDefaultsTable.h"

namespace assignments {

const PerDeviceClassRow& basicMouseClass();
const DeviceDefaultsTable& basicMouseDefaults();

}  // namespace assignments
