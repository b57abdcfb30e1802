#pragma once
// A kernel HID device made through /dev/uhid for a device the simulator serves: the kernel
// makes a real hidraw node of it (and udev announces it), so the suite's real back end
// opens, reads and writes it as it would the maker's hardware. The simulator's side is a
// report socket, as for the simulated back end: each output report the kernel hands over
// arrives on the device end as one packet, and each packet written there becomes an input
// report.
//
// Lives on one run loop (the caller runs it). Needs write access to /dev/uhid.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/hid/DeviceInfo.h"
#include "Platform/hid/UniqueFd.h"
#include "Platform/runloop/RunLoop.h"

namespace sim {

class UhidDevice {
 public:
  // Creates the kernel device for `info` (its vendor and product ids and product name; USB,
  // or Bluetooth for the Bluetooth transports, with the device address as its unique id;
  // the serial number otherwise) with that report descriptor. Null, with *error, when
  // /dev/uhid cannot be opened or refuses the device.
  static std::unique_ptr<UhidDevice> create(runloop::RunLoop& loop, const hid::DeviceInfo& info,
                                            const std::vector<uint8_t>& reportDescriptor,
                                            std::string* error = nullptr);
  // Destroys the kernel device (its hidraw node goes).
  ~UhidDevice();
  UhidDevice(const UhidDevice&) = delete;
  UhidDevice& operator=(const UhidDevice&) = delete;

  // The device end of the report socket, for the simulator to serve (once).
  hid::UniqueFd takeDeviceEnd() { return std::move(deviceEnd_); }
  // Output reports the kernel handed over so far.
  size_t outputReports() const { return outputReports_; }

 private:
  UhidDevice(hid::UniqueFd uhid, hid::UniqueFd hostEnd, hid::UniqueFd deviceEnd);
  void onKernelEvent();
  void onSimulatorReport();
  bool writeEvent(const void* event, size_t size);
  void refuseReportRequest(uint32_t replyType, uint32_t id);

  hid::UniqueFd uhid_;
  hid::UniqueFd hostEnd_;    // our end of the report socket
  hid::UniqueFd deviceEnd_;  // the simulator's end, until taken
  runloop::SourceRef kernelSource_;
  runloop::SourceRef simulatorSource_;
  size_t outputReports_ = 0;
};

}  // namespace sim
