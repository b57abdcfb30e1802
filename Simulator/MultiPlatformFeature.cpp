#include "Simulator/MultiPlatformFeature.h"

namespace sim {

namespace {
constexpr uint8_t kCurrentHost = 0xFF;
}

VextorFeature multiPlatformFeature(std::shared_ptr<Guarded<MultiPlatformState>> state) {
  VextorFeature feature{kFeatureMultiPlatform, 0, 0, {}};
  auto& f = feature.functions;
  f[0] = [state](const FunctionCall&) -> Answer {
    const MultiPlatformState s = state->get();
    const uint8_t currentPlatform = s.current < s.hosts.size() ? s.hosts[s.current].platform : 0;
    return Bytes{static_cast<uint8_t>(s.capabilityMask >> 8), static_cast<uint8_t>(s.capabilityMask), s.platforms,
                 static_cast<uint8_t>(s.descriptors.size()), static_cast<uint8_t>(s.hosts.size()), s.current,
                 currentPlatform};
  };
  f[1] = [state](const FunctionCall& c) -> Answer {
    const MultiPlatformState s = state->get();
    const size_t index = c.param(0);
    if (index >= s.descriptors.size()) return vextor::Error::InvalidArgument;
    Bytes descriptor(s.descriptors[index].begin(), s.descriptors[index].end());
    descriptor[0] = static_cast<uint8_t>(index);
    return descriptor;
  };
  f[2] = [state](const FunctionCall& c) -> Answer {
    const MultiPlatformState s = state->get();
    const size_t host = c.param(0) == kCurrentHost ? s.current : c.param(0);
    if (host >= s.hosts.size()) return vextor::Error::InvalidArgument;
    const PlatformHost& h = s.hosts[host];
    return Bytes{static_cast<uint8_t>(host), h.status, h.platform, h.source, 0, 0};
  };
  f[3] = [state](const FunctionCall& c) -> Answer {
    return state->change([&](MultiPlatformState& s) -> Answer {
      const size_t host = c.param(0) == kCurrentHost ? s.current : c.param(0);
      if (host >= s.hosts.size()) return vextor::Error::InvalidArgument;
      s.hosts[host].platform = c.param(1);
      return Bytes{};
    });
  };
  return feature;
}

}  // namespace sim
