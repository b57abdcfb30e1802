#include "Simulator/AdjustableDpiFeature.h"

namespace sim {
namespace {

void put16(Bytes& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

}  // namespace

VextorFeature adjustableDpiFeature(std::shared_ptr<Guarded<DpiState>> state, uint8_t version) {
  VextorFeature feature{kFeatureAdjustableDpi, 0, version, {}};
  feature.functions[0] = [state](const FunctionCall&) -> Answer {
    return Bytes{static_cast<uint8_t>(state->get().sensors.size())};
  };
  feature.functions[1] = [state](const FunctionCall& c) -> Answer {
    const DpiState s = state->get();
    if (c.param(0) >= s.sensors.size()) return vextor::Error::InvalidArgument;
    Bytes out{c.param(0)};
    for (uint16_t entry : s.sensors[c.param(0)].entries) put16(out, entry);
    put16(out, 0);
    return out;
  };
  feature.functions[2] = [state](const FunctionCall& c) -> Answer {
    const DpiState s = state->get();
    if (c.param(0) >= s.sensors.size()) return vextor::Error::InvalidArgument;
    Bytes out{c.param(0)};
    put16(out, s.sensors[c.param(0)].current);
    put16(out, s.sensors[c.param(0)].defaultDpi);
    return out;
  };
  feature.functions[3] = [state](const FunctionCall& c) -> Answer {
    return state->change([&](DpiState& s) -> Answer {
      if (c.param(0) >= s.sensors.size()) return vextor::Error::InvalidArgument;
      const uint16_t dpi = static_cast<uint16_t>(c.param(1) << 8 | c.param(2));
      s.sensors[c.param(0)].current = dpi;
      s.writes.push_back(Bytes{c.param(0), c.param(1), c.param(2), c.param(3)});
      Bytes out{c.param(0)};
      put16(out, dpi);
      return out;
    });
  };
  return feature;
}

}  // namespace sim
