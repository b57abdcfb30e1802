/*
 * Serves the dial's three functions from one shared DialState, which each handler keeps alive
 * through its own pointer.
 */
#include "Simulator/DialFeature.h"

namespace sim {

VextorFeature dialFeature(std::shared_ptr<Guarded<DialState>> state) {
  VextorFeature feature{kFeatureDial, 0, 0, {}};
  auto& f = feature.functions;
  f[0] = [state](const FunctionCall&) -> Answer {
    const auto info = state->get().info;
    return Bytes(info.begin(), info.end());
  };
  f[1] = [state](const FunctionCall&) -> Answer {
    const auto mode = state->get().mode;
    return Bytes(mode.begin(), mode.end());
  };
  f[2] = [state](const FunctionCall& c) -> Answer {
    return state->change([&](DialState& s) -> Answer {
      // The five bytes are stored as they come, and functions 1 and 2 both answer with what was
      // stored.
      for (size_t i = 0; i < s.mode.size(); ++i) s.mode[i] = c.param(i);
      ++s.modeWrites;
      return Bytes(s.mode.begin(), s.mode.end());
    });
  };
  return feature;
}

}  // namespace sim
