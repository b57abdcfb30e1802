#pragma once
// Device name and type (0x0005) of an emulated device.

#include <string>

#include "CorvBrivelDriver/usb/CorvFeature.h"

namespace corvdrv {

class CorvFeature0005 final : public CorvFeature {
 public:
  void setInfo(const std::string& name, uint8_t deviceType) {
    name_ = name.substr(0, 255);
    deviceType_ = deviceType;
  }
  void handleFeatureCommand(uint8_t function, uint8_t softwareId, std::span<const uint8_t> parameters) override;

 private:
  std::string name_;
  uint8_t deviceType_ = 0;
};

}  // namespace corvdrv
