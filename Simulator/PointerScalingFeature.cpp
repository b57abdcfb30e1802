#include "Simulator/PointerScalingFeature.h"

namespace sim {
namespace {

Bytes bytesOf(uint16_t value) { return Bytes{static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)}; }

}  // namespace

VextorFeature pointerScalingFeature(std::shared_ptr<Guarded<uint16_t>> value) {
  VextorFeature feature{kFeaturePointerScaling, 0, 0, {}};
  feature.functions[0] = [value](const FunctionCall&) -> Answer { return bytesOf(value->get()); };
  feature.functions[1] = [value](const FunctionCall& c) -> Answer {
    const uint16_t set = static_cast<uint16_t>(c.param(0) << 8 | c.param(1));
    value->set(set);
    return bytesOf(set);
  };
  return feature;
}

}  // namespace sim
