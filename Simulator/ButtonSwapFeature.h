#pragma once
// Button swap cancel (0x2005) of a simulated mouse: one flag.
//
//   function 0  -> swap cancel (0 or 1)
//   function 1  p0 swap cancel (non-zero: on) -> the flag as now set

#include <cstdint>
#include <memory>

#include "Simulator/Guarded.h"
#include "Simulator/VextorFeature.h"

namespace sim {

inline constexpr uint16_t kFeatureButtonSwapCancel = 0x2005;

struct ButtonSwapState {
  bool swapCancel = false;
};

VextorFeature buttonSwapCancelFeature(std::shared_ptr<Guarded<ButtonSwapState>> state);

}  // namespace sim
