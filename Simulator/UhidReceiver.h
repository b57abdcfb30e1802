#pragma once
// A simulated receiver served as a kernel HID device (UhidDevice): its vendor interface's
// short and long reports, the same SimulatedReceiverLink behind it that the device folder
// uses. The kernel makes a hidraw node of it that the suite opens as a user's receiver.
//
// Lives on one run loop (the caller runs it). Needs write access to /dev/uhid.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/hid/DeviceInfo.h"
#include "Platform/runloop/RunLoop.h"
#include "Simulator/SimulatedReceiver.h"
#include "Simulator/SimulatedReceiverLink.h"
#include "Simulator/UhidDevice.h"

namespace sim {

// The report descriptor of a receiver's vendor interface: the short (0x10, 7 bytes) and the
// long (0x11, 20 bytes) reports, in and out, each in a collection of usage page 0xFF00.
std::vector<uint8_t> receiverReportDescriptor();

class UhidReceiver {
 public:
  // Null, with *error, when the kernel device cannot be made.
  static std::unique_ptr<UhidReceiver> create(runloop::RunLoop& loop, const hid::DeviceInfo& info,
                                              std::shared_ptr<SimulatedReceiver> receiver,
                                              std::string* error = nullptr);
  SimulatedReceiverLink& link() { return *link_; }
  UhidDevice& device() { return *device_; }

 private:
  // Declared in this order so that the link ends first, then the kernel device.
  std::unique_ptr<UhidDevice> device_;
  std::unique_ptr<SimulatedReceiverLink> link_;
};

}  // namespace sim
