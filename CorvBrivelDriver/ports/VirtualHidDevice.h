#pragma once
// A virtual HID device the drivers publish: its input reports go out through here; its
// output reports (setReport) arrive at the object that owns it.

#include <cstdint>
#include <span>

namespace corvdrv {

class VirtualHidDevice {
 public:
  virtual ~VirtualHidDevice() = default;
  virtual void postInputReport(uint64_t time, std::span<const uint8_t> report) = 0;
};

}  // namespace corvdrv
