#pragma once
// A virtual HID device the USB drivers publish (a receiver mouse's virtual mouse, a corded
// mouse's virtual Vextor device) as a /dev/uhid device: the driven device's bus and ids, its
// name with `role` after it, the driver's report descriptor, and a phys of its own
// (kVirtualPhysPrefix with the device's hid id and the role), so that no listing takes it
// for a clone and the host never drives it. Its input reports are the driver's; its output reports go to `output`.

#include <functional>
#include <memory>
#include <span>
#include <string>

#include "CorvBrivelDriver/ports/VirtualHidDevice.h"
#include "CorvBrivelDriver/host/DevicePlatform.h"
#include "CorvBrivelDriver/host/UhidClone.h"

namespace driverhost {

class UhidVirtualDevice final : public corvdrv::VirtualHidDevice {
 public:
  using Output = std::function<void(std::span<const uint8_t> report)>;

  // Null, with *error, when the device cannot be made. What it drops is written to `log`.
  static std::unique_ptr<UhidVirtualDevice> create(runloop::RunLoop& loop, DevicePlatform& platform, const HidNode& of,
                                                   const std::string& role, std::span<const uint8_t> descriptor,
                                                   Output output, corvdrv::DriverLog& log, std::string* error);

  void postInputReport(uint64_t time, std::span<const uint8_t> report) override { device_->handleReport(time, report); }

 private:
  explicit UhidVirtualDevice(std::unique_ptr<UhidClone> device) : device_(std::move(device)) {}

  std::unique_ptr<UhidClone> device_;
};

}  // namespace driverhost
