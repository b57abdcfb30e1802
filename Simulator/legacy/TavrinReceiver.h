#pragma once
// The protocol side of a Tavrin receiver with legacy Vextor 1.0 mice: no I/O, no timing.
//
// Host reports it answers:
//   0x20, 0xFF, 0x80, bits     switch the devices of `bits` (bit n-1: index n) to Pavri
//                              input reports
//   0x20, 0xFF, 0x81           announce every paired mouse again (0x41 notices)
//   0x10, index, 0x80, reg, p  Vextor 1.0 register write; 0x81 register read
//   anything else to a mouse   its Vextor 1.0 error 0x8F, code 1 (no Vextor 2.0 there)
// Mouse registers: 0x00 notifications, 0x01 feature flags (bit 1 smart scroll, bit 6
// high-resolution wheel), 0x63 sensor resolution, 0xF1 firmware (p0 1: major, minor;
// p0 2: build, BCD), 0x0D battery mileage (three bytes), 0x07 battery level steps.
// An unknown register gets error code 2; a device index with no mouse code 9.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Platform/hid/DeviceInfo.h"
#include "Simulator/VextorLayout.h"

namespace sim::legacy {

// The receiver's USB HID interface as the HID back end lists it.
hid::DeviceInfo tavrinReceiverInfo(const std::string& path);

class TavrinReceiver {
 public:
  struct Mouse {
    uint16_t productId = 0;
    uint32_t reportMask = 0x0000001E;
    uint8_t notifications = 0;
    uint8_t featureFlags = 0x02;  // smart scroll on
    uint8_t sensorResolution = 137;
    uint8_t firmwareMajor = 0x12;  // BCD
    uint8_t firmwareMinor = 0x05;
    uint16_t firmwareBuild = 0x0042;
    std::array<uint8_t, 3> mileage = {0x55, 0x00, 0x00};
    std::array<uint8_t, 2> levelSteps = {5, 0x21};
    bool answers = true;  // false: registers never answer
  };

  void pair(uint8_t index, Mouse mouse) { mice_[index] = mouse; }
  Mouse* mouse(uint8_t index);
  uint8_t switched() const { return switched_; }

  // Answers to one host report, in order.
  std::vector<Bytes> handle(std::span<const uint8_t> report);

  // Reports the receiver sends on its own.
  std::optional<Bytes> connectionNotice(uint8_t index) const;
  Bytes linkStatus(uint8_t index, bool lost) const;
  Bytes unpaired(uint8_t index);
  // The mouse's input: a Pavri report while switched, else the plain mouse report.
  Bytes mouseInput(uint8_t index, uint16_t buttons, int dx, int dy, int8_t wheel, int8_t pan) const;
  // A battery notice of the mouse (register 0x0D data, sub-id below 0x80).
  Bytes batteryNotice(uint8_t index) const;

 private:
  std::optional<Bytes> registerCommand(uint8_t index, Mouse& mouse, std::span<const uint8_t> r);

  std::map<uint8_t, Mouse> mice_;
  uint8_t switched_ = 0;
};

}  // namespace sim::legacy
