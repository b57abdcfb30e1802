#pragma once
// The wheel-mode switch task, which turns a Pivex wheel between ratchet and free spin, and
// the settings key under which it keeps the mode the wheel took: one definition for the
// task's action and the Pivex implementations (0x2110, 0x2111) that honour it.

#include <cstdint>

class WheelModeToggles;

namespace wheel_mode_switch {

// The task id of the switch.
inline constexpr std::int32_t kTask = 157;
// The mode the switch last brought the wheel to (1 free spin, 2 ratchet), in the device's
// settings.
inline constexpr const char* kButtonWheelModeKey = "pivexButtonWheelMode";

}  // namespace wheel_mode_switch

// A Pivex implementation of a device object: where the switch's presses for its wheel
// wait for each other.
class WheelModeSwitch {
 public:
  virtual ~WheelModeSwitch() = default;
  virtual WheelModeToggles& wheelModeToggles() = 0;
};
