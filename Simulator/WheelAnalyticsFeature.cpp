#include "Simulator/WheelAnalyticsFeature.h"

#include "Simulator/ActivityTrackingFeature.h"

namespace sim {

VextorFeature wheelAnalyticsFeature(std::shared_ptr<Guarded<WheelAnalyticsState>> state) {
  VextorFeature feature{kFeatureWheelAnalytics, 0, 0, {}};
  auto& f = feature.functions;
  f[0] = [state](const FunctionCall&) -> Answer {
    const WheelAnalyticsState s = state->get();
    return Bytes{s.capabilities, static_cast<uint8_t>(s.mainCountPerTurn >> 8), static_cast<uint8_t>(s.mainCountPerTurn),
                 static_cast<uint8_t>(s.thumbCountPerTurn >> 8), static_cast<uint8_t>(s.thumbCountPerTurn)};
  };
  f[1] = [state](const FunctionCall&) -> Answer { return Bytes{state->get().mode}; };
  f[2] = [state](const FunctionCall& c) -> Answer {
    if (c.param(0) > 1) return vextor::Error::InvalidArgument;
    state->change([&](WheelAnalyticsState& s) { s.mode = c.param(0); });
    return Bytes{c.param(0)};
  };
  f[3] = [state](const FunctionCall&) -> Answer {
    Bytes out;
    for (uint32_t counter : state->get().rotation) put32(out, counter);
    return out;
  };
  f[4] = [state](const FunctionCall&) -> Answer {
    Bytes out;
    for (uint32_t counter : state->get().wheelModes) put32(out, counter);
    return out;
  };
  return feature;
}

}  // namespace sim
