#include "CorvBrivelDriver/bt/CorvaneQBBTHIDDriver_LegacyTrackpadA.h"

#include <algorithm>
#include <cstdlib>

#include "CorvBrivelDriver/bt/CorvaneQBEventService.h"
#include "CorvBrivelDriver/layouts/ByteOrder.h"

namespace corvdrv {

namespace {
constexpr uint8_t kContinuesBit = 0x80;
constexpr uint8_t kButtonBit = 0x01;
constexpr int32_t kClickDeadZone = 2304;  // 48 units
constexpr int32_t kLiftDeadZone = 576;    // 24 units

int32_t slowDownDivisor(int32_t largest) {
  if (largest >= 11) return 4;
  if (largest >= 9) return 3;
  if (largest >= 7) return 2;
  return 0;
}

// A quarter or more of change in a contact size.
bool sizeJumped(int32_t before, int32_t after) {
  if (before == after) return false;
  return before + after == 0 || 4 * (after - before) / (after + before) != 0;
}
}  // namespace

IOReturn CorvaneQBBTHIDDriver_LegacyTrackpadA::Start(uint16_t productId) {
  const IOReturn result = CorvaneQBBTHIDDriver__Common::Start(productId);
  if (result != kIOReturnSuccess) return result;
  disableHalvetorDriver();
  deviceReady();
  return kIOReturnSuccess;
}

void CorvaneQBBTHIDDriver_LegacyTrackpadA::setTouchMode(int32_t mode) {
  switch (mode) {
    case 0: touchPointing_ = freeze_ = multiFinger_ = false; break;
    case 1:
      touchPointing_ = true;
      freeze_ = multiFinger_ = false;
      break;
    case 10: freeze_ = false; break;
    case 11: freeze_ = true; break;
    case 20: multiFinger_ = false; break;
    case 21: multiFinger_ = true; break;
    case 30:
    case 31:
    case 32:
    case 33: clickMode_ = mode; break;
    default: break;
  }
}

bool CorvaneQBBTHIDDriver_LegacyTrackpadA::handleReports(uint64_t time, uint8_t* report, size_t length) {
  if (!report || length == 0) return false;
  if (length == kReportSize && report[0] == 2) {
    handleMousePlusTouchReport(time, report);
    return true;
  }
  return handleVextorReport({report, length});
}

void CorvaneQBBTHIDDriver_LegacyTrackpadA::addFinger(uint32_t id, int32_t x, int32_t y, int32_t width,
                                                     int32_t height) {
  if (x == 0 && y == 0) {
    fingerCount_ = 0;
    return;
  }
  Finger* slot = nullptr;
  for (int i = 0; i < fingerCount_; ++i)
    if (fingers_[i].id == id) slot = &fingers_[i];
  if (!slot) {
    if (fingerCount_ >= kMaxFingers) return;
    slot = &fingers_[fingerCount_++];
    *slot = Finger{};
    slot->id = id;
  } else if (sizeJumped(slot->width, width) || sizeJumped(slot->height, height)) {
    slot->dx = slot->dy = 0;
  } else {
    slot->dx = x - slot->x;
    slot->dy = y - slot->y;
    if (deadZonePending_) {
      if (int32_t d = slowDownDivisor(slot->largestHeight)) divideby(slot->dy, d, slot->dyRemainder);
      if (int32_t d = slowDownDivisor(slot->largestWidth)) divideby(slot->dx, d, slot->dxRemainder);
    }
  }
  slot->seen = true;
  slot->x = x;
  slot->y = y;
  slot->width = width;
  slot->height = height;
  slot->largestWidth = std::max(slot->largestWidth, width);
  slot->largestHeight = std::max(slot->largestHeight, height);
}

void CorvaneQBBTHIDDriver_LegacyTrackpadA::divideby(int32_t& value, int32_t divisor, int32_t& remainder) {
  const int64_t q = (static_cast<int64_t>(value) * 1000 + remainder) / divisor;
  const int64_t v = q > 0 ? (q + 500) / 1000 : -((500 - q) / 1000);
  value = static_cast<int32_t>(v);
  remainder = static_cast<int32_t>(q - v * 1000);
}

void CorvaneQBBTHIDDriver_LegacyTrackpadA::removeLiftedFingers() {
  for (int i = fingerCount_ - 1; i >= 0; --i) {
    if (!fingers_[i].seen) {
      fingers_[i] = fingers_[--fingerCount_];
    } else {
      fingers_[i].seen = false;
    }
  }
}

void CorvaneQBBTHIDDriver_LegacyTrackpadA::calcMotion(int32_t& fx, int32_t& fy) {
  if (fingerCount_ == 0 || multiFinger_)
    frozenNow_ = false;
  else if (freeze_)
    frozenNow_ = true;
  if (frozenNow_ || fingerCount_ != previousFingerCount_) return;
  if (fingerCount_ != 1 && !multiFinger_) return;
  // 64-bit sums: the weighted motion favours the faster finger.
  int64_t sx = 0, ax = 0, sy = 0, ay = 0;
  for (int i = 0; i < fingerCount_; ++i) {
    const int64_t dx = fingers_[i].dx, dy = fingers_[i].dy;
    sx += dx * std::abs(dx);
    ax += std::abs(dx);
    sy += dy * std::abs(dy);
    ay += std::abs(dy);
  }
  fx = ax ? static_cast<int32_t>(std::clamp<int64_t>(sx / ax, INT32_MIN, INT32_MAX)) : 0;
  fy = ay ? static_cast<int32_t>(std::clamp<int64_t>(sy / ay, INT32_MIN, INT32_MAX)) : 0;
}

int32_t CorvaneQBBTHIDDriver_LegacyTrackpadA::twoFingerClick() const {
  const Finger& f0 = fingers_[0];
  const Finger& f1 = fingers_[1];
  auto outside = [](const Finger& f) { return f.x < 600 || f.x > 2235 || f.y < 600; };
  const int64_t w0 = std::max(f0.width, f0.height);
  const int64_t w1 = std::max(f1.width, f1.height);
  const int64_t m = std::min(w0, w1);
  const int64_t ratio = m ? 50 * (w0 - w1) / m : 0;
  const int64_t q = (static_cast<int64_t>(f1.y) - f0.y) / 60;
  const int64_t v = outside(f0) || outside(f1) ? q : ratio;
  return v * q > 50 ? 1 : 2;
}

int32_t CorvaneQBBTHIDDriver_LegacyTrackpadA::decideClick() const {
  switch (clickMode_) {
    case 31: return fingerCount_ == 2 ? twoFingerClick() : 1;
    case 32:
      for (int i = 0; i < fingerCount_; ++i)
        if (fingers_[i].x >= 2236 && fingers_[i].y < 600) return 2;
      return 1;
    case 33:
      for (int i = 0; i < fingerCount_; ++i)
        if (fingers_[i].x <= 599 && fingers_[i].y < 600) return 2;
      return 1;
    default: return 1;
  }
}

void CorvaneQBBTHIDDriver_LegacyTrackpadA::handleMousePlusTouchReport(uint64_t time, uint8_t* report) {
  const uint64_t t = now();
  const int32_t oldButton = button_;
  byte8_ = report[8];
  ++reportsInFrame_;
  for (size_t at : {size_t{9}, size_t{15}}) {
    if (report[at] == 0) continue;
    addFinger(report[at], getLE<uint16_t>(report + at + 1), getLE<uint16_t>(report + at + 3), report[at + 5] & 0x0F,
              report[at + 5] >> 4);
  }
  int32_t fx = 0, fy = 0;
  int32_t countForHalving = 0;
  const uint8_t clickBit = report[7] & kButtonBit;
  if (!(report[7] & kContinuesBit)) {
    removeLiftedFingers();
    calcMotion(fx, fy);
    if (clickBit != lastClickBit_) {
      accumulatedDx_ = accumulatedDy_ = 0;
      deadZonePending_ = true;
      deadZoneRadiusSquared_ = kClickDeadZone;
    } else if (fingerCount_ > 0) {
      accumulatedDx_ += fx;
      accumulatedDy_ += fy;
    } else {
      accumulatedDx_ = accumulatedDy_ = 0;
      deadZonePending_ = true;
      deadZoneRadiusSquared_ = kLiftDeadZone;
    }
    lastClickBit_ = clickBit;
    if (!clickBit) {
      button_ = 0;
      if (oldButton != 0) sendMouseReport(0, 0, 0, time);
    } else if (button_ == 0) {
      button_ = decideClick();
      sendMouseReport(0, 0, static_cast<uint32_t>(button_), time);
    }
    fx = std::clamp(fx, -kMaxMotion, kMaxMotion);
    fy = std::clamp(fy, -kMaxMotion, kMaxMotion);
    previousFingerCount_ = fingerCount_;
    countForHalving = reportsInPreviousFrame_;
    reportsInPreviousFrame_ = reportsInFrame_;
    reportsInFrame_ = 0;
  }
  int32_t mx = 0, my = 0;
  uint32_t buttons = 0;
  if (touchPointing_) {
    if (freeze_) fx = fy = 0;
    buttons = static_cast<uint32_t>(button_);
    if (deadZonePending_ && static_cast<int64_t>(accumulatedDx_) * accumulatedDx_ +
                                    static_cast<int64_t>(accumulatedDy_) * accumulatedDy_ >
                                deadZoneRadiusSquared_)
      deadZonePending_ = false;
    if (!deadZonePending_) {
      mx = fx;
      my = -fy;
    }
  }
  const uint16_t mode = static_cast<uint16_t>((touchPointing_ ? 0x01 : 0) | (freeze_ ? 0x02 : 0) |
                                              (multiFinger_ ? 0x04 : 0) | (((clickMode_ - 30) & 3) << 4) |
                                              (frozenNow_ ? 0x100 : 0));
  const uint8_t buttonByte = static_cast<uint8_t>((buttons & 0x0F) | (((buttons ^ static_cast<uint32_t>(oldButton)) & 0x0F) << 4));
  sendTouchReport(t, mode, static_cast<int16_t>(mx), static_cast<int16_t>(my), buttonByte, kReportSize, report);

  report[1] = 0;
  pack12(report + 2, mx, my);
  report[5] = report[6] = 0;
  if (deferredDx_ || deferredDy_) {
    sendMouseReport(deferredDx_, deferredDy_, time);
    deferredDx_ = deferredDy_ = 0;
  }
  if (mx != 0 || my != 0) {
    if (countForHalving < 2) {
      sendMouseReport(mx, my, time);
    } else {
      const int32_t hx = mx / 2, hy = my / 2;
      sendMouseReport(mx - hx, my - hy, time);
      deferredDx_ += hx;
      deferredDy_ += hy;
    }
  }
  report[2] = report[3] = report[4] = 0;
}

void CorvaneQBBTHIDDriver_LegacyTrackpadA::sendTouchReport(uint64_t time, uint16_t mode, int16_t x, int16_t y,
                                                           uint8_t buttons, uint32_t length, const uint8_t* data) {
  if (!isInactive() && eventService()) eventService()->sendTouchReport(time, mode, x, y, buttons, length, data);
}

void CorvaneQBBTHIDDriver_LegacyTrackpadA::sendMouseReport(int32_t dx, int32_t dy, uint32_t buttons, uint64_t time) {
  auto* service = eventService();
  if (isInactive() || !service) return;
  service->postMouseButtons(buttons, time);
  service->postPointing(dx, dy, time);
}

void CorvaneQBBTHIDDriver_LegacyTrackpadA::sendMouseReport(int32_t dx, int32_t dy, uint64_t time) {
  auto* service = eventService();
  if (isInactive() || !service) return;
  service->postPointing(dx, dy, time);
}

}  // namespace corvdrv
