#pragma once
// Dual platform (0x4530) of a simulated keyboard: the one platform it lays its keys out for.
//
//   function 0  -> platform
//   function 1  p0 platform -> platform
// The keyboard sends the platform as a notification when it changes (the test sends it).

#include <cstdint>
#include <memory>

#include "Simulator/Guarded.h"
#include "Simulator/VextorFeature.h"

namespace sim {

inline constexpr uint16_t kFeatureDualPlatform = 0x4530;

VextorFeature dualPlatformFeature(std::shared_ptr<Guarded<uint8_t>> platform);

}  // namespace sim
