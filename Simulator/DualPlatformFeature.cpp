#include "Simulator/DualPlatformFeature.h"

namespace sim {

VextorFeature dualPlatformFeature(std::shared_ptr<Guarded<uint8_t>> platform) {
  VextorFeature feature{kFeatureDualPlatform, 0, 0, {}};
  feature.functions[0] = [platform](const FunctionCall&) -> Answer { return Bytes{platform->get()}; };
  feature.functions[1] = [platform](const FunctionCall& c) -> Answer {
    platform->set(c.param(0));
    return Bytes{c.param(0)};
  };
  return feature;
}

}  // namespace sim
