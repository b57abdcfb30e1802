#pragma once
// Battery (0x1000) of a receiver mouse, read from its Vextor 1.0 battery register:
// 0x0D (mileage) or 0x07 (level steps). The device's own battery notices become events.

#include <memory>

#include "CorvBrivelDriver/usb/CorvFeature.h"
#include "CorvBrivelDriver/usb/CorvVextor10Interface.h"

namespace corvdrv {

class CorvFeature1000 final : public CorvFeature {
 public:
  // Starts watching the battery at once.
  void setVextor10BatteryInterface(std::shared_ptr<CorvVextor10Interface> vxr10, uint8_t batteryRegister,
                                   bool rechargeable);

  void handleFeatureCommand(uint8_t function, uint8_t softwareId, std::span<const uint8_t> parameters) override;
  void process_vxr10_response(std::span<const uint8_t> message) override;
  void linkStatusChange(bool linkLost) override;

 private:
  void battery(const uint8_t* d, bool notice);

  std::shared_ptr<CorvVextor10Interface> vxr10_;
  uint8_t register_ = 0;
  bool rechargeable_ = false;
  int pendingStatus_ = -1;      // function 0
  int pendingCapability_ = -1;  // function 1
};

}  // namespace corvdrv
