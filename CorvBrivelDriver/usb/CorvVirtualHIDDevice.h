#pragma once
// The virtual HID mouse that re-publishes a receiver mouse's input (report id 2, 16
// buttons, 12-bit X and Y, wheel, pan). Its reports go out later, on its queue.

#include <cstdint>
#include <memory>
#include <span>

#include "CorvBrivelDriver/ports/DriverQueue.h"
#include "CorvBrivelDriver/ports/IOReturn.h"
#include "CorvBrivelDriver/ports/VirtualHidDeviceFactory.h"

namespace corvdrv {

class CorvVirtualHIDDevice {
 public:
  // Null when the platform publishes no device. The report mask is not used: the
  // device always has the one descriptor.
  static std::unique_ptr<CorvVirtualHIDDevice> createWithProvider(VirtualHidDeviceFactory& factory,
                                                                  DriverQueue& queue, uint8_t deviceIndex,
                                                                  uint32_t reportMask);
  ~CorvVirtualHIDDevice();

  IOReturn sendInputReport(std::span<const uint8_t> bytes);

 private:
  CorvVirtualHIDDevice(std::shared_ptr<VirtualHidDevice> device, DriverQueue& queue)
      : device_(std::move(device)), queue_(queue) {}

  std::shared_ptr<VirtualHidDevice> device_;
  DriverQueue& queue_;
};

}  // namespace corvdrv
