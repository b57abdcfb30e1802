#pragma once
// Publishes a virtual HID device with the given report descriptor (one per receiver
// mouse); null when the platform cannot.

#include <cstdint>
#include <memory>
#include <span>

#include "CorvBrivelDriver/ports/VirtualHidDevice.h"

namespace corvdrv {

class VirtualHidDeviceFactory {
 public:
  virtual ~VirtualHidDeviceFactory() = default;
  virtual std::unique_ptr<VirtualHidDevice> createVirtualHidDevice(uint8_t deviceIndex,
                                                                   std::span<const uint8_t> descriptor) = 0;
};

}  // namespace corvdrv
