#pragma once
// The key tables of the injector:
// - kHID2VKC: HID keyboard usage (page 7) -> macOS virtual key code, as the agent's
//   settings and plug-ins name keys;
// - macOS virtual key code -> evdev key (ANSI positions);
// - HID keyboard usage -> evdev key, as the kernel's HID input layer maps a keyboard;
// - auxiliary (media) key numbers -> evdev key;
// - modifier keys: Quartz flag masks and the HID modifier usages 224-231 as a bit set.

#include <array>
#include <cstdint>
#include <span>

namespace input {

inline constexpr uint16_t kNoVirtualKey = 0xFFFF;
inline constexpr uint16_t kNoEvdevKey = 0;  // KEY_RESERVED

// Markers in kHID2VKC above 0xFF that are no virtual key codes.
inline constexpr uint16_t kRightCommandMarker = 0x6001;

extern const std::array<uint16_t, 232> kHID2VKC;

// The kHID2VKC entry of a usage; kNoVirtualKey outside the table (0xE8-0xFF).
uint16_t HIDTokVC(uint8_t usage);

uint16_t evdevKeyOfVirtualKey(uint16_t virtualKey);
uint16_t evdevKeyOfHidUsage(uint8_t usage);
uint16_t evdevKeyOfAuxKey(uint8_t auxKey);
// The virtual key whose ANSI position is this evdev key, or kNoVirtualKey.
uint16_t virtualKeyOfEvdevKey(uint16_t evdevKey);

// Quartz modifier flag masks.
inline constexpr uint64_t kFlagCapsLock = 0x10000;
inline constexpr uint64_t kFlagShift = 0x20000;
inline constexpr uint64_t kFlagControl = 0x40000;
inline constexpr uint64_t kFlagOption = 0x80000;
inline constexpr uint64_t kFlagCommand = 0x100000;

// The eight modifier keys as a bit set, bit i standing for HID usage 224 + i: left
// Control, Shift, Alt (Option), Meta (Command), then the four right ones.
using ModifierSet = uint8_t;
inline constexpr int kModifierCount = 8;
inline constexpr uint8_t kFirstModifierUsage = 224;

// The evdev key of modifier bit i.
uint16_t evdevKeyOfModifier(int bit);
// The modifier bit set of an evdev key (0 for a key that is no modifier).
ModifierSet modifierOfEvdevKey(uint16_t evdevKey);
// Quartz flags as left-hand modifier keys (Shift, Control, Option, Command; Caps Lock
// and Fn are no held keys and are left out).
ModifierSet modifiersOfFlags(uint64_t flags);
// HID modifier usages (224-231; other usages are skipped) as a modifier set.
ModifierSet modifiersOfUsages(std::span<const int> usages);
// The same usages folded into a Quartz flag word: the flags a press sets.
uint64_t flagsOfModifierUsages(std::span<const int> usages);

}  // namespace input
