#pragma once
// Wheel diversion (0x2130): while on, wheel movement leaves the input report and goes
// to the host as events.

#include "CorvBrivelDriver/usb/CorvFeature.h"

namespace corvdrv {

class CorvFeature2130 final : public CorvFeature {
 public:
  void handleFeatureCommand(uint8_t function, uint8_t softwareId, std::span<const uint8_t> parameters) override;
  void resetToDefaults() override { divert_ = false; }
  int8_t process_wheel_report(int8_t wheel);
  bool diverted() const { return divert_; }

 private:
  bool divert_ = false;
};

}  // namespace corvdrv
