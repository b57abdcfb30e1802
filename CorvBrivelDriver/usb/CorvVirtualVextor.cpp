#include "CorvBrivelDriver/usb/CorvVirtualVextor.h"

#include "CorvBrivelDriver/layouts/VextorBytes.h"

namespace corvdrv {

CorvVirtualVextor::CorvVirtualVextor(VirtualHidDevice& device, DriverQueue& queue)
    : device_(device), interface_(CorvVextorInterface::create(this, queue, vxr::kOwnLink)) {}

IOReturn CorvVirtualVextor::setReport(std::span<const uint8_t> report) {
  if (report.empty()) return kIOReturnBadArgument;
  if (report.size() == vxr::kLongSize && report[vxr::kReportId] == vxr::kLongId &&
      report[vxr::kDeviceIndex] == vxr::kOwnLink && interface_)
    return interface_->handleVxrCommand(report);
  return kIOReturnSuccess;
}

}  // namespace corvdrv
