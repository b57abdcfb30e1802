#include "Simulator/RatchetWheelFeature.h"

namespace sim {

VextorFeature ratchetWheelFeature(std::shared_ptr<Guarded<RatchetWheelState>> state) {
  VextorFeature feature{kFeatureRatchetWheel, 0, 0, {}};
  feature.functions[0] = [state](const FunctionCall&) -> Answer { return Bytes{state->get().mode}; };
  feature.functions[1] = [state](const FunctionCall& c) -> Answer {
    return state->change([&](RatchetWheelState& s) -> Answer {
      s.mode = c.param(0);
      return Bytes{s.mode};
    });
  };
  return feature;
}

}  // namespace sim
