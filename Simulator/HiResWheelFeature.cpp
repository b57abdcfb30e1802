#include "Simulator/HiResWheelFeature.h"

namespace sim {

VextorFeature hiResWheelFeature(std::shared_ptr<Guarded<HiResWheelState>> state) {
  VextorFeature feature{kFeatureHiResWheel, 0, 1, {}};
  auto& f = feature.functions;
  f[0] = [state](const FunctionCall&) -> Answer {
    const HiResWheelState s = state->get();
    return Bytes{s.multiplier, s.capabilityFlags, s.capabilityByte2, s.capabilityByte3};
  };
  f[1] = [state](const FunctionCall&) -> Answer {
    const HiResWheelState s = state->get();
    return Bytes{s.mode, s.priority, s.rate};
  };
  f[2] = [state](const FunctionCall& c) -> Answer {
    return state->change([&](HiResWheelState& s) -> Answer {
      s.mode = c.param(0) & 0x0F;
      s.priority = c.param(1);
      s.rate = c.param(2);
      return Bytes{s.mode, s.priority, s.rate};
    });
  };
  f[3] = [state](const FunctionCall&) -> Answer { return Bytes{static_cast<uint8_t>(state->get().ratchet)}; };
  f[4] = [state](const FunctionCall&) -> Answer {
    const HiResWheelState s = state->get();
    return Bytes(s.analytics.begin(), s.analytics.end());
  };
  return feature;
}

}  // namespace sim
