#pragma once
// The dial of a simulated keyboard (0x4600).
//
//   function 0  -> info bytes (flags, flags, value0 (2), value1 (2))
//   function 1  -> reporting mode, ratchet mode, value2, value3, value4
//   function 2  the five mode bytes -> the mode now in force

#include <array>
#include <cstdint>
#include <memory>

#include "Simulator/Guarded.h"
#include "Simulator/VextorFeature.h"

namespace sim {

inline constexpr uint16_t kFeatureDial = 0x4600;

struct DialState {
  std::array<uint8_t, 6> info{0x3F, 0x0F, 0x00, 0x18, 0x01, 0x2C};
  std::array<uint8_t, 5> mode{1, 2, 0, 0, 0};
  int modeWrites = 0;  // set-mode calls served
};

VextorFeature dialFeature(std::shared_ptr<Guarded<DialState>> state);

}  // namespace sim
