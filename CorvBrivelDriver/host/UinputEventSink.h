#pragma once
// A driven device's posted input on the system: keys, buttons, pointer motion and
// scrolling as evdev frames of a virtual keyboard and pointer (an input::EventSink, the
// uinput devices in the host). The drivers post motion and scrolling in 16.16 fixed
// point: whole counts go out and the remainder is carried to the next event, per axis;
// one scroll line (1.0) is 120 units of the high-resolution wheel, whose whole 120s are
// also wheel clicks. Vertical scrolling keeps its sign (up is positive on both sides);
// horizontal is mirrored (the drivers' positive is leftwards, evdev's rightwards).

#include <array>
#include <cstdint>

#include "CorvBrivelDriver/ports/HidEventSink.h"
#include "Platform/input/EventSink.h"
#include "Platform/input/VirtualInput.h"

namespace driverhost {

class UinputEventSink final : public corvdrv::HidEventSink {
 public:
  static constexpr int32_t kHiResPerLine = 120;

  explicit UinputEventSink(input::EventSink& sink) : virtualInput_(sink) {}

  void dispatchKeyboardEvent(uint64_t time, uint32_t page, uint32_t usage, bool down) override;
  void dispatchRelativePointerEvent(uint64_t time, int32_t dx, int32_t dy, uint32_t buttons) override;
  void dispatchRelativeScrollWheelEvent(uint64_t time, int32_t vertical, int32_t horizontal, int32_t third,
                                        uint32_t options, bool accelerate) override;
  // Every key and button up (the device went or its agent let go).
  void releaseAll() { virtualInput_.releaseAll(), buttons_ = 0; }

 private:
  // Whole units of a 16.16 value times `scale`, the rest kept in `carry`.
  static int32_t takeWhole(int32_t fixed, int64_t scale, int64_t& carry);

  input::VirtualInput virtualInput_;
  uint32_t buttons_ = 0;
  std::array<int64_t, 2> motionCarry_{};
  std::array<int64_t, 2> hiResCarry_{};
  std::array<int32_t, 2> clickCarry_{};  // high-resolution units not yet a whole click
};

}  // namespace driverhost
