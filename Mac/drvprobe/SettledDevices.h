#pragma once
// The device list of a device-library facade, taken once the initial enumeration has
// settled (EnumerationSettle): the probe's view of the connected devices.

#include <chrono>
#include <cstdint>
#include <vector>

#include "CrossPlatform/vurov/Source/CVurov.h"

namespace drvprobe {

// The product ids of the facade's devices once arrivals have been quiet for `quiet`, or
// `limit` after the call at the latest.
std::vector<uint32_t> settledProductIds(vurov::CVurov& facade, std::chrono::milliseconds quiet,
                                        std::chrono::milliseconds limit);

}  // namespace drvprobe
