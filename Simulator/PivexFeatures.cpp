#include "Simulator/PivexFeatures.h"

namespace sim {
namespace {

Bytes modeOf(const PivexState& s, bool withTorque) {
  Bytes out{s.wheelMode, s.autoDisengage};
  if (withTorque) out.push_back(s.tunableTorque);
  return out;
}

Answer write(Guarded<PivexState>& state, const FunctionCall& c, bool withTorque) {
  return state.change([&](PivexState& s) -> Answer {
    if (c.param(0) > 2) return vextor::Error::InvalidArgument;
    if (c.param(0) != 0) s.wheelMode = c.param(0);
    if (c.param(1) != 0) s.autoDisengage = c.param(1);
    if (withTorque) s.tunableTorque = c.param(2);
    return modeOf(s, withTorque);
  });
}

}  // namespace

VextorFeature pivexFeature(std::shared_ptr<Guarded<PivexState>> state) {
  VextorFeature feature{kFeaturePivex, 0, 0, {}};
  feature.functions[0] = [state](const FunctionCall&) -> Answer { return modeOf(state->get(), false); };
  feature.functions[1] = [state](const FunctionCall& c) -> Answer { return write(*state, c, false); };
  return feature;
}

VextorFeature pivexTunableTorqueFeature(std::shared_ptr<Guarded<PivexState>> state) {
  VextorFeature feature{kFeaturePivexTunableTorque, 0, 0, {}};
  feature.functions[0] = [state](const FunctionCall&) -> Answer {
    const auto caps = state->get().capabilities;
    return Bytes(caps.begin(), caps.end());
  };
  feature.functions[1] = [state](const FunctionCall&) -> Answer { return modeOf(state->get(), true); };
  feature.functions[2] = [state](const FunctionCall& c) -> Answer { return write(*state, c, true); };
  return feature;
}

}  // namespace sim
