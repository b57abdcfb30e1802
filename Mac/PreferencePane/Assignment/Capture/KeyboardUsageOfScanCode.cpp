/*
 * Answers with one array lookup; the array is filled on the first call by running the usage to
 * evdev table backwards, and 0 marks a key without a usage.
 */
#include "Mac/PreferencePane/Assignment/Capture/KeyboardUsageOfScanCode.h"

#include <array>

#include "Platform/input/KeyTables.h"

namespace prefpane {

namespace {
constexpr std::uint32_t kEvdevOffset = 8;
constexpr std::size_t kEvdevKeys = 0x300;

// evdev key -> keyboard usage; the first usage that maps to a key wins.
const std::array<std::uint8_t, kEvdevKeys>& usageOfEvdevKey() {
  static const std::array<std::uint8_t, kEvdevKeys> table = [] {
    std::array<std::uint8_t, kEvdevKeys> t{};
    for (int usage = 4; usage < input::kFirstModifierUsage; ++usage) {
      const std::uint16_t key = input::evdevKeyOfHidUsage(static_cast<std::uint8_t>(usage));
      if (key != input::kNoEvdevKey && key < kEvdevKeys && t[key] == 0) t[key] = static_cast<std::uint8_t>(usage);
    }
    for (int bit = 0; bit < input::kModifierCount; ++bit) {
      const std::uint16_t key = input::evdevKeyOfModifier(bit);
      // Runs after the plain keys and overwrites their entries, but only where the key maps back
      // to this same modifier bit.
      if (key < kEvdevKeys && input::modifierOfEvdevKey(key) == (1u << bit))
        t[key] = static_cast<std::uint8_t>(input::kFirstModifierUsage + bit);
    }
    return t;
  }();
  return table;
}
}  // namespace

std::uint32_t keyboardUsageOfScanCode(std::uint32_t nativeScanCode) {
  // Smaller codes would wrap around in the unsigned subtraction. Code 0x308 gives key 0x300, the
  // first one past the table.
  if (nativeScanCode < kEvdevOffset) return 0;
  const std::uint32_t key = nativeScanCode - kEvdevOffset;
  return key < kEvdevKeys ? usageOfEvdevKey()[key] : 0;
}

}  // namespace prefpane
