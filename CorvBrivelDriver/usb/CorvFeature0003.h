#pragma once
// Firmware information (0x0003) of an emulated device: one entity, its version read
// from the receiver mouse's Vextor 1.0 firmware register, or, for a device without that
// path, the version its host stored.

#include <memory>
#include <string>

#include "CorvBrivelDriver/usb/CorvFeature.h"
#include "CorvBrivelDriver/usb/CorvVextor10Interface.h"

namespace corvdrv {

class CorvFeature0003 final : public CorvFeature {
 public:
  void setInfo(uint16_t productId, uint8_t transportType, const std::string& prefix, int major, int minor, int build);
  void setVextor10FwVersionInterface(std::shared_ptr<CorvVextor10Interface> vxr10) { vxr10_ = std::move(vxr10); }

  void handleFeatureCommand(uint8_t function, uint8_t softwareId, std::span<const uint8_t> parameters) override;
  void process_vxr10_response(std::span<const uint8_t> message) override;

 private:
  void sendVersion(uint8_t softwareId);

  uint16_t productId_ = 0;
  uint8_t transportType_ = 0;
  std::string prefix_;
  int major_ = 0, minor_ = 0, build_ = 0;
  int pendingSwid_ = -1;
  std::shared_ptr<CorvVextor10Interface> vxr10_;
};

}  // namespace corvdrv
