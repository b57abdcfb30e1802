#include "Simulator/LegacyButtonSwapFeature.h"

namespace sim {

VextorFeature legacyButtonSwapFeature(std::shared_ptr<Guarded<LegacyButtonSwap>> state) {
  VextorFeature feature{kFeatureLegacyButtonSwap, 0, 0, {}};
  feature.functions[0] = [state](const FunctionCall&) -> Answer {
    return Bytes{static_cast<uint8_t>(state->get().swapped ? 1 : 0)};
  };
  feature.functions[1] = [state](const FunctionCall& c) -> Answer {
    const bool on = c.param(0) != 0;
    state->change([on](LegacyButtonSwap& s) { s.swapped = on; });
    return Bytes{static_cast<uint8_t>(on ? 1 : 0)};
  };
  return feature;
}

}  // namespace sim
