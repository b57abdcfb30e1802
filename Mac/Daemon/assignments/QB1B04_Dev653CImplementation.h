#pragma once
// The list mouse with plug-in profile defaults; a derived model shares its row.

#include "Mac/Daemon/assignments/PluginProfileMouseImplementation.h"

namespace assignments {

const PerDeviceClassRow& dev653CClass();
// The controls its plug-in profiles set.
const PluginProfileControls& dev653CPluginProfile();

}  // namespace assignments
