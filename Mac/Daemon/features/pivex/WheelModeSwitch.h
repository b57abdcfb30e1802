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

// The Pivex features that can own the switch on a device, in order: the first one the device
// has owns it. Its implementation holds the queue of the switch's presses (every press of
// the device waits there, whichever control made it) and the mode each press chose is
// written to that feature: on a mouse with both, 0x2111, the feature with tunable torque.
// The mode is read from 0x2110 where the device has it, which shows the same wheel.
inline constexpr int kOwnerFeatureIds[] = {0x2111, 0x2110};

}  // namespace wheel_mode_switch

// A Pivex implementation of a device object: where the switch's presses for its wheel
// wait for each other, when its feature owns the switch (wheel_mode_switch::kOwnerFeatureIds).
class WheelModeSwitch {
 public:
  virtual ~WheelModeSwitch() = default;
  virtual WheelModeToggles& wheelModeToggles() = 0;
};
