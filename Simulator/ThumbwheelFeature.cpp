/*
 * Builds the thumbwheel feature from three handlers that share one guarded state, so a mode
 * written through function 2 is what function 1 then reports.
 */
#include "Simulator/ThumbwheelFeature.h"

namespace sim {

VextorFeature thumbwheelFeature(std::shared_ptr<Guarded<ThumbwheelState>> state) {
  VextorFeature feature{kFeatureThumbwheel, 0, 0, {}};
  auto& f = feature.functions;
  f[0] = [state](const FunctionCall&) -> Answer {
    const ThumbwheelState s = state->get();
    // The 16-bit values go high byte first: the default diverted resolution 120 leaves as 0x00
    // 0x78.
    return Bytes{static_cast<uint8_t>(s.nativeRes >> 8), static_cast<uint8_t>(s.nativeRes),
                 static_cast<uint8_t>(s.divertedRes >> 8), static_cast<uint8_t>(s.divertedRes), s.direction,
                 s.infoFlags, static_cast<uint8_t>(s.timeUnitInUs >> 8), static_cast<uint8_t>(s.timeUnitInUs)};
  };
  f[1] = [state](const FunctionCall&) -> Answer {
    const ThumbwheelState s = state->get();
    return Bytes{s.reportingMode, s.statusFlags};
  };
  f[2] = [state](const FunctionCall& c) -> Answer {
    return state->change([&](ThumbwheelState& s) -> Answer {
      s.reportingMode = c.param(0);
      // Takes bit 0 from the request and keeps the other flags: 0x06 with p1 = 0xFF becomes 0x07.
      s.statusFlags = static_cast<uint8_t>((s.statusFlags & ~1u) | (c.param(1) & 1u));
      return Bytes{};
    });
  };
  return feature;
}

}  // namespace sim
