#pragma once
// The legacy Bluetooth touch mouse (product 0xB00D): each 21-byte mouse-plus-touch
// report goes whole to the agent as a touch record and its pointer part is posted,
// with the agent's button and wheel settings applied. The wheel starts disabled.

#include <cstdint>

#include "CorvBrivelDriver/bt/CorvaneQBBTHIDDriver__Common.h"

namespace corvdrv {

class CorvaneQBBTHIDDriver_LegacyTouchMouseB final : public CorvaneQBBTHIDDriver__Common {
 public:
  static constexpr size_t kMousePlusTouchSize = 21;

  using CorvaneQBBTHIDDriver__Common::CorvaneQBBTHIDDriver__Common;

  IOReturn Start(uint16_t productId) override;
  bool handleReports(uint64_t time, uint8_t* report, size_t length) override;
  void disableMouseWheel(bool on) override { wheelDisabled_ = on; }
  void disableMouseButtons(uint32_t disable, uint32_t primary) override;

  void sendTouchReport(uint64_t time, uint16_t mode, int16_t x, int16_t y, uint8_t buttons, uint32_t length,
                       const uint8_t* data);
  void sendMouseReport(int32_t dx, int32_t dy, uint32_t buttons, uint64_t time);
  bool wheelDisabled() const { return wheelDisabled_; }

 private:
  void handleMousePlusTouchReport(uint64_t time, uint8_t* report, size_t length);

  bool rightDisabled_ = false;
  bool rightPrimary_ = false;
  bool middleDisabled_ = false;
  bool middlePrimary_ = false;
  bool wheelDisabled_ = false;
};

}  // namespace corvdrv
