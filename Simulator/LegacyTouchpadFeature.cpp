#include "Simulator/LegacyTouchpadFeature.h"

namespace sim {

VextorFeature legacyTouchpadFeature(std::shared_ptr<Guarded<LegacyTouchpad>> state) {
  VextorFeature feature{kFeatureLegacyTouchpad, 0, 0, {}};
  feature.functions[0] = [state](const FunctionCall&) -> Answer {
    const auto s = state->get();
    return Bytes{static_cast<uint8_t>(s.maxX >> 8), static_cast<uint8_t>(s.maxX),
                 static_cast<uint8_t>(s.maxY >> 8), static_cast<uint8_t>(s.maxY),
                 static_cast<uint8_t>(s.resolution >> 8), static_cast<uint8_t>(s.resolution),
                 s.quadrant, 0};
  };
  feature.functions[1] = [state](const FunctionCall&) -> Answer { return Bytes{state->get().mode}; };
  feature.functions[2] = [state](const FunctionCall& c) -> Answer {
    const uint8_t mode = c.param(0);
    if (mode > 3) return vextor::Error::InvalidArgument;
    state->change([mode](LegacyTouchpad& s) {
      s.mode = mode;
      ++s.modeWrites;
    });
    return Bytes{mode};
  };
  return feature;
}

}  // namespace sim
