#pragma once
// Pointer, button and wheel input of one device turned into system pointer events,
// with the agent's resolution scaling, speed multiplier, rotation, button map, click
// synthesis and wheel inversion. Values named "16.16" are 16.16 fixed point.
//
// Scaling multiplies by the 16.16 quotients 1200/resolution (pointer) and
// 600/resolution (wheel) and carries what falls below 1/65536 per axis, so 800 counts
// per inch move 1.5 units a count and 2400 half a unit, never nothing.

#include <array>
#include <cstdint>

#include "CorvBrivelDriver/ports/HidEventSink.h"

namespace corvdrv {

class CorvaneQBHIPointing {
 public:
  static constexpr int32_t kOne = 0x10000;
  static constexpr int32_t kNominalPointerResolution = 1200 * kOne;
  static constexpr int32_t kNominalScrollResolution = 600 * kOne;
  static constexpr int32_t kMaxScrollResolution = 1000 * kOne;
  static constexpr int kButtonCount = 32;

  explicit CorvaneQBHIPointing(HidEventSink* target);
  // Releases held buttons as the platform object does when it goes.
  ~CorvaneQBHIPointing();
  CorvaneQBHIPointing(const CorvaneQBHIPointing&) = delete;
  CorvaneQBHIPointing& operator=(const CorvaneQBHIPointing&) = delete;

  void setPointerMouseType() { pointerType_ = 1; }
  void setPointerTrackpadType() { pointerType_ = 2; }
  void setScrollMouseType() { scrollType_ = 1; }
  void setScrollTrackpadType() { scrollType_ = 2; }
  int pointerType() const { return pointerType_; }
  int scrollType() const { return scrollType_; }

  int32_t getPointerResolution() const { return pointerResolution_; }
  void setPointerResolution(int32_t r);
  void getPointerAxis(int32_t& cosine, int32_t& sine) const;
  void setPointerAxis(int32_t cosine, int32_t sine);
  int32_t getPointerSpeedMultiplier() const { return speedMultiplier_; }
  void setPointerSpeedMultiplier(int32_t m);
  void setPointerAcceleration(int32_t) {}
  int32_t getScrollResolution() const { return scrollResolution_; }
  void setScrollResolution(int32_t r);
  int buttonCount() const { return buttonCount_; }
  void setButtonCount(int count) { buttonCount_ = count; }
  int32_t resolution() const { return kNominalPointerResolution; }

  void moveBy(int32_t dx, int32_t dy, uint64_t time);
  void buttons(uint32_t bits, uint64_t time);
  void click(int button, bool down, uint64_t time);
  void doubleClick(int button, bool down, uint64_t time);
  void tripleClick(int button, bool down, uint64_t time);
  void clickLock(int button, bool down, uint64_t time);
  void scrollV(int32_t delta, uint64_t time) { doScroll(delta, 0, 0, 0, false, time); }
  void scrollH(int32_t delta, uint64_t time) { doScroll(0, delta, 0, 0, false, time); }
  void scrollZ(int32_t delta, uint64_t time) { doScroll(0, 0, delta, 0, false, time); }
  void doScroll(int32_t vertical, int32_t horizontal, int32_t third, uint32_t phase, bool noAcceleration,
                uint64_t time);

  void buttonDown(int button);
  void buttonUp(int button);
  void buttonLockDown(int button);
  void buttonLockUp(int button);
  void flushButtons(uint64_t time);
  void resetButtons() { counters_.fill(0); }
  void resetLockedButtons() { locked_ = 0; }
  uint32_t mappedButtons(uint32_t bits) const;
  void mapButtonTo(int button, int target);
  int isButtonMappedTo(int button) const;
  void resetButtonMap();
  void swapPrimaryButton(bool on, uint64_t time);
  bool isPrimaryButtonSwapped() const { return map_[0] == 2 && map_[1] == 1; }
  void invertMouseWheel(bool on) { wheelInverted_ = on; }
  bool isMouseWheelInverted() const { return wheelInverted_; }
  // Releases every held and locked button, resets the map and reports no buttons.
  void releaseAll(uint64_t time);

  uint32_t buttonState() const { return state_; }
  uint32_t lockedButtons() const { return locked_; }

 private:
  void rotate(int32_t& dx, int32_t& dy);
  static bool validButton(int button) { return button >= 1 && button <= kButtonCount; }
  // value x numerator x multiplier / divisor in 16.16, carrying the remainder.
  static int32_t scaleCarried(int64_t value, int64_t numerator, int64_t multiplier, int64_t divisor,
                              int64_t& remainder);

  HidEventSink* target_;
  int pointerType_ = 0;
  int scrollType_ = 0;
  int32_t pointerResolution_ = 0;
  int32_t speedMultiplier_ = kOne;
  int32_t scrollResolution_ = 0;
  int buttonCount_ = kButtonCount;
  bool rotationOn_ = false;
  int32_t axisCos_ = 0;
  int32_t axisSin_ = 0;
  int64_t xRemainder_ = 0;
  int64_t yRemainder_ = 0;
  std::array<int64_t, 2> pointerCarry_{};
  std::array<int64_t, 3> scrollCarry_{};
  std::array<int32_t, kButtonCount> counters_{};
  uint32_t state_ = 0;
  uint32_t locked_ = 0;
  std::array<uint8_t, kButtonCount> map_{};
  bool wheelInverted_ = false;
};

}  // namespace corvdrv
