#pragma once
// Mouse wheel analytics (0x2251) of a simulated mouse: capabilities, an analytics mode,
// rotation counters and wheel-mode counters.
//
//   function 0  -> capability bits, main wheel counts per turn (2), thumbwheel counts per turn (2)
//   function 1  -> mode;  2 p0 mode (0 or 1; other values: InvalidArgument) -> mode
//   function 3  -> main +, main -, thumbwheel +, thumbwheel - (4 bytes each, big-endian)
//   function 4  -> ratchet to free spin, free spin to ratchet, Pivex cycles (4 bytes each)

#include <array>
#include <cstdint>
#include <memory>

#include "Simulator/Guarded.h"
#include "Simulator/VextorFeature.h"

namespace sim {

inline constexpr uint16_t kFeatureWheelAnalytics = 0x2251;

struct WheelAnalyticsState {
  uint8_t capabilities = 0x0F;
  uint16_t mainCountPerTurn = 24;
  uint16_t thumbCountPerTurn = 120;
  uint8_t mode = 0;
  std::array<uint32_t, 4> rotation = {0, 0, 0, 0};
  std::array<uint32_t, 3> wheelModes = {0, 0, 0};
};

VextorFeature wheelAnalyticsFeature(std::shared_ptr<Guarded<WheelAnalyticsState>> state);

}  // namespace sim
