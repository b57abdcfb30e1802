#include "CorvBrivelDriver/bt/CorvaneQBHIPointing.h"

#include <algorithm>

namespace corvdrv {

CorvaneQBHIPointing::CorvaneQBHIPointing(HidEventSink* target) : target_(target) { resetButtonMap(); }

CorvaneQBHIPointing::~CorvaneQBHIPointing() {
  const bool held = std::any_of(counters_.begin(), counters_.end(), [](int32_t c) { return c != 0; });
  if (held) {
    resetButtons();
    resetButtonMap();
    if (target_) target_->dispatchRelativePointerEvent(0, 0, 0, 0);
  }
}

void CorvaneQBHIPointing::setPointerResolution(int32_t r) {
  if (r == pointerResolution_ || r < 0) return;
  pointerResolution_ = r;
  pointerCarry_.fill(0);
}

void CorvaneQBHIPointing::getPointerAxis(int32_t& cosine, int32_t& sine) const {
  cosine = axisCos_;
  sine = axisSin_;
}

void CorvaneQBHIPointing::setPointerAxis(int32_t cosine, int32_t sine) {
  if (cosine > kOne || sine > kOne) return;
  axisCos_ = cosine;
  axisSin_ = sine;
  rotationOn_ = cosine != 0 || sine != 0;
  xRemainder_ = 0;
  yRemainder_ = 0;
}

void CorvaneQBHIPointing::setPointerSpeedMultiplier(int32_t m) {
  if (m < 16384 || m > 262144) return;
  speedMultiplier_ = m;
}

void CorvaneQBHIPointing::setScrollResolution(int32_t r) {
  r = std::clamp(r, 0, kMaxScrollResolution);
  if (r == scrollResolution_) return;
  scrollResolution_ = r;
  scrollCarry_.fill(0);
}

int32_t CorvaneQBHIPointing::scaleCarried(int64_t value, int64_t numerator, int64_t multiplier, int64_t divisor,
                                          int64_t& remainder) {
  const __int128 total = static_cast<__int128>(value) * numerator * multiplier + remainder;
  const __int128 q = total / divisor;
  remainder = static_cast<int64_t>(total - q * divisor);
  return static_cast<int32_t>(std::clamp<__int128>(q, INT32_MIN, INT32_MAX));
}

void CorvaneQBHIPointing::rotate(int32_t& dx, int32_t& dy) {
  const int64_t x = static_cast<int64_t>(dx) * kOne;
  const int64_t y = static_cast<int64_t>(dy) * kOne;
  const int64_t X = axisCos_ * x / kOne + axisSin_ * y / kOne + xRemainder_;
  const int64_t Y = axisCos_ * y / kOne - axisSin_ * x / kOne + yRemainder_;
  // Whole counts, half up: fractions from 0x7FFF on round up.
  auto round = [](int64_t v) { return (v + 0x8001) >> 16; };
  const int64_t rx = round(X);
  const int64_t ry = round(Y);
  xRemainder_ = X - rx * kOne;
  yRemainder_ = Y - ry * kOne;
  dx = static_cast<int32_t>(rx);
  dy = static_cast<int32_t>(ry);
}

void CorvaneQBHIPointing::moveBy(int32_t dx, int32_t dy, uint64_t time) {
  if (dx == 0 && dy == 0) return;
  if (rotationOn_) rotate(dx, dy);
  int32_t fx;
  int32_t fy;
  if (pointerResolution_ != 0) {
    fx = scaleCarried(dx, kNominalPointerResolution, speedMultiplier_, pointerResolution_, pointerCarry_[0]);
    fy = scaleCarried(dy, kNominalPointerResolution, speedMultiplier_, pointerResolution_, pointerCarry_[1]);
  } else {
    fx = scaleCarried(dx, kOne, speedMultiplier_, kOne, pointerCarry_[0]);
    fy = scaleCarried(dy, kOne, speedMultiplier_, kOne, pointerCarry_[1]);
  }
  if (target_) target_->dispatchRelativePointerEvent(time, fx, fy, mappedButtons(state_ | locked_));
}

void CorvaneQBHIPointing::doScroll(int32_t vertical, int32_t horizontal, int32_t third, uint32_t phase,
                                   bool noAcceleration, uint64_t time) {
  if (vertical == 0 && horizontal == 0 && third == 0 && phase == 0) return;
  if (wheelInverted_) vertical = -vertical;
  int32_t out[3] = {vertical, horizontal, third};
  for (int i = 0; i < 3; ++i) {
    if (scrollResolution_ != 0 && !noAcceleration)
      out[i] = scaleCarried(out[i], kNominalScrollResolution, kOne, scrollResolution_, scrollCarry_[i]);
    else
      out[i] = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(out[i]) * kOne, INT32_MIN, INT32_MAX));
  }
  if (target_)
    target_->dispatchRelativeScrollWheelEvent(time, out[0], out[1], out[2],
                                              noAcceleration ? kScrollOptionNoAcceleration : 0, !noAcceleration);
}

uint32_t CorvaneQBHIPointing::mappedButtons(uint32_t bits) const {
  uint32_t out = 0;
  for (int input = 1; input <= 5; ++input) {
    const int entry = map_[input - 1];
    if (entry == 0) continue;
    const uint32_t bit = 1u << (entry - 1);
    if (bits & (1u << (input - 1)))
      out |= bit;
    else
      out &= ~bit;
  }
  return out;
}

void CorvaneQBHIPointing::flushButtons(uint64_t time) {
  if (target_) target_->dispatchRelativePointerEvent(time, 0, 0, mappedButtons(state_ | locked_));
}

void CorvaneQBHIPointing::buttonDown(int button) {
  if (!validButton(button)) return;
  state_ |= 1u << (button - 1);
  ++counters_[button - 1];
}

void CorvaneQBHIPointing::buttonUp(int button) {
  if (!validButton(button)) return;
  state_ &= ~(1u << (button - 1));
  --counters_[button - 1];
  locked_ = 0;
}

void CorvaneQBHIPointing::buttonLockDown(int button) {
  if (!validButton(button)) return;
  state_ |= 1u << (button - 1);
  ++counters_[button - 1];
  locked_ ^= 1u << (button - 1);
}

void CorvaneQBHIPointing::buttonLockUp(int button) {
  if (!validButton(button)) return;
  state_ &= ~(1u << (button - 1));
  --counters_[button - 1];
}

void CorvaneQBHIPointing::click(int button, bool down, uint64_t time) {
  down ? buttonDown(button) : buttonUp(button);
  flushButtons(time);
}

void CorvaneQBHIPointing::doubleClick(int button, bool down, uint64_t time) {
  if (down) {
    click(button, true, time);
    click(button, false, time);
  }
  click(button, down, time);
}

void CorvaneQBHIPointing::tripleClick(int button, bool down, uint64_t time) {
  if (down) {
    for (int i = 0; i < 2; ++i) {
      click(button, true, time);
      click(button, false, time);
    }
  }
  click(button, down, time);
}

void CorvaneQBHIPointing::clickLock(int button, bool down, uint64_t time) {
  down ? buttonLockDown(button) : buttonLockUp(button);
  flushButtons(time);
}

void CorvaneQBHIPointing::buttons(uint32_t bits, uint64_t time) {
  state_ = bits;
  flushButtons(time);
}

void CorvaneQBHIPointing::mapButtonTo(int button, int target) {
  if (!validButton(button) || target < 0 || target > kButtonCount) return;
  map_[button - 1] = static_cast<uint8_t>(target);
}

int CorvaneQBHIPointing::isButtonMappedTo(int button) const { return validButton(button) ? map_[button - 1] : 0; }

void CorvaneQBHIPointing::resetButtonMap() {
  for (int i = 0; i < kButtonCount; ++i) map_[i] = static_cast<uint8_t>(i + 1);
}

void CorvaneQBHIPointing::swapPrimaryButton(bool on, uint64_t time) {
  if (target_) target_->dispatchRelativePointerEvent(time, 0, 0, 0);
  map_[0] = on ? 2 : 1;
  map_[1] = on ? 1 : 2;
}

void CorvaneQBHIPointing::releaseAll(uint64_t time) {
  resetButtons();
  state_ = 0;
  locked_ = 0;
  resetButtonMap();
  if (target_) target_->dispatchRelativePointerEvent(time, 0, 0, 0);
}

}  // namespace corvdrv
