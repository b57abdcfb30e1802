#include "CorvBrivelDriver/usb/CorvVextorInterface.h"

#include <algorithm>
#include <array>

#include "CorvBrivelDriver/layouts/VextorBytes.h"

namespace corvdrv {

std::unique_ptr<CorvVextorInterface> CorvVextorInterface::create(PassOn* host, DriverQueue& queue,
                                                                 uint8_t deviceIndex) {
  if (!host) return nullptr;
  return std::unique_ptr<CorvVextorInterface>(new CorvVextorInterface(*host, queue, deviceIndex));
}

void CorvVextorInterface::addFeatureAtIndex(std::shared_ptr<CorvFeature> feature, uint8_t index) {
  // Positions are feature indexes, also where a feature is missing.
  if (features_.size() <= index) features_.resize(size_t{index} + 1);
  if (feature) feature->setIndex(deviceIndex_, index, this);
  features_[index] = std::move(feature);
}

IOReturn CorvVextorInterface::handleVxrCommand(std::span<const uint8_t> request) {
  if (request.size() < vxr::kShortSize) return kIOReturnBadArgument;
  const uint8_t index = request[vxr::kFeatureIndex];
  const uint8_t fs = request[vxr::kFunctionSwid];
  if (index < features_.size() && features_[index]) {
    features_[index]->handleFeatureCommand(vxr::functionOf(fs), vxr::swidOf(fs), request.subspan(vxr::kParams));
    return kIOReturnSuccess;
  }
  // No feature there. The answer is a 20-byte report, so it carries the long report id
  // whatever the request came as.
  std::array<uint8_t, vxr::kLongSize> error{};
  error[vxr::kReportId] = vxr::kLongId;
  error[vxr::kDeviceIndex] = request[vxr::kDeviceIndex];
  error[vxr::kFeatureIndex] = vxr::kErrorMarker;
  error[vxr::kErrorFeatureIndex] = index;
  error[vxr::kErrorFunctionSwid] = fs;
  error[vxr::kErrorCode] = vxr::kErrorInvalidFeatureIndex;
  return sendVxrResponse(error);
}

IOReturn CorvVextorInterface::sendVxrResponse(std::span<const uint8_t> bytes) {
  std::array<uint8_t, vxr::kLongSize> answer{};
  std::copy_n(bytes.begin(), std::min(bytes.size(), answer.size()), answer.begin());
  PassOn* host = &host_;
  DriverQueue* queue = &queue_;
  queue_.perform([host, queue, answer] { host->handleReport(uptimeNs(*queue), answer); });
  return kIOReturnSuccess;
}

void CorvVextorInterface::linkStatusChange(bool linkLost) {
  for (const auto& f : features_)
    if (f) f->linkStatusChange(linkLost);
}

}  // namespace corvdrv
