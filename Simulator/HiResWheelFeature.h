#pragma once
// The high-resolution wheel of a simulated mouse (0x2121).
//
//   function 0  -> multiplier, capability flags, byte2, byte3
//   function 1  -> mode byte, priority, rate
//   function 2  p0 mode byte, p1 priority, p2 rate -> the mode now in force
//   function 3  -> ratchet switch (bit 0)
//   function 4  -> 16 analytics bytes

#include <array>
#include <cstdint>
#include <memory>

#include "Simulator/Guarded.h"
#include "Simulator/VextorFeature.h"

namespace sim {

inline constexpr uint16_t kFeatureHiResWheel = 0x2121;

struct HiResWheelState {
  uint8_t multiplier = 8;
  uint8_t capabilityFlags = 0x01;
  uint8_t capabilityByte2 = 0;
  uint8_t capabilityByte3 = 0;
  uint8_t mode = 0;
  uint8_t priority = 0;
  uint8_t rate = 0;
  bool ratchet = true;
  std::array<uint8_t, 16> analytics{};
};

VextorFeature hiResWheelFeature(std::shared_ptr<Guarded<HiResWheelState>> state);

}  // namespace sim
