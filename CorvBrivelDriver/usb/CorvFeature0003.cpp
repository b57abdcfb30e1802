/*
 * Function 0 is answered from the stored fields. Function 1 is answered from them too when vxr10_
 * is null; otherwise handleFeatureCommand keeps the software id in pendingSwid_ and starts two
 * chained reads. process_vxr10_response takes the version first, asks for the build, and calls
 * sendVersion once both are stored. pendingSwid_ is -1 while no request waits.
 */
#include "CorvBrivelDriver/usb/CorvFeature0003.h"

#include <array>

#include "CorvBrivelDriver/layouts/VextorBytes.h"

namespace corvdrv {

void CorvFeature0003::setInfo(uint16_t productId, uint8_t transportType, const std::string& prefix, int major,
                              int minor, int build) {
  productId_ = productId;
  transportType_ = transportType;
  // sendVersion puts the prefix in bytes 1 to 3, so a fourth character would run into the major
  // version at byte 4.
  prefix_ = prefix.substr(0, 3);
  major_ = major;
  minor_ = minor;
  build_ = build;
}

void CorvFeature0003::handleFeatureCommand(uint8_t function, uint8_t softwareId, std::span<const uint8_t> p) {
  switch (function) {
    case 0: {
      std::array<uint8_t, 9> answer{};
      answer[0] = 1;  // one entity
      // Type 3 gives 1 << 3 = 0x08; types from 8 up have no bit in this byte and give 0.
      answer[6] = static_cast<uint8_t>(transportType_ < 8 ? 1u << transportType_ : 0);
      answer[7] = static_cast<uint8_t>(productId_ >> 8);
      answer[8] = static_cast<uint8_t>(productId_);
      sendFeatureResponse(function, softwareId, answer);
      return;
    }
    case 1: {
      const uint8_t entity = p.empty() ? 0 : p[0];
      if (entity != 0) break;
      if (vxr10_) {
        pendingSwid_ = softwareId;
        vxr10_->queryFwVersion();
      } else {
        sendVersion(softwareId);
      }
      return;
    }
    default: break;
  }
  CorvFeature::handleFeatureCommand(function, softwareId, p);
}

void CorvFeature0003::sendVersion(uint8_t softwareId) {
  std::array<uint8_t, 11> answer{};
  answer[0] = 0;  // firmware type: main application
  for (size_t i = 0; i < prefix_.size(); ++i) answer[1 + i] = static_cast<uint8_t>(prefix_[i]);
  answer[4] = toBcd(major_);
  answer[5] = toBcd(minor_);
  answer[6] = toBcd(build_ / 100);
  answer[7] = toBcd(build_ % 100);
  answer[8] = 1;  // active
  answer[9] = static_cast<uint8_t>(productId_ >> 8);
  answer[10] = static_cast<uint8_t>(productId_);
  sendFeatureResponse(1, softwareId, answer);
}

void CorvFeature0003::process_vxr10_response(std::span<const uint8_t> m) {
  // With no request waiting there is no software id to answer to.
  if (pendingSwid_ < 0) return;
  const auto swid = static_cast<uint8_t>(pendingSwid_);
  if (vxr10answer::isError(m, vxr10::kReadShort, vxr10::kRegFirmware)) {
    pendingSwid_ = -1;
    sendFeatureErrorResponse(1, swid, vxr::kVxr10ErrorMarker, vxr10answer::errorCode(m));
    return;
  }
  if (!vxr10answer::isRead(m, vxr10::kRegFirmware)) return;
  // pendingSwid_ stays set here, because the build reply still has to find it.
  if (m[4] == vxr10::kFirmwareVersion) {
    major_ = fromBcd(m[5]);
    minor_ = fromBcd(m[6]);
    if (vxr10_) vxr10_->queryFwBuild();
  } else if (m[4] == vxr10::kFirmwareBuild) {
    // BCD bytes 0x12 and 0x34 give 12 * 100 + 34 = 1234, which sendVersion splits the same way.
    build_ = fromBcd(m[5]) * 100 + fromBcd(m[6]);
    pendingSwid_ = -1;
    sendVersion(swid);
  }
}

}  // namespace corvdrv
