/*
 * Turns the drivers' posts into whole evdev units and key changes. Motion and scrolling both pass
 * through takeWhole, and buttons go out as differences from the last mask. Carries and mask live
 * between calls, so events must arrive in the order they happened.
 */
#include "CorvBrivelDriver/host/UinputEventSink.h"

#include <linux/input-event-codes.h>

#include <algorithm>

#include "Platform/input/KeyTables.h"

namespace driverhost {

namespace {

constexpr uint32_t kKeyboardPage = 0x07;
constexpr std::array<uint16_t, 5> kButtonCodes = {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, BTN_SIDE, BTN_EXTRA};

}  // namespace

// At scale 1, 0x8000 (a half) gives 0 and carries 0x8000; a second 0x8000 then gives 1 and carries
// 0.
int32_t UinputEventSink::takeWhole(int32_t fixed, int64_t scale, int64_t& carry) {
  const int64_t total = static_cast<int64_t>(fixed) * scale + carry;
  const int64_t whole = total / 0x10000;  // towards zero, so the carry keeps the sign of the motion
  carry = total - whole * 0x10000;
  return static_cast<int32_t>(std::clamp<int64_t>(whole, INT32_MIN, INT32_MAX));
}

void UinputEventSink::dispatchKeyboardEvent(uint64_t, uint32_t page, uint32_t usage, bool down) {
  // The range check comes before the narrowing cast, which would turn usage 0x104 into 0x04,
  // another key.
  if (page != kKeyboardPage || usage > 0xFF) return;
  const uint16_t code = input::evdevKeyOfHidUsage(static_cast<uint8_t>(usage));
  if (code == input::kNoEvdevKey) return;
  virtualInput_.key(input::VirtualDevice::Keyboard, code, down ? input::KeyAction::Down : input::KeyAction::Up);
}

void UinputEventSink::dispatchRelativePointerEvent(uint64_t, int32_t dx, int32_t dy, uint32_t buttons) {
  const int32_t x = takeWhole(dx, 1, motionCarry_[0]);
  const int32_t y = takeWhole(dy, 1, motionCarry_[1]);
  // Motion goes out ahead of the buttons, so a press in the same event lands where the pointer has
  // arrived.
  if (x != 0 || y != 0) virtualInput_.motion(x, y);
  const uint32_t changed = buttons ^ buttons_;
  for (size_t i = 0; i < kButtonCodes.size(); ++i) {
    if (!(changed & (1u << i))) continue;
    virtualInput_.key(input::VirtualDevice::Pointer, kButtonCodes[i],
                      (buttons & (1u << i)) ? input::KeyAction::Down : input::KeyAction::Up);
  }
  buttons_ = buttons & ((1u << kButtonCodes.size()) - 1);
}

void UinputEventSink::dispatchRelativeScrollWheelEvent(uint64_t, int32_t vertical, int32_t horizontal, int32_t,
                                                        uint32_t, bool) {
  const std::array<int32_t, 2> hiRes = {takeWhole(vertical, kHiResPerLine, hiResCarry_[0]),
                                        -takeWhole(horizontal, kHiResPerLine, hiResCarry_[1])};
  if (hiRes[0] == 0 && hiRes[1] == 0) return;
  std::array<int32_t, 2> clicks{};
  // Two events of 60 units give no click, then one; 60 followed by -60 cancels out and gives none.
  for (size_t axis = 0; axis < 2; ++axis) {
    clickCarry_[axis] += hiRes[axis];
    clicks[axis] = clickCarry_[axis] / kHiResPerLine;
    clickCarry_[axis] -= clicks[axis] * kHiResPerLine;
  }
  virtualInput_.scroll(clicks[0], clicks[1], hiRes[0], hiRes[1]);
}

}  // namespace driverhost
