#pragma once
// The operating-system part of the system data that describes the computer in the header
// of an upload and on "ulsclient -header".

#include <nlohmann/json.hpp>

namespace uls::OSData {

// {"ostype":"linux","osmajor":..,"osminor":..,"osbuild":..}: the kernel's release numbers
// (0 for each that cannot be read).
nlohmann::json GetOSData();

}  // namespace uls::OSData
