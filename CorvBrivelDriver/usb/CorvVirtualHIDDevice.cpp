#include "CorvBrivelDriver/usb/CorvVirtualHIDDevice.h"

#include <vector>

#include "CorvBrivelDriver/layouts/VirtualDescriptors.h"

namespace corvdrv {

std::unique_ptr<CorvVirtualHIDDevice> CorvVirtualHIDDevice::createWithProvider(VirtualHidDeviceFactory& factory,
                                                                               DriverQueue& queue,
                                                                               uint8_t deviceIndex, uint32_t) {
  std::unique_ptr<VirtualHidDevice> device = factory.createVirtualHidDevice(deviceIndex, kVirtualMouseDescriptor);
  if (!device) return nullptr;
  return std::unique_ptr<CorvVirtualHIDDevice>(new CorvVirtualHIDDevice(std::move(device), queue));
}

CorvVirtualHIDDevice::~CorvVirtualHIDDevice() = default;

IOReturn CorvVirtualHIDDevice::sendInputReport(std::span<const uint8_t> bytes) {
  // A report still waiting when the device goes is dropped with it.
  std::weak_ptr<VirtualHidDevice> device = device_;
  DriverQueue* queue = &queue_;
  queue_.perform([device, queue, report = std::vector<uint8_t>(bytes.begin(), bytes.end())] {
    if (auto d = device.lock()) d->postInputReport(uptimeNs(*queue), report);
  });
  return kIOReturnSuccess;
}

}  // namespace corvdrv
