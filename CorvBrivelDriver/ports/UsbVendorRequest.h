#pragma once
// A control request on the USB device (no data stage).

#include <cstdint>

#include "CorvBrivelDriver/ports/IOReturn.h"

namespace corvdrv {

class UsbVendorRequest {
 public:
  virtual ~UsbVendorRequest() = default;
  virtual IOReturn deviceRequest(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                                 uint16_t length) = 0;
};

}  // namespace corvdrv
