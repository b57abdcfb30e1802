#include "Simulator/FnInversionFeatures.h"

namespace sim {
namespace {

constexpr uint8_t kCurrentHost = 0xFF;

uint8_t flag(bool on) { return on ? 1 : 0; }

Bytes hostRecord(const FnInversionState& s, size_t host) {
  const FnInversionHost& h = s.hosts[host];
  return Bytes{static_cast<uint8_t>(host), flag(h.state), flag(h.defaultState), h.mask};
}

// The host a request names, or the slot count when there is no such host.
size_t hostOf(const FnInversionState& s, uint8_t named) { return named == kCurrentHost ? s.current : named; }

}  // namespace

VextorFeature fnInversionFeature(std::shared_ptr<Guarded<FnInversionState>> state) {
  VextorFeature feature{kFeatureFnInversion, 0, 0, {}};
  feature.functions[0] = [state](const FunctionCall&) -> Answer {
    const FnInversionState s = state->get();
    return Bytes{static_cast<uint8_t>(s.highNibble << 4 | flag(s.hosts[s.current].state))};
  };
  feature.functions[1] = [state](const FunctionCall& c) -> Answer {
    return state->change([&](FnInversionState& s) -> Answer {
      s.hosts[s.current].state = c.param(0) != 0;
      return Bytes{flag(s.hosts[s.current].state)};
    });
  };
  return feature;
}

VextorFeature fnInversionDefaultFeature(std::shared_ptr<Guarded<FnInversionState>> state) {
  VextorFeature feature{kFeatureFnInversionDefault, 0, 0, {}};
  feature.functions[0] = [state](const FunctionCall&) -> Answer {
    const FnInversionState s = state->get();
    return Bytes{flag(s.hosts[s.current].state), flag(s.hosts[s.current].defaultState)};
  };
  feature.functions[1] = [state](const FunctionCall& c) -> Answer {
    return state->change([&](FnInversionState& s) -> Answer {
      FnInversionHost& h = s.hosts[s.current];
      h.state = c.param(0) != 0;
      return Bytes{flag(h.state), flag(h.defaultState)};
    });
  };
  return feature;
}

VextorFeature fnInversionHostsFeature(std::shared_ptr<Guarded<FnInversionState>> state) {
  VextorFeature feature{kFeatureFnInversionHosts, 0, 0, {}};
  feature.functions[0] = [state](const FunctionCall& c) -> Answer {
    const FnInversionState s = state->get();
    const size_t host = hostOf(s, c.param(0));
    if (host >= s.hosts.size()) return vextor::Error::InvalidArgument;
    return hostRecord(s, host);
  };
  feature.functions[1] = [state](const FunctionCall& c) -> Answer {
    return state->change([&](FnInversionState& s) -> Answer {
      const size_t host = hostOf(s, c.param(0));
      if (host >= s.hosts.size()) return vextor::Error::InvalidArgument;
      s.hosts[host].state = c.param(1) != 0;
      return hostRecord(s, host);
    });
  };
  return feature;
}

std::optional<Bytes> pressFnLock(const VextorDevice& device, Guarded<FnInversionState>& state) {
  const Bytes record = state.change([](FnInversionState& s) {
    s.hosts[s.current].state = !s.hosts[s.current].state;
    return hostRecord(s, s.current);
  });
  const uint8_t index = device.indexOf(kFeatureFnInversionHosts);
  if (index == 0) return std::nullopt;
  return device.makeReport(index, 0x00, record);
}

}  // namespace sim
