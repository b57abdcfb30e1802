#pragma once
// The legacy Bluetooth touchpad (product 0xB00C). Each 21-byte report carries up to two
// fingers of a frame that may span several reports. The driver tracks up to 10
// fingers, turns their motion into pointer motion when the agent switched touch
// pointing on (with a dead zone after clicks and lifts and a slow-down for large
// contacts), decides primary or secondary at each press by the click mode, hands every
// raw report with its decisions to the agent as a touch record, and consumes it.
//
//  byte 7: bit 7 frame continues, bit 0 button down; 8 copied; 9..14 finger A
//  (id, x LE, y LE, width low nibble / height high nibble); 15..20 finger B.

#include <array>
#include <cstdint>

#include "CorvBrivelDriver/bt/CorvaneQBBTHIDDriver__Common.h"

namespace corvdrv {

class CorvaneQBBTHIDDriver_LegacyTrackpadA final : public CorvaneQBBTHIDDriver__Common {
 public:
  static constexpr size_t kReportSize = 21;
  static constexpr int kMaxFingers = 10;
  static constexpr int32_t kMaxMotion = 2047;

  struct Finger {
    uint32_t id = 0;
    bool seen = false;
    int32_t x = 0, y = 0;
    int32_t width = 0, height = 0;
    int32_t largestHeight = 0, largestWidth = 0;
    int32_t dx = 0, dy = 0;
    int32_t dxRemainder = 0, dyRemainder = 0;
  };

  using CorvaneQBBTHIDDriver__Common::CorvaneQBBTHIDDriver__Common;

  IOReturn Start(uint16_t productId) override;
  bool handleReports(uint64_t time, uint8_t* report, size_t length) override;
  void setTouchMode(int32_t mode) override;

  void addFinger(uint32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  void removeLiftedFingers();
  void calcMotion(int32_t& fx, int32_t& fy);
  static void divideby(int32_t& value, int32_t divisor, int32_t& remainder);
  void sendTouchReport(uint64_t time, uint16_t mode, int16_t x, int16_t y, uint8_t buttons, uint32_t length,
                       const uint8_t* data);
  void sendMouseReport(int32_t dx, int32_t dy, uint32_t buttons, uint64_t time);
  void sendMouseReport(int32_t dx, int32_t dy, uint64_t time);

  int32_t clickMode() const { return clickMode_; }
  int32_t fingerCount() const { return fingerCount_; }
  const Finger& finger(int i) const { return fingers_[i]; }
  bool touchPointing() const { return touchPointing_; }

 private:
  void handleMousePlusTouchReport(uint64_t time, uint8_t* report);
  int32_t decideClick() const;
  int32_t twoFingerClick() const;

  bool touchPointing_ = false;
  bool freeze_ = false;
  bool multiFinger_ = false;
  bool frozenNow_ = false;
  int32_t clickMode_ = 30;
  int32_t button_ = 0;
  std::array<Finger, kMaxFingers> fingers_{};
  int32_t fingerCount_ = 0;
  int32_t previousFingerCount_ = 0;
  int32_t reportsInFrame_ = 0;
  int32_t reportsInPreviousFrame_ = 0;
  int32_t deferredDx_ = 0, deferredDy_ = 0;
  int32_t accumulatedDx_ = 0, accumulatedDy_ = 0;
  bool deadZonePending_ = false;
  int32_t deadZoneRadiusSquared_ = 0;
  uint8_t lastClickBit_ = 0;
  uint8_t byte8_ = 0;
};

}  // namespace corvdrv
