#pragma once
// Pointer scaling (0x2205): multiplies the device's motion by a scale in 8.8 fixed
// point (16 to 4096), carrying the fraction per axis. A receiver mouse with a scaling
// factor runs its sensor at its high resolution above 1.0 and the factor corrects the
// motion for it.

#include <memory>

#include "CorvBrivelDriver/usb/CorvFeature.h"
#include "CorvBrivelDriver/usb/CorvVextor10Interface.h"

namespace corvdrv {

class CorvFeature2205 final : public CorvFeature {
 public:
  void setDpiInterface(std::shared_ptr<CorvVextor10Interface> vxr10, uint16_t factor, uint8_t normal, uint8_t high) {
    vxr10_ = std::move(vxr10);
    factor_ = factor;
    normal_ = normal;
    high_ = high;
  }

  void handleFeatureCommand(uint8_t function, uint8_t softwareId, std::span<const uint8_t> parameters) override;
  void process_vxr10_response(std::span<const uint8_t> message) override;
  void resetToDefaults() override;
  void linkStatusChange(bool linkLost) override;

  // Rewrite the motion in place: three bytes of two signed 12-bit numbers, or two
  // signed bytes.
  void process_mouse_12bit_report(uint8_t* xy);
  void process_mouse_8bit_report(uint8_t* xy);

  uint16_t requestedScale() const { return requested_; }
  uint32_t effectiveScale() const { return effective_; }

 private:
  bool highResolution() const { return effective_ != requested_; }
  void configureFirmware();
  int32_t scale(int32_t value, int32_t& remainder) const;

  uint16_t requested_ = 256;
  uint32_t effective_ = 256;
  int32_t remainderX_ = 0, remainderY_ = 0;
  std::shared_ptr<CorvVextor10Interface> vxr10_;
  uint16_t factor_ = 0;
  uint8_t normal_ = 0, high_ = 0;
  PendingRequest pending_;
  bool configured_ = false;
};

}  // namespace corvdrv
