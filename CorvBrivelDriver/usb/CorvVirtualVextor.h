#pragma once
// The virtual HID device of a corded mouse that answers Vextor 2.0 at device index
// 0xFF: the host's 20-byte long requests go to its emulated device, whose answers
// come back as its input reports.

#include <cstdint>
#include <memory>
#include <span>

#include "CorvBrivelDriver/ports/DriverQueue.h"
#include "CorvBrivelDriver/ports/IOReturn.h"
#include "CorvBrivelDriver/ports/PassOn.h"
#include "CorvBrivelDriver/ports/VirtualHidDevice.h"
#include "CorvBrivelDriver/usb/CorvVextorInterface.h"

namespace corvdrv {

class CorvVirtualVextor final : private PassOn {
 public:
  CorvVirtualVextor(VirtualHidDevice& device, DriverQueue& queue);

  // An output report of the host.
  IOReturn setReport(std::span<const uint8_t> report);
  CorvVextorInterface* vxrInterface() { return interface_.get(); }

 private:
  void handleReport(uint64_t time, std::span<const uint8_t> report) override { device_.postInputReport(time, report); }

  VirtualHidDevice& device_;
  std::unique_ptr<CorvVextorInterface> interface_;
};

}  // namespace corvdrv
