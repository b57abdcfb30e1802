#pragma once
// One event of the evdev protocol, as the agent's two virtual devices send it: a key or
// button (EV_KEY) or a relative axis (EV_REL). Events travel in frames: the events of
// one frame belong to one device and end with that device's SYN_REPORT, which the
// sinks add themselves and never record.

#include <cstdint>
#include <string>
#include <string_view>

namespace input {

enum class VirtualDevice : uint8_t { Keyboard, Pointer };

struct InputEvent {
  uint16_t type = 0;  // EV_KEY or EV_REL
  uint16_t code = 0;
  int32_t value = 0;  // keys: 0 up, 1 down, 2 repeat; axes: the motion

  friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

// "kbd" or "ptr".
std::string_view deviceName(VirtualDevice device);
// "EV_KEY", "EV_REL", "EV_SYN"; another type as its number.
std::string typeName(uint16_t type);
// The kernel's name of a code of that type ("KEY_C", "BTN_LEFT", "REL_WHEEL_HI_RES"),
// or its number when the code has no name here.
std::string codeName(uint16_t type, uint16_t code);

}  // namespace input
