#include "CorvBrivelDriver/usb/CorvUSBHIDDriver_Base.h"

#include <vector>

namespace corvdrv {

IOReturn CorvUSBHIDDriver_Base::Start(uint16_t productId, uint16_t versionNumber) {
  productId_ = productId;
  versionNumber_ = versionNumber;
  startVirtualVextor();
  return kIOReturnSuccess;
}

void CorvUSBHIDDriver_Base::startVirtualVextor() {
  if (virtualVextor_ || !ports_.virtualVextor) return;
  virtualVextor_ = std::make_unique<CorvVirtualVextor>(*ports_.virtualVextor, ports_.queue);
}

void CorvUSBHIDDriver_Base::addFeatureAtIndex(std::shared_ptr<CorvFeature> feature, uint8_t index) {
  if (virtualVextor_ && virtualVextor_->vxrInterface())
    virtualVextor_->vxrInterface()->addFeatureAtIndex(std::move(feature), index);
}

IOReturn CorvUSBHIDDriver_Base::handleReport(uint64_t time, std::span<const uint8_t> report) {
  if (report.empty()) return kIOReturnBadArgument;
  std::vector<uint8_t> copy(report.begin(), report.end());
  if (handleReports(time, copy)) return kIOReturnSuccess;
  ports_.passOn.handleReport(time, copy);
  return kIOReturnSuccess;
}

}  // namespace corvdrv
