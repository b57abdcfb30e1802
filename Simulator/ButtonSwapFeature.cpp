#include "Simulator/ButtonSwapFeature.h"

namespace sim {

VextorFeature buttonSwapCancelFeature(std::shared_ptr<Guarded<ButtonSwapState>> state) {
  VextorFeature feature{kFeatureButtonSwapCancel, 0, 0, {}};
  feature.functions[0] = [state](const FunctionCall&) -> Answer {
    return Bytes{static_cast<uint8_t>(state->get().swapCancel ? 1 : 0)};
  };
  feature.functions[1] = [state](const FunctionCall& c) -> Answer {
    const bool on = c.param(0) != 0;
    state->change([on](ButtonSwapState& s) { s.swapCancel = on; });
    return Bytes{static_cast<uint8_t>(on ? 1 : 0)};
  };
  return feature;
}

}  // namespace sim
