#pragma once
// Layout correction of virtual key codes: a code of the US layout becomes the code of
// the key that types the same character on the user's layout (on AZERTY, the US "Q"
// becomes the key in the US "A" position).

#include <array>
#include <cstdint>

namespace input {

class KeyboardLayout;

struct CorrectedKey {
  uint16_t virtualKey;
  char32_t character;  // upper case
};
// The keys that follow the layout, in the order they are searched.
extern const std::array<CorrectedKey, 47> kLayoutCorrectionTable;

// The code on `layout` of the key that types what `virtualKey` types on the US layout;
// the code itself when it is not in the table, when nothing matches or without layout.
uint32_t correctedScanCode(uint32_t virtualKey, KeyboardLayout* layout);

// Unicode upper case of one character (simple case mapping).
char32_t upperCase(char32_t character);

}  // namespace input
