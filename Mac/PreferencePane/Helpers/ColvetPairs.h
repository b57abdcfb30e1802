#pragma once
// The linked mouse-and-keyboard pairs: the product ids of the mice and of the keyboards
// that link with each other. Shared with the device pages.

#include <algorithm>
#include <array>
#include <cstdint>

namespace prefpane {

inline constexpr std::array<std::uint32_t, 7> colvet_enabled_mice{0x6B015, 0x6B01B, 0x6B019, 0x6B01A,
                                                                  0x6B01D, 0xEB020, 0x6B023};
inline constexpr std::array<std::uint32_t, 8> colvet_enabled_keyboards{0x6B33B, 0x6B34D, 0x6B350, 0x6B35A,
                                                                       0x6B35B, 0x6B361, 0x6B359, 0x2B363};

constexpr bool isColvetMouse(std::uint32_t pid) {
  return std::find(colvet_enabled_mice.begin(), colvet_enabled_mice.end(), pid) != colvet_enabled_mice.end();
}
constexpr bool isColvetKeyboard(std::uint32_t pid) {
  return std::find(colvet_enabled_keyboards.begin(), colvet_enabled_keyboards.end(), pid) !=
         colvet_enabled_keyboards.end();
}
// The mouse comes first: a keyboard and a mouse in the other order are no pair.
constexpr bool isColvetComboWithMousePidWithKeyboardPid(std::uint32_t mouse, std::uint32_t keyboard) {
  return isColvetMouse(mouse) && isColvetKeyboard(keyboard);
}

}  // namespace prefpane
