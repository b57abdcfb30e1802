#pragma once
// High-resolution wheel (0x2121) of a receiver mouse: mode bit 0 diverts the wheel to
// events, bit 1 runs the wheel at high resolution (register 0x01 bit 6), bit 2 inverts it.

#include <memory>

#include "CorvBrivelDriver/usb/CorvFeature.h"
#include "CorvBrivelDriver/usb/CorvVextor10Interface.h"

namespace corvdrv {

class CorvFeature2121 final : public CorvFeature {
 public:
  static constexpr uint8_t kDivert = 0x01;
  static constexpr uint8_t kHiRes = 0x02;
  static constexpr uint8_t kInvert = 0x04;

  void setHiResInterface(std::shared_ptr<CorvVextor10Interface> vxr10, std::shared_ptr<uint8_t> shared) {
    vxr10_ = std::move(vxr10);
    shared_ = std::move(shared);
  }

  void handleFeatureCommand(uint8_t function, uint8_t softwareId, std::span<const uint8_t> parameters) override;
  void process_vxr10_response(std::span<const uint8_t> message) override;
  void resetToDefaults() override;
  void linkStatusChange(bool linkLost) override;

  uint16_t process_button_report(uint16_t raw) const { return raw & 0x7FFF; }
  int8_t process_wheel_report(int8_t wheel);
  uint8_t mode() const { return mode_; }

 private:
  void configureFirmware();

  uint8_t mode_ = 0;
  std::shared_ptr<CorvVextor10Interface> vxr10_;
  std::shared_ptr<uint8_t> shared_;
  PendingRequest pending_;
  bool configured_ = false;
};

}  // namespace corvdrv
