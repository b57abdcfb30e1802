#pragma once
// The user's keyboard layout, as far as the injector needs it: which character each key
// types on its own (no modifier, the active group). Implementations are thread-safe.

#include <cstdint>

namespace input {

class KeyboardLayout {
 public:
  virtual ~KeyboardLayout() = default;

  // The character of the key's level-1 keysym (evdev key code), or 0 when it has none.
  virtual char32_t levelOneCharacter(uint16_t evdevKey) = 0;
};

}  // namespace input
