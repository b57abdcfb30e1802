#pragma once
// The drivers of the three corded legacy pointing devices. Their input reports carry no
// report id:
//   corded mouse, laser mouse   0 buttons, 1..3 X and Y (two signed 12-bit), 4 wheel
//   trackball                   0 buttons, 1 X, 2 Y (signed bytes)
// Each report runs through the emulated features (diverted and remapped buttons, wheel
// diversion, pointer scaling) and then goes on to the system.

#include "CorvBrivelDriver/usb/CorvUSBVendorInterface.h"

namespace corvdrv {

// The two corded mice: same report, their own products.
class CorvUSBHIDDriver_CordedMouse : public CorvUSBVendorInterface {
 public:
  static constexpr size_t kReportSize = 5;
  CorvUSBHIDDriver_CordedMouse(UsbMousePorts ports, const CordedProduct& product)
      : CorvUSBVendorInterface(ports), product_(product) {}
  IOReturn Start(uint16_t productId, uint16_t versionNumber) override;
  bool handleReports(uint64_t time, std::span<uint8_t> report) override;

 private:
  const CordedProduct& product_;
};

class CorvUSBHIDDriver_LegacyMouseC final : public CorvUSBHIDDriver_CordedMouse {
 public:
  explicit CorvUSBHIDDriver_LegacyMouseC(UsbMousePorts ports) : CorvUSBHIDDriver_CordedMouse(ports, ports.settings.mouseC) {}
};

class CorvUSBHIDDriver_LegacyMouseD final : public CorvUSBHIDDriver_CordedMouse {
 public:
  explicit CorvUSBHIDDriver_LegacyMouseD(UsbMousePorts ports) : CorvUSBHIDDriver_CordedMouse(ports, ports.settings.mouseD) {}
};

class CorvUSBHIDDriver_LegacyTrackballA final : public CorvUSBVendorInterface {
 public:
  static constexpr size_t kReportSize = 3;
  using CorvUSBVendorInterface::CorvUSBVendorInterface;
  IOReturn Start(uint16_t productId, uint16_t versionNumber) override;
  bool handleReports(uint64_t time, std::span<uint8_t> report) override;
};

}  // namespace corvdrv
