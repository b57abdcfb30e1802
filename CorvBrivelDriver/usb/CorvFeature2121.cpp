/*
 * The mode byte steers the wheel: divert and invert act in process_wheel_report, while high
 * resolution needs a register write. A request that causes this write is answered after the reply
 * reaches process_vxr10_response. configured_ is cleared on each link change, which forces a new
 * write.
 */
#include "CorvBrivelDriver/usb/CorvFeature2121.h"

#include <algorithm>
#include <array>

#include "CorvBrivelDriver/layouts/VextorBytes.h"

namespace corvdrv {

void CorvFeature2121::handleFeatureCommand(uint8_t function, uint8_t softwareId, std::span<const uint8_t> p) {
  switch (function) {
    case 0: {
      const std::array<uint8_t, 4> capability = {0x08, 0x08, 0, 0};
      sendFeatureResponse(function, softwareId, capability);
      return;
    }
    case 1: sendFeatureResponse(function, softwareId, std::span<const uint8_t>(&mode_, 1)); return;
    case 2: {
      const uint8_t old = mode_;
      mode_ = p.empty() ? 0 : p[0];
      // Going from 0x00 to 0x05 leaves the kHiRes bit unchanged and is answered at once; 0x00 to
      // 0x02 goes on to the write.
      if (configured_ && ((old ^ mode_) & kHiRes) == 0) {
        sendFeatureResponse(function, softwareId, std::span<const uint8_t>(&mode_, 1));
        return;
      }
      if (!vxr10_ || !shared_) {
        sendFeatureErrorResponse(function, softwareId, vxr::kErrorMarker, vxr::kErrorUnsupported);
        return;
      }
      pending_.softwareId = softwareId;
      pending_.bytes[0] = mode_;
      configureFirmware();
      return;
    }
    default: CorvFeature::handleFeatureCommand(function, softwareId, p);
  }
}

void CorvFeature2121::configureFirmware() {
  if (vxr10_ && shared_) vxr10_->setHiRes(mode_ & kHiRes, *shared_);
}

void CorvFeature2121::process_vxr10_response(std::span<const uint8_t> m) {
  settlePendingWrite(m, vxr10::kRegFeatureFlags, pending_, 2, 1, configured_);
}

void CorvFeature2121::resetToDefaults() {
  // Read before mode_ is cleared, since it decides whether a write is needed.
  const bool wasHiRes = mode_ & kHiRes;
  mode_ = 0;
  if (wasHiRes || !configured_) configureFirmware();
}

void CorvFeature2121::linkStatusChange(bool linkLost) {
  configured_ = false;
  if (!linkLost) configureFirmware();
}

int8_t CorvFeature2121::process_wheel_report(int8_t wheel) {
  if (wheel == 0 || !(mode_ & kDivert)) {
    const int result = (mode_ & kInvert) ? -wheel : wheel;
    // Inverting -128 gives 128, which does not fit int8_t and becomes 127.
    return static_cast<int8_t>(std::clamp(result, -128, 127));
  }
  // The movement is sent as 16 bits, high byte first: -3 at high resolution gives 0x11, 0xFF,
  // 0xFD.
  const std::array<uint8_t, 3> event = {static_cast<uint8_t>((mode_ & kHiRes ? 16 : 0) + 1),
                                        static_cast<uint8_t>(wheel < 0 ? 0xFF : 0), static_cast<uint8_t>(wheel)};
  sendFeatureResponse(0, 0, event);
  return 0;
}

}  // namespace corvdrv
