#pragma once
// The keyboard with backlight and delete keys; a derived keyboard starts from its row.

#include "Mac/Daemon/assignments/DeviceDefaultsTable.h"

namespace assignments {

const PerDeviceClassRow& dev6540Class();

}  // namespace assignments
