#pragma once
// Activity tracking (0x2250) of a simulated mouse: an analysis mode and four movement
// counters (+X, -X, +Y, -Y).
//
//   function 0  -> mode, flags (bit 0: the second flag)
//   function 1  p0 mode (non-zero: on) -> mode
//   function 2  -> the four counters, 4 bytes each, big-endian

#include <array>
#include <cstdint>
#include <memory>

#include "Simulator/Guarded.h"
#include "Simulator/VextorFeature.h"

namespace sim {

inline constexpr uint16_t kFeatureActivityTracking = 0x2250;

struct ActivityTrackingState {
  bool mode = false;
  uint8_t flags = 0;
  std::array<uint32_t, 4> counters = {0, 0, 0, 0};
};

VextorFeature activityTrackingFeature(std::shared_ptr<Guarded<ActivityTrackingState>> state);

// Appends `value` as 4 big-endian bytes.
void put32(Bytes& out, uint32_t value);

}  // namespace sim
