#pragma once
// What the two legacy Bluetooth keyboards share: the keyboard report with the Exposé
// key (left Control and Up Arrow within 50 ms of each other), the Launchpad bit of the
// special-keys report, caps-lock tracking and the HID processing switch.
//
// The key array of a keyboard report is bytes 3 to min(length, 9) - 1; a short report
// is zero-padded in the working copy and nothing is read or written past it.

#include <array>
#include <cstdint>

#include "CorvBrivelDriver/bt/CorvaneQBBTHIDDriver__Common.h"

namespace corvdrv {

class CorvaneQBBTHIDDriver_LegacyKeyboard : public CorvaneQBBTHIDDriver__Common {
 public:
  static constexpr size_t kKeyboardReportSize = 9;
  static constexpr uint8_t kUpArrow = 0x52;
  static constexpr uint8_t kCapsLock = 0x39;
  static constexpr uint16_t kFnInversionFeature = 0x40A0;
  static constexpr uint64_t kExposeWindowMs = 50;

  using CorvaneQBBTHIDDriver__Common::CorvaneQBBTHIDDriver__Common;

  IOReturn Start(uint16_t productId) override;
  void Stop() override;
  bool handleReports(uint64_t time, uint8_t* report, size_t length) override;
  void notifyVextor20Report(const LLVextor20FeatureStruct* feature) override;
  void setEnableHIDProcessing(bool on) override { hidProcessing_ = on; }
  void requestsInternalStates(bool flag) override;

  void sendLaunchPad(bool on);
  void sendDashboard(bool on);
  void sendExpose(bool on);
  void updateCapsLock(bool pressed);
  void sendCapsLock();

  bool hidProcessing() const { return hidProcessing_; }
  uint32_t capsLockState() const { return capsLock_; }

 protected:
  // Report ids beyond 1 and 2 (the battery report of one keyboard); false: not consumed.
  virtual bool handleOtherReport(uint64_t, uint8_t*, size_t) { return false; }

 private:
  bool handleKeyboardReport(uint64_t time, uint8_t* report, size_t length);

  uint8_t launchpad_ = 0;
  uint8_t expose_ = 0;
  uint32_t capsLock_ = 0;
  std::array<uint8_t, kKeyboardReportSize> previous_{};
  std::array<uint8_t, kKeyboardReportSize> lastForwarded_{};
  uint64_t controlDownTime_ = 0;
  uint64_t upArrowDownTime_ = 0;
  bool hidProcessing_ = false;
};

// The illuminated keyboard, product 0xB317.
class CorvaneQBBTHIDDriver_LegacyKeyboardC final : public CorvaneQBBTHIDDriver_LegacyKeyboard {
 public:
  using CorvaneQBBTHIDDriver_LegacyKeyboard::CorvaneQBBTHIDDriver_LegacyKeyboard;
};

// The solar keyboard with its battery report (id 3), products 0xB316 and 0xB318.
class CorvaneQBBTHIDDriver_LegacyKeyboardA final : public CorvaneQBBTHIDDriver_LegacyKeyboard {
 public:
  using CorvaneQBBTHIDDriver_LegacyKeyboard::CorvaneQBBTHIDDriver_LegacyKeyboard;
  // The level in percent of a raw battery value; none for raw 0.
  static int batteryLevel(uint8_t raw);
  void sendBatteryLevel(uint32_t percent);

 protected:
  bool handleOtherReport(uint64_t time, uint8_t* report, size_t length) override;
};

}  // namespace corvdrv
