/*
 * Creates the kernel device first, then a link that serves the receiver on the device end of its
 * socket.
 */
#include "Simulator/UhidReceiver.h"

#include "Platform/hid/ReportDescriptor.h"

namespace sim {

std::vector<uint8_t> receiverReportDescriptor() {
  std::vector<uint8_t> d;
  // The sizes leave out the report id byte: 6 + 1 gives the 7-byte report, 19 + 1 the 20-byte one.
  hid::appendVendorCollection(d, 0x01, 0x10, 6);
  hid::appendVendorCollection(d, 0x02, 0x11, 19);
  return d;
}

std::unique_ptr<UhidReceiver> UhidReceiver::create(runloop::RunLoop& loop, const hid::DeviceInfo& info,
                                                   std::shared_ptr<SimulatedReceiver> receiver, std::string* error) {
  auto device = UhidDevice::create(loop, info, receiverReportDescriptor(), error);
  if (!device) return nullptr;
  auto served = std::make_unique<UhidReceiver>();
  // Must come before the move below, which leaves device null.
  served->link_ = std::make_unique<SimulatedReceiverLink>(loop, device->takeDeviceEnd(), std::move(receiver));
  served->device_ = std::move(device);
  return served;
}

}  // namespace sim
