#pragma once
// The ratchet wheel of a simulated mouse (0x2130).
//
//   function 0  -> mode (0 not diverted, 1 diverted)
//   function 1  p0 mode -> the mode now in force

#include <cstdint>
#include <memory>

#include "Simulator/Guarded.h"
#include "Simulator/VextorFeature.h"

namespace sim {

inline constexpr uint16_t kFeatureRatchetWheel = 0x2130;

struct RatchetWheelState {
  uint8_t mode = 0;
};

VextorFeature ratchetWheelFeature(std::shared_ptr<Guarded<RatchetWheelState>> state);

}  // namespace sim
