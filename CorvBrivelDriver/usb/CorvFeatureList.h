#pragma once
// The two features that describe the emulated device's feature table: the root
// (0x0000: index of a feature id, protocol version) and the feature set (0x0001: count
// and the id at an index).

#include <vector>

#include "CorvBrivelDriver/usb/CorvFeature.h"

namespace corvdrv {

class CorvFeatureListHolder : public CorvFeature {
 public:
  void setFeatures(const uint16_t* ids, size_t count) { features_.assign(ids, ids + count); }
  void setFeatures(const std::vector<uint16_t>& ids) { features_ = ids; }

 protected:
  std::vector<uint16_t> features_;
};

class CorvFeature0000 final : public CorvFeatureListHolder {
 public:
  void handleFeatureCommand(uint8_t function, uint8_t softwareId, std::span<const uint8_t> parameters) override;
};

class CorvFeature0001 final : public CorvFeatureListHolder {
 public:
  void handleFeatureCommand(uint8_t function, uint8_t softwareId, std::span<const uint8_t> parameters) override;
};

}  // namespace corvdrv
