#pragma once
// Swapping of the primary and secondary buttons (0x2001) of a simulated legacy mouse.
//
//   function 0  -> swapped (0 or 1)
//   function 1  p0 swapped (non-zero: on) -> the state as now set

#include <cstdint>
#include <memory>

#include "Simulator/Guarded.h"
#include "Simulator/VextorFeature.h"

namespace sim {

inline constexpr uint16_t kFeatureLegacyButtonSwap = 0x2001;

struct LegacyButtonSwap {
  bool swapped = false;
};

VextorFeature legacyButtonSwapFeature(std::shared_ptr<Guarded<LegacyButtonSwap>> state);

}  // namespace sim
