#pragma once
// Configuration (0x0020) of an emulated device: two configuration bytes; writing two
// zeros resets every tracked feature to its defaults.

#include <array>
#include <memory>
#include <vector>

#include "CorvBrivelDriver/usb/CorvFeature.h"

namespace corvdrv {

class CorvFeature0020 final : public CorvFeature {
 public:
  void trackFeature(std::shared_ptr<CorvFeature> feature) {
    if (feature) tracked_.push_back(std::move(feature));
  }
  void handleFeatureCommand(uint8_t function, uint8_t softwareId, std::span<const uint8_t> parameters) override;

 private:
  std::array<uint8_t, 2> config_{};
  std::vector<std::weak_ptr<CorvFeature>> tracked_;
};

}  // namespace corvdrv
