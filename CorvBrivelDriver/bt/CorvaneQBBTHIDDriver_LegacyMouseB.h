#pragma once
// The legacy Bluetooth mouse with a keyboard report (products 0xB010, 0xB011): its
// mouse report becomes posted pointer input, its extra buttons and keyboard-report key
// go to the agent as button records.

#include <cstdint>

#include "CorvBrivelDriver/bt/CorvaneQBBTHIDDriver__Common.h"

namespace corvdrv {

class CorvaneQBBTHIDDriver_LegacyMouseB final : public CorvaneQBBTHIDDriver__Common {
 public:
  static constexpr uint16_t kSteppedWheelProduct = 0xB011;
  static constexpr uint8_t kPostedButtons = 0xE3;  // middle, fourth and fifth go to the agent only
  static constexpr uint8_t kKeyBit = 0x20;

  using CorvaneQBBTHIDDriver__Common::CorvaneQBBTHIDDriver__Common;

  IOReturn Start(uint16_t productId) override;
  bool handleReports(uint64_t time, uint8_t* report, size_t length) override;
  void disableMouseWheel(bool on) override { wheelDisabled_ = on; }

  void sendMouseReport(int32_t dx, int32_t dy, uint32_t buttons, int32_t wheel, uint64_t time);
  void sendMouseButtonsToDaemon(uint8_t buttons);
  void sendMouseWheelToDaemon(int32_t vertical, int32_t horizontal);
  bool wheelDisabled() const { return wheelDisabled_; }

 private:
  bool handleMouseReport(uint64_t time, uint8_t* report, size_t length);
  bool handleKeyboardReport(uint8_t* report, size_t length);

  uint32_t lastButtonByte_ = 0;
  uint32_t lastPostedButtons_ = 0;
  uint8_t keyDown_ = 0;
  bool wheelDisabled_ = false;
};

}  // namespace corvdrv
