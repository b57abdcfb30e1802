#include "Platform/input/LayoutCorrection.h"

#include <locale.h>
#include <wctype.h>

#include "Platform/input/KeyTables.h"
#include "Platform/input/KeyboardLayout.h"

namespace input {

const std::array<CorrectedKey, 47> kLayoutCorrectionTable = {{
  {0x00, U'A'}, {0x0b, U'B'}, {0x08, U'C'}, {0x02, U'D'}, {0x0e, U'E'}, {0x03, U'F'},
  {0x05, U'G'}, {0x04, U'H'}, {0x22, U'I'}, {0x26, U'J'}, {0x28, U'K'}, {0x25, U'L'},
  {0x2e, U'M'}, {0x2d, U'N'}, {0x1f, U'O'}, {0x23, U'P'}, {0x0c, U'Q'}, {0x0f, U'R'},
  {0x01, U'S'}, {0x11, U'T'}, {0x20, U'U'}, {0x09, U'V'}, {0x0d, U'W'}, {0x07, U'X'},
  {0x10, U'Y'}, {0x06, U'Z'}, {0x12, U'1'}, {0x13, U'2'}, {0x14, U'3'}, {0x15, U'4'},
  {0x17, U'5'}, {0x16, U'6'}, {0x1a, U'7'}, {0x1c, U'8'}, {0x19, U'9'}, {0x1d, U'0'},
  {0x18, U'='}, {0x1b, U'-'}, {0x1e, U']'}, {0x21, U'['}, {0x27, U'"'}, {0x29, U';'},
  {0x2a, U'\\'}, {0x2b, U','}, {0x2c, U'/'}, {0x2f, U'.'}, {0x32, U'`'},
}};

char32_t upperCase(char32_t character) {
  if (character < 0x80) {
    return character >= U'a' && character <= U'z' ? character - (U'a' - U'A') : character;
  }
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (!utf8) return character;
  return static_cast<char32_t>(towupper_l(static_cast<wint_t>(character), utf8));
}

uint32_t correctedScanCode(uint32_t virtualKey, KeyboardLayout* layout) {
  if (!layout) return virtualKey;
  char32_t target = 0;
  for (const auto& entry : kLayoutCorrectionTable) {
    if (entry.virtualKey == virtualKey) {
      target = entry.character;
      break;
    }
  }
  if (target == 0) return virtualKey;
  const auto characters = layout->levelOneCharacters();
  if (!characters) return virtualKey;
  for (const auto& entry : kLayoutCorrectionTable) {
    const char32_t character = (*characters)[evdevKeyOfVirtualKey(entry.virtualKey)];
    if (character != 0 && upperCase(character) == target) return entry.virtualKey;
  }
  return virtualKey;
}

}  // namespace input
