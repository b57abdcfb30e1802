#include "Platform/input/KeyTables.h"

#include <linux/input-event-codes.h>

namespace input {

namespace {
constexpr uint16_t _ = kNoVirtualKey;
}  // namespace

// clang-format off
const std::array<uint16_t, 232> kHID2VKC = {
  //  +0      +1      +2      +3      +4      +5      +6      +7      +8      +9      +a      +b      +c      +d      +e      +f
  _,      _,      _,      _,      0x00,   0x0b,   0x08,   0x02,   0x0e,   0x03,   0x05,   0x04,   0x22,   0x26,   0x28,   0x25,    // 00
  0x2e,   0x2d,   0x1f,   0x23,   0x0c,   0x0f,   0x01,   0x11,   0x20,   0x09,   0x0d,   0x07,   0x10,   0x06,   0x12,   0x13,    // 10
  0x14,   0x15,   0x17,   0x16,   0x1a,   0x1c,   0x19,   0x1d,   0x24,   0x35,   0x33,   0x30,   0x31,   0x1b,   0x18,   0x21,    // 20
  0x1e,   0x2a,   _,      0x29,   0x27,   0x32,   0x2b,   0x2f,   0x2c,   0x39,   0x7a,   0x78,   0x63,   0x76,   0x60,   0x61,    // 30
  0x62,   0x64,   0x65,   0x6d,   0x67,   0x6f,   _,      _,      _,      _,      0x73,   0x74,   0x75,   0x77,   0x79,   0x7c,    // 40
  0x7b,   0x7d,   0x7e,   0x47,   0x4b,   0x43,   0x4e,   0x45,   0x4c,   0x53,   0x54,   0x55,   0x56,   0x57,   0x58,   0x59,    // 50
  0x5b,   0x5c,   0x52,   0x41,   0x32,   _,      0x6005, 0x51,   0x69,   0x6b,   0x71,   0x6a,   0x40,   0x4f,   0x50,   0x5a,    // 60
  0x600b, 0x600c, 0x600d, 0x600e, _,      0x72,   _,      _,      _,      _,      _,      _,      _,      _,      _,      0x4a,    // 70
  0x48,   0x49,   0x39,   _,      _,      0x41,   0x51,   _,      _,      _,      _,      _,      _,      _,      _,      _,       // 80
  _,      _,      _,      _,      _,      _,      _,      _,      _,      _,      _,      _,      _,      _,      _,      _,       // 90
  _,      _,      _,      _,      _,      _,      _,      _,      _,      _,      _,      _,      _,      _,      _,      _,       // a0
  _,      _,      _,      _,      _,      _,      _,      _,      _,      _,      _,      _,      _,      _,      _,      _,       // b0
  _,      _,      _,      _,      _,      _,      _,      _,      _,      _,      _,      _,      _,      _,      _,      _,       // c0
  _,      _,      _,      _,      _,      _,      _,      _,      _,      _,      _,      _,      _,      _,      _,      _,       // d0
  0x3b,   0x38,   0x3a,   0x37,   0x3e,   0x3c,   0x3d,   kRightCommandMarker,                                                     // e0
};
// clang-format on

namespace {

// macOS virtual key code -> evdev key, by the key's position on an ANSI keyboard.
// 0 marks a code without a key.
// clang-format off
constexpr uint16_t kVirtualKeyToEvdev[128] = {
  // 0x00
  KEY_A, KEY_S, KEY_D, KEY_F, KEY_H, KEY_G, KEY_Z, KEY_X,
  KEY_C, KEY_V, KEY_102ND, KEY_B, KEY_Q, KEY_W, KEY_E, KEY_R,
  // 0x10
  KEY_Y, KEY_T, KEY_1, KEY_2, KEY_3, KEY_4, KEY_6, KEY_5,
  KEY_EQUAL, KEY_9, KEY_7, KEY_MINUS, KEY_8, KEY_0, KEY_RIGHTBRACE, KEY_O,
  // 0x20
  KEY_U, KEY_LEFTBRACE, KEY_I, KEY_P, KEY_ENTER, KEY_L, KEY_J, KEY_APOSTROPHE,
  KEY_K, KEY_SEMICOLON, KEY_BACKSLASH, KEY_COMMA, KEY_SLASH, KEY_N, KEY_M, KEY_DOT,
  // 0x30
  KEY_TAB, KEY_SPACE, KEY_GRAVE, KEY_BACKSPACE, 0, KEY_ESC, KEY_RIGHTMETA, KEY_LEFTMETA,
  KEY_LEFTSHIFT, KEY_CAPSLOCK, KEY_LEFTALT, KEY_LEFTCTRL, KEY_RIGHTSHIFT, KEY_RIGHTALT, KEY_RIGHTCTRL, 0,
  // 0x40
  KEY_F17, KEY_KPDOT, 0, KEY_KPASTERISK, 0, KEY_KPPLUS, 0, KEY_NUMLOCK,
  KEY_VOLUMEUP, KEY_VOLUMEDOWN, KEY_MUTE, KEY_KPSLASH, KEY_KPENTER, 0, KEY_KPMINUS, KEY_F18,
  // 0x50
  KEY_F19, KEY_KPEQUAL, KEY_KP0, KEY_KP1, KEY_KP2, KEY_KP3, KEY_KP4, KEY_KP5,
  KEY_KP6, KEY_KP7, KEY_F20, KEY_KP8, KEY_KP9, KEY_YEN, KEY_RO, KEY_KPJPCOMMA,
  // 0x60
  KEY_F5, KEY_F6, KEY_F7, KEY_F3, KEY_F8, KEY_F9, KEY_HANJA, KEY_F11,
  KEY_HANGEUL, KEY_F13, KEY_F16, KEY_F14, 0, KEY_F10, KEY_COMPOSE, KEY_F12,
  // 0x70
  0, KEY_F15, KEY_INSERT, KEY_HOME, KEY_PAGEUP, KEY_DELETE, KEY_F4, KEY_END,
  KEY_F2, KEY_PAGEDOWN, KEY_F1, KEY_LEFT, KEY_RIGHT, KEY_DOWN, KEY_UP, 0,
};

// HID keyboard usage -> evdev key, as the kernel's HID input layer maps page 7.
constexpr uint8_t kHidUsageToEvdev[256] = {
  // 0x00
  0, 0, 0, 0, KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L,
  // 0x10
  KEY_M, KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z, KEY_1, KEY_2,
  // 0x20
  KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9, KEY_0, KEY_ENTER, KEY_ESC, KEY_BACKSPACE, KEY_TAB, KEY_SPACE, KEY_MINUS, KEY_EQUAL, KEY_LEFTBRACE,
  // 0x30
  KEY_RIGHTBRACE, KEY_BACKSLASH, KEY_BACKSLASH, KEY_SEMICOLON, KEY_APOSTROPHE, KEY_GRAVE, KEY_COMMA, KEY_DOT, KEY_SLASH, KEY_CAPSLOCK, KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6,
  // 0x40
  KEY_F7, KEY_F8, KEY_F9, KEY_F10, KEY_F11, KEY_F12, KEY_SYSRQ, KEY_SCROLLLOCK, KEY_PAUSE, KEY_INSERT, KEY_HOME, KEY_PAGEUP, KEY_DELETE, KEY_END, KEY_PAGEDOWN, KEY_RIGHT,
  // 0x50
  KEY_LEFT, KEY_DOWN, KEY_UP, KEY_NUMLOCK, KEY_KPSLASH, KEY_KPASTERISK, KEY_KPMINUS, KEY_KPPLUS, KEY_KPENTER, KEY_KP1, KEY_KP2, KEY_KP3, KEY_KP4, KEY_KP5, KEY_KP6, KEY_KP7,
  // 0x60
  KEY_KP8, KEY_KP9, KEY_KP0, KEY_KPDOT, KEY_102ND, KEY_COMPOSE, KEY_POWER, KEY_KPEQUAL, KEY_F13, KEY_F14, KEY_F15, KEY_F16, KEY_F17, KEY_F18, KEY_F19, KEY_F20,
  // 0x70
  KEY_F21, KEY_F22, KEY_F23, KEY_F24, KEY_OPEN, KEY_HELP, KEY_PROPS, KEY_FRONT, KEY_STOP, KEY_AGAIN, KEY_UNDO, KEY_CUT, KEY_COPY, KEY_PASTE, KEY_FIND, KEY_MUTE,
  // 0x80
  KEY_VOLUMEUP, KEY_VOLUMEDOWN, 0, 0, 0, KEY_KPCOMMA, 0, KEY_RO, KEY_KATAKANAHIRAGANA, KEY_YEN, KEY_HENKAN, KEY_MUHENKAN, KEY_KPJPCOMMA, 0, 0, 0,
  // 0x90
  KEY_HANGEUL, KEY_HANJA, KEY_KATAKANA, KEY_HIRAGANA, KEY_ZENKAKUHANKAKU, 0, 0, 0, 0, 0, 0, 0, KEY_DELETE, 0, 0, 0,
  // 0xa0
  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
  // 0xb0
  0, 0, 0, 0, 0, 0, KEY_KPLEFTPAREN, KEY_KPRIGHTPAREN, 0, 0, 0, 0, 0, 0, 0, 0,
  // 0xc0
  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
  // 0xd0
  0, 0, 0, 0, 0, 0, 0, 0, KEY_DELETE, 0, 0, 0, 0, 0, 0, 0,
  // 0xe0
  KEY_LEFTCTRL, KEY_LEFTSHIFT, KEY_LEFTALT, KEY_LEFTMETA, KEY_RIGHTCTRL, KEY_RIGHTSHIFT, KEY_RIGHTALT, KEY_RIGHTMETA,
  KEY_PLAYPAUSE, KEY_STOPCD, KEY_PREVIOUSSONG, KEY_NEXTSONG, KEY_EJECTCD, KEY_VOLUMEUP, KEY_VOLUMEDOWN, KEY_MUTE,
  // 0xf0
  KEY_WWW, KEY_BACK, KEY_FORWARD, KEY_STOP, KEY_FIND, KEY_SCROLLUP, KEY_SCROLLDOWN, KEY_EDIT, KEY_SLEEP, KEY_COFFEE, KEY_REFRESH, KEY_CALC, 0, 0, 0, 0,
};
// clang-format on

// Auxiliary key numbers of the system-defined key events -> evdev key.
struct AuxKey {
  uint8_t number;
  uint16_t evdevKey;
};
constexpr AuxKey kAuxKeys[] = {
  {0, KEY_VOLUMEUP},       {1, KEY_VOLUMEDOWN},  {2, KEY_BRIGHTNESSUP}, {3, KEY_BRIGHTNESSDOWN},
  {7, KEY_MUTE},           {16, KEY_PLAYPAUSE},  {17, KEY_NEXTSONG},    {18, KEY_PREVIOUSSONG},
};

// Quartz flag -> modifier bit (left-hand key).
struct FlagModifier {
  uint64_t flag;
  ModifierSet modifier;
};
constexpr FlagModifier kFlagModifiers[] = {
  {kFlagControl, 1u << 0}, {kFlagShift, 1u << 1}, {kFlagOption, 1u << 2}, {kFlagCommand, 1u << 3},
};

// Modifier bit -> Quartz flag (left and right keys alike).
constexpr uint64_t kModifierFlags[kModifierCount] = {
  kFlagControl, kFlagShift, kFlagOption, kFlagCommand,
  kFlagControl, kFlagShift, kFlagOption, kFlagCommand,
};

}  // namespace

uint16_t HIDTokVC(uint8_t usage) {
  return usage < kHID2VKC.size() ? kHID2VKC[usage] : kNoVirtualKey;
}

uint16_t evdevKeyOfVirtualKey(uint16_t virtualKey) {
  return virtualKey < std::size(kVirtualKeyToEvdev) ? kVirtualKeyToEvdev[virtualKey] : kNoEvdevKey;
}

uint16_t evdevKeyOfHidUsage(uint8_t usage) { return kHidUsageToEvdev[usage]; }

uint16_t evdevKeyOfAuxKey(uint8_t auxKey) {
  for (const auto& entry : kAuxKeys) {
    if (entry.number == auxKey) return entry.evdevKey;
  }
  return kNoEvdevKey;
}

uint16_t virtualKeyOfEvdevKey(uint16_t evdevKey) {
  if (evdevKey == kNoEvdevKey) return kNoVirtualKey;
  for (uint16_t vk = 0; vk < std::size(kVirtualKeyToEvdev); ++vk) {
    if (kVirtualKeyToEvdev[vk] == evdevKey) return vk;
  }
  return kNoVirtualKey;
}

uint16_t evdevKeyOfModifier(int bit) {
  return kHidUsageToEvdev[kFirstModifierUsage + (bit & (kModifierCount - 1))];
}

ModifierSet modifierOfEvdevKey(uint16_t evdevKey) {
  for (int bit = 0; bit < kModifierCount; ++bit) {
    if (evdevKeyOfModifier(bit) == evdevKey) return static_cast<ModifierSet>(1u << bit);
  }
  return 0;
}

ModifierSet modifiersOfFlags(uint64_t flags) {
  ModifierSet set = 0;
  for (const auto& entry : kFlagModifiers) {
    if (flags & entry.flag) set |= entry.modifier;
  }
  return set;
}

ModifierSet modifiersOfUsages(std::span<const int> usages) {
  ModifierSet set = 0;
  for (int usage : usages) {
    if (usage >= kFirstModifierUsage && usage < kFirstModifierUsage + kModifierCount) {
      set |= static_cast<ModifierSet>(1u << (usage - kFirstModifierUsage));
    }
  }
  return set;
}

uint64_t flagsOfModifierUsages(std::span<const int> usages) {
  const ModifierSet set = modifiersOfUsages(usages);
  uint64_t flags = 0;
  for (int bit = 0; bit < kModifierCount; ++bit) {
    if (set & (1u << bit)) flags |= kModifierFlags[bit];
  }
  return flags;
}

}  // namespace input
