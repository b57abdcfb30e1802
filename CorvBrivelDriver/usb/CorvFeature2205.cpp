/*
 * Reaches the requested resolution in two ways: the sensor is switched between normal_ and high_,
 * and each movement is scaled by effective_ / 256. A request that changes highResolution(), or
 * comes while configured_ is false, needs a sensor write and is answered from
 * process_vxr10_response.
 */
#include "CorvBrivelDriver/usb/CorvFeature2205.h"

#include <algorithm>
#include <array>

#include "CorvBrivelDriver/layouts/ByteOrder.h"
#include "CorvBrivelDriver/layouts/VextorBytes.h"

namespace corvdrv {

void CorvFeature2205::handleFeatureCommand(uint8_t function, uint8_t softwareId, std::span<const uint8_t> p) {
  switch (function) {
    case 0: {
      const std::array<uint8_t, 2> answer = {static_cast<uint8_t>(requested_ >> 8), static_cast<uint8_t>(requested_)};
      sendFeatureResponse(function, softwareId, answer);
      return;
    }
    case 1: {
      const std::array<uint8_t, 2> bytes = {p.size() > 0 ? p[0] : uint8_t{0}, p.size() > 1 ? p[1] : uint8_t{0}};
      const bool wasHigh = highResolution();
      // A request of 0 becomes 16 and one of 5000 becomes 4096, though the answer echoes the bytes
      // as received.
      requested_ = static_cast<uint16_t>(std::clamp(bytes[0] << 8 | bytes[1], 16, 4096));
      effective_ = requested_;
      // With factor_ 128, a request of 512 gives 128 * 512 / 256 = 256, so movement passes
      // unscaled.
      if (factor_ != 0 && requested_ > 256) effective_ = uint32_t{factor_} * requested_ / 256;
      if (wasHigh == highResolution() && configured_) {
        sendFeatureResponse(function, softwareId, bytes);
        return;
      }
      if (!vxr10_) {
        sendFeatureErrorResponse(function, softwareId, vxr::kErrorMarker, vxr::kErrorUnsupported);
        return;
      }
      pending_.softwareId = softwareId;
      pending_.bytes[0] = bytes[0];
      pending_.bytes[1] = bytes[1];
      configureFirmware();
      return;
    }
    default: CorvFeature::handleFeatureCommand(function, softwareId, p);
  }
}

void CorvFeature2205::configureFirmware() {
  if (vxr10_) vxr10_->setMouseDpi(highResolution() ? high_ : normal_);
}

void CorvFeature2205::process_vxr10_response(std::span<const uint8_t> m) {
  settlePendingWrite(m, vxr10::kRegSensorResolution, pending_, 1, 2, configured_);
}

void CorvFeature2205::resetToDefaults() {
  const bool wasHigh = highResolution();
  // 256 / 256 is a scale of one.
  requested_ = 256;
  effective_ = 256;
  if (wasHigh || !configured_) configureFirmware();
}

void CorvFeature2205::linkStatusChange(bool linkLost) {
  configured_ = false;
  if (!linkLost) configureFirmware();
}

// The fraction is carried into the next report, so slow movement is not lost. At effective_ 384, a
// value of 3 gives 1152: 4 out and 128 kept; the next 3 gives 1280: 5 out and 0 kept.
int32_t CorvFeature2205::scale(int32_t value, int32_t& remainder) const {
  const int64_t acc = int64_t{value} * effective_ + remainder;
  const int64_t whole = acc / 256;
  remainder = static_cast<int32_t>(acc - 256 * whole);
  return static_cast<int32_t>(std::clamp<int64_t>(whole, INT32_MIN, INT32_MAX));
}

void CorvFeature2205::process_mouse_12bit_report(uint8_t* xy) {
  auto [x, y] = unpack12(xy);
  // Each axis keeps its own remainder; the result is limited to what 12 signed bits hold.
  x = std::clamp(scale(x, remainderX_), -2048, 2047);
  y = std::clamp(scale(y, remainderY_), -2048, 2047);
  pack12(xy, x, y);
}

void CorvFeature2205::process_mouse_8bit_report(uint8_t* xy) {
  // The cast to int8_t comes first, so that 0xFF is scaled as -1 and not as 255.
  xy[0] = static_cast<uint8_t>(std::clamp(scale(static_cast<int8_t>(xy[0]), remainderX_), -128, 127));
  xy[1] = static_cast<uint8_t>(std::clamp(scale(static_cast<int8_t>(xy[1]), remainderY_), -128, 127));
}

}  // namespace corvdrv
