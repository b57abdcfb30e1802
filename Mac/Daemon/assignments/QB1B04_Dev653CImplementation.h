#pragma once
// The list mouse with plug-in profile defaults; a derived model shares its row.

#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"

namespace assignments {

const PerDeviceClassRow& dev653CClass();

}  // namespace assignments
