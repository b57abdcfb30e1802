#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <vector>

#include "Platform/input/KeyTables.h"

namespace input {
namespace {

TEST(KeyTables, HidUsageToVirtualKey) {
  struct Case {
    uint8_t usage;
    uint16_t virtualKey;
  };
  const Case cases[] = {
      {0x00, kNoVirtualKey}, {0x04, 0x00},          {0x14, 0x0c},  {0x1d, 0x06},
      {0x1e, 0x12},          {0x27, 0x1d},          {0x28, 0x24},  {0x2c, 0x31},
      {0x32, kNoVirtualKey}, {0x35, 0x32},          {0x39, 0x39},  {0x3a, 0x7a},
      {0x46, kNoVirtualKey}, {0x49, kNoVirtualKey}, {0x4f, 0x7c},  {0x53, 0x47},
      {0x64, 0x32},          {0x66, 0x6005},        {0x70, 0x600b}, {0x73, 0x600e},
      {0x75, 0x72},          {0x7f, 0x4a},          {0x82, 0x39},  {0x85, 0x41},
      {0x86, 0x51},          {0x87, kNoVirtualKey}, {0xdf, kNoVirtualKey},
      {0xe0, 0x3b},          {0xe3, 0x37},          {0xe6, 0x3d},  {0xe7, kRightCommandMarker},
      {0xe8, kNoVirtualKey}, {0xff, kNoVirtualKey},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HIDTokVC(c.usage), c.virtualKey) << "usage 0x" << std::hex << int(c.usage);
  }
}

TEST(KeyTables, VirtualKeyToEvdevByAnsiPosition) {
  struct Case {
    uint16_t virtualKey;
    uint16_t evdevKey;
  };
  const Case cases[] = {
      {0x00, KEY_A},        {0x08, KEY_C},          {0x0c, KEY_Q},      {0x10, KEY_Y},
      {0x06, KEY_Z},        {0x12, KEY_1},          {0x1d, KEY_0},      {0x24, KEY_ENTER},
      {0x27, KEY_APOSTROPHE}, {0x30, KEY_TAB},      {0x31, KEY_SPACE},  {0x32, KEY_GRAVE},
      {0x33, KEY_BACKSPACE}, {0x35, KEY_ESC},       {0x37, KEY_LEFTMETA}, {0x36, KEY_RIGHTMETA},
      {0x38, KEY_LEFTSHIFT}, {0x3a, KEY_LEFTALT},   {0x3b, KEY_LEFTCTRL}, {0x3e, KEY_RIGHTCTRL},
      {0x48, KEY_VOLUMEUP},  {0x4a, KEY_MUTE},      {0x4c, KEY_KPENTER}, {0x60, KEY_F5},
      {0x72, KEY_INSERT},    {0x75, KEY_DELETE},    {0x7a, KEY_F1},     {0x7b, KEY_LEFT},
      {0x7c, KEY_RIGHT},     {0x7d, KEY_DOWN},      {0x7e, KEY_UP},     {0x34, kNoEvdevKey},
      {0x3f, kNoEvdevKey},   {0x80, kNoEvdevKey},   {0xffff, kNoEvdevKey},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(evdevKeyOfVirtualKey(c.virtualKey), c.evdevKey) << "virtual key 0x" << std::hex << c.virtualKey;
  }
}

TEST(KeyTables, HidUsageToEvdevAsTheKernelMapsIt) {
  struct Case {
    uint8_t usage;
    uint16_t evdevKey;
  };
  const Case cases[] = {
      {0x00, kNoEvdevKey}, {0x04, KEY_A},        {0x1d, KEY_Z},          {0x1e, KEY_1},
      {0x27, KEY_0},       {0x28, KEY_ENTER},    {0x31, KEY_BACKSLASH},  {0x32, KEY_BACKSLASH},
      {0x39, KEY_CAPSLOCK}, {0x44, KEY_F11},     {0x46, KEY_SYSRQ},      {0x53, KEY_NUMLOCK},
      {0x58, KEY_KPENTER}, {0x62, KEY_KP0},      {0x64, KEY_102ND},      {0x65, KEY_COMPOSE},
      {0x66, KEY_POWER},   {0x68, KEY_F13},      {0x73, KEY_F24},        {0x74, KEY_OPEN},
      {0x7f, KEY_MUTE},    {0x80, KEY_VOLUMEUP}, {0x82, kNoEvdevKey},    {0x87, KEY_RO},
      {0x90, KEY_HANGEUL}, {0x9c, KEY_DELETE},   {0xb6, KEY_KPLEFTPAREN}, {0xe0, KEY_LEFTCTRL},
      {0xe3, KEY_LEFTMETA}, {0xe7, KEY_RIGHTMETA}, {0xe8, KEY_PLAYPAUSE}, {0xfb, KEY_CALC},
      {0xfc, kNoEvdevKey},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(evdevKeyOfHidUsage(c.usage), c.evdevKey) << "usage 0x" << std::hex << int(c.usage);
  }
}

TEST(KeyTables, AuxiliaryKeys) {
  struct Case {
    uint8_t aux;
    uint16_t evdevKey;
  };
  const Case cases[] = {
      {0, KEY_VOLUMEUP}, {1, KEY_VOLUMEDOWN}, {2, KEY_BRIGHTNESSUP}, {3, KEY_BRIGHTNESSDOWN},
      {7, KEY_MUTE},     {16, KEY_PLAYPAUSE}, {17, KEY_NEXTSONG},    {18, KEY_PREVIOUSSONG},
      {4, kNoEvdevKey},  {6, kNoEvdevKey},    {255, kNoEvdevKey},
  };
  for (const auto& c : cases) EXPECT_EQ(evdevKeyOfAuxKey(c.aux), c.evdevKey) << int(c.aux);
}

TEST(KeyTables, ModifierFoldingTakesOnlyUsages224To231) {
  struct Case {
    std::vector<int> usages;
    uint64_t flags;
    ModifierSet set;
  };
  const Case cases[] = {
      {{}, 0, 0},
      {{225, 227}, 0x120000, 0b0000'1010},
      {{231}, kFlagCommand, 0b1000'0000},
      {{224, 228}, kFlagControl, 0b0001'0001},
      {{226, 230}, kFlagOption, 0b0100'0100},
      {{229}, kFlagShift, 0b0010'0000},
      // Caps Lock and other keys are no modifiers here; an unknown entry adds nothing.
      {{0x39}, 0, 0},
      {{224, 0x04, 225}, 0x60000, 0b0000'0011},
      {{-1, 232, 223, 1000}, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(flagsOfModifierUsages(c.usages), c.flags);
    EXPECT_EQ(modifiersOfUsages(c.usages), c.set);
  }
}

TEST(KeyTables, QuartzFlagsBecomeLeftModifierKeys) {
  EXPECT_EQ(modifiersOfFlags(kFlagControl), 0b0001);
  EXPECT_EQ(modifiersOfFlags(kFlagShift | kFlagCommand), 0b1010);
  EXPECT_EQ(modifiersOfFlags(kFlagOption), 0b0100);
  EXPECT_EQ(modifiersOfFlags(kFlagCapsLock | 0x800000), 0);
  const uint16_t keys[] = {KEY_LEFTCTRL, KEY_LEFTSHIFT, KEY_LEFTALT, KEY_LEFTMETA,
                           KEY_RIGHTCTRL, KEY_RIGHTSHIFT, KEY_RIGHTALT, KEY_RIGHTMETA};
  for (int bit = 0; bit < kModifierCount; ++bit) {
    EXPECT_EQ(evdevKeyOfModifier(bit), keys[bit]);
    EXPECT_EQ(modifierOfEvdevKey(keys[bit]), 1u << bit);
  }
  EXPECT_EQ(modifierOfEvdevKey(KEY_A), 0);
}

TEST(KeyTables, EvdevKeysMapBackToTheirVirtualKeys) {
  for (uint16_t vk = 0; vk < 0x80; ++vk) {
    const uint16_t key = evdevKeyOfVirtualKey(vk);
    if (key == kNoEvdevKey) continue;
    EXPECT_EQ(virtualKeyOfEvdevKey(key), vk) << "virtual key 0x" << std::hex << vk;
  }
  EXPECT_EQ(virtualKeyOfEvdevKey(KEY_SYSRQ), kNoVirtualKey);
}

}  // namespace
}  // namespace input
