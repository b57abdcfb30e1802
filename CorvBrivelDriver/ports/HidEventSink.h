#pragma once
// The system's input events as the Bluetooth drivers post them: keys by usage page and
// usage, relative pointer motion and scrolling in 16.16 fixed point, buttons as bits.

#include <cstdint>

namespace corvdrv {

// Scroll without the system's acceleration.
inline constexpr uint32_t kScrollOptionNoAcceleration = 256;

class HidEventSink {
 public:
  virtual ~HidEventSink() = default;
  virtual void dispatchKeyboardEvent(uint64_t time, uint32_t page, uint32_t usage, bool down) = 0;
  virtual void dispatchRelativePointerEvent(uint64_t time, int32_t dx, int32_t dy, uint32_t buttons) = 0;
  virtual void dispatchRelativeScrollWheelEvent(uint64_t time, int32_t vertical, int32_t horizontal, int32_t third,
                                                uint32_t options, bool accelerate) = 0;
};

}  // namespace corvdrv
