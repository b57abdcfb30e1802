#include "Simulator/ActivityTrackingFeature.h"

namespace sim {

void put32(Bytes& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

VextorFeature activityTrackingFeature(std::shared_ptr<Guarded<ActivityTrackingState>> state) {
  VextorFeature feature{kFeatureActivityTracking, 0, 0, {}};
  feature.functions[0] = [state](const FunctionCall&) -> Answer {
    const ActivityTrackingState s = state->get();
    return Bytes{static_cast<uint8_t>(s.mode ? 1 : 0), s.flags};
  };
  feature.functions[1] = [state](const FunctionCall& c) -> Answer {
    const bool on = c.param(0) != 0;
    state->change([on](ActivityTrackingState& s) { s.mode = on; });
    return Bytes{static_cast<uint8_t>(on ? 1 : 0)};
  };
  feature.functions[2] = [state](const FunctionCall&) -> Answer {
    Bytes out;
    for (uint32_t counter : state->get().counters) put32(out, counter);
    return out;
  };
  return feature;
}

}  // namespace sim
