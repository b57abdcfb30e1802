#pragma once
// The keyboard usage (HID page 7) of a key event's native scan code: on Linux the scan code
// is the X keycode, the evdev key code plus 8. The table is the inverse of the injector's
// usage -> evdev key table, with the eight modifier keys as usages 0xE0-0xE7.

#include <cstdint>

namespace prefpane {

// 0 when the scan code names no key of the keyboard page.
std::uint32_t keyboardUsageOfScanCode(std::uint32_t nativeScanCode);

}  // namespace prefpane
