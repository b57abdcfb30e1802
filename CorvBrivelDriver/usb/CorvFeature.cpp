#include "CorvBrivelDriver/usb/CorvFeature.h"

#include <algorithm>
#include <array>

#include "CorvBrivelDriver/layouts/VextorBytes.h"
#include "CorvBrivelDriver/usb/CorvVextorInterface.h"

namespace corvdrv {

void CorvFeature::setIndex(uint8_t deviceIndex, uint8_t featureIndex, CorvVextorInterface* owner) {
  deviceIndex_ = deviceIndex;
  featureIndex_ = featureIndex;
  owner_ = owner;
}

void CorvFeature::handleFeatureCommand(uint8_t function, uint8_t softwareId, std::span<const uint8_t>) {
  sendFeatureErrorResponse(function, softwareId, vxr::kErrorMarker, vxr::kErrorInvalidFunction);
}

void CorvFeature::sendFeatureResponse(uint8_t function, uint8_t softwareId, std::span<const uint8_t> data) {
  if (!owner_) return;
  std::array<uint8_t, vxr::kLongSize> r{};
  r[vxr::kReportId] = vxr::kLongId;
  r[vxr::kDeviceIndex] = deviceIndex_;
  r[vxr::kFeatureIndex] = featureIndex_;
  r[vxr::kFunctionSwid] = vxr::functionSwid(function, softwareId);
  const size_t n = std::min(data.size(), vxr::kMaxPayload);
  std::copy_n(data.begin(), n, r.begin() + vxr::kParams);
  owner_->sendVxrResponse(r);
}

void CorvFeature::sendFeatureErrorResponse(uint8_t function, uint8_t softwareId, uint8_t marker, uint8_t code) {
  if (!owner_) return;
  std::array<uint8_t, vxr::kLongSize> r{};
  r[vxr::kReportId] = vxr::kLongId;
  r[vxr::kDeviceIndex] = deviceIndex_;
  r[vxr::kFeatureIndex] = marker;
  r[vxr::kErrorFeatureIndex] = featureIndex_;
  r[vxr::kErrorFunctionSwid] = vxr::functionSwid(function, softwareId);
  r[vxr::kErrorCode] = code;
  owner_->sendVxrResponse(r);
}

void CorvFeature::settlePendingWrite(std::span<const uint8_t> m, uint8_t reg, PendingRequest& pending,
                                     uint8_t function, size_t echoLength, bool& configured) {
  if (!pending.pending()) return;
  const auto swid = static_cast<uint8_t>(pending.softwareId);
  if (vxr10answer::isWrite(m, reg)) {
    configured = true;
    pending.clear();
    sendFeatureResponse(function, swid, std::span<const uint8_t>(pending.bytes, std::min(echoLength, sizeof pending.bytes)));
  } else if (vxr10answer::isError(m, vxr10::kWriteShort, reg)) {
    configured = false;
    pending.clear();
    sendFeatureErrorResponse(function, swid, vxr::kVxr10ErrorMarker, vxr10answer::errorCode(m));
  }
}

}  // namespace corvdrv
