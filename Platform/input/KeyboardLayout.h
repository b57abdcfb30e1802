#pragma once
// The user's keyboard layout, as far as the injector needs it: which character each key
// types on its own (no modifier, the active group). Implementations are thread-safe.

#include <array>
#include <cstdint>
#include <memory>

namespace input {

// The character of each key's level-1 keysym, by evdev key code; 0 for none.
using LevelOneCharacters = std::array<char32_t, 256>;

class KeyboardLayout {
 public:
  virtual ~KeyboardLayout() = default;

  // The current table; a new one after the layout changed, never modified afterwards.
  virtual std::shared_ptr<const LevelOneCharacters> levelOneCharacters() = 0;
};

}  // namespace input
