#pragma once
// Lighting features of a simulated device.
//
// LED control (0x1300), one entry per LED:
//   0 -> count;  1 p0 index -> index, type, physical, capabilities (2), nv capabilities
//   2 -> software control;  3 p0 on;  4 p0 index -> index, state, 0, info1, has info2, info2
//   5 p0 index, p1-p8 state, param1-3 (2 each);  6 p0 index -> index, nv config;  7 p0 index, p1 config
//   an index beyond the LEDs: OutOfRange
// Keyboard backlight (0x1981):  0 -> duration;  1 p0 duration -> duration
//   notification: level, mode, status
// Backlight (0x1982):  0 -> enable, options, supported, effects, 0;  1 p0 enable, p1 options, p2 effect
//   2 -> levels, current level, status, effect;  3 p0 effect
//   notification 0: levels, current level, status, effect

#include <cstdint>
#include <memory>
#include <vector>

#include "Simulator/Guarded.h"
#include "Simulator/VextorDevice.h"

namespace sim {

inline constexpr uint16_t kFeatureLedControl = 0x1300;
inline constexpr uint16_t kFeatureKeyboardBacklight = 0x1981;
inline constexpr uint16_t kFeatureBacklight = 0x1982;

struct Led {
  uint8_t type = 1;
  uint8_t physical = 1;
  uint16_t capabilities = 0x0003;
  uint8_t nvCapabilities = 0x02;
  uint16_t state = 1;
  uint16_t params[3] = {0, 0, 0};
  uint8_t info1 = 0, hasInfo2 = 0, info2 = 0;
  uint8_t nvConfig = 2;
};
struct Leds {
  std::vector<Led> leds;
  bool swControl = false;
  // Every state request's LED index, in the order received.
  std::vector<uint8_t> stateRequests;
};
VextorFeature ledControlFeature(std::shared_ptr<Guarded<Leds>> leds);

struct Backlight {
  // 0x1981
  uint8_t duration = 10;
  // 0x1982
  uint8_t enable = 1, options = 0x05, supported = 0x07, effects = 0x7F;
  uint8_t levels = 5, currentLevel = 2, status = 1, effect = 0;
};
VextorFeature keyboardBacklightFeature(std::shared_ptr<Guarded<Backlight>> backlight);
VextorFeature backlightFeature(std::shared_ptr<Guarded<Backlight>> backlight);

Bytes keyboardBacklightEvent(const VextorDevice& device, uint8_t function, uint8_t level, uint8_t mode, uint8_t status);
Bytes backlightInfoEvent(const VextorDevice& device, const Backlight& backlight);

}  // namespace sim
