#pragma once
// The thumbwheel of a simulated mouse (0x2150).
//
//   function 0  -> native resolution (2), diverted resolution (2), direction, flags,
//                  time unit in microseconds (2)
//   function 1  -> reporting mode, flags (bit 0 invert direction)
//   function 2  p0 reporting mode, p1 invert direction (bit 0)

#include <cstdint>
#include <memory>

#include "Simulator/Guarded.h"
#include "Simulator/VextorFeature.h"

namespace sim {

inline constexpr uint16_t kFeatureThumbwheel = 0x2150;

struct ThumbwheelState {
  uint16_t nativeRes = 18;
  uint16_t divertedRes = 120;
  uint8_t direction = 1;
  uint8_t infoFlags = 0x0E;
  uint16_t timeUnitInUs = 1000;
  uint8_t reportingMode = 0;
  uint8_t statusFlags = 0;
};

VextorFeature thumbwheelFeature(std::shared_ptr<Guarded<ThumbwheelState>> state);

}  // namespace sim
