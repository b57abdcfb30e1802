#include "Simulator/HostFeatures.h"

#include <algorithm>

namespace sim {

namespace {

constexpr size_t kChunk = 14;

uint8_t hi(uint16_t v) { return static_cast<uint8_t>(v >> 8); }
uint8_t lo(uint16_t v) { return static_cast<uint8_t>(v); }

// Runs `f` on the slot a request's first parameter names, or answers InvalidArgument.
template <class F>
Answer onSlot(Guarded<HostSlots>& hosts, const FunctionCall& c, F f) {
  return hosts.change([&](HostSlots& all) -> Answer {
    const size_t host = c.param(0);
    if (host >= all.slots.size()) return vextor::Error::InvalidArgument;
    return f(all, all.slots[host], static_cast<uint8_t>(host));
  });
}

}  // namespace

VextorFeature changeHostFeature(std::shared_ptr<Guarded<HostSlots>> hosts, std::function<void(uint8_t)> switched) {
  VextorFeature feature{kFeatureChangeHost, 0, 0, {}};
  auto& f = feature.functions;
  f[0] = [hosts](const FunctionCall&) -> Answer {
    const HostSlots h = hosts->get();
    return Bytes{static_cast<uint8_t>(h.slots.size()), h.current, h.flags};
  };
  f[1] = [hosts, switched](const FunctionCall& c) {
    const Answer answer = onSlot(*hosts, c, [](HostSlots& all, HostSlot&, uint8_t host) -> Answer {
      all.current = host;
      all.switches.push_back(host);
      return Bytes{};
    });
    if (switched && std::holds_alternative<Bytes>(answer)) switched(c.param(0));
    return answer;
  };
  f[2] = [hosts](const FunctionCall&) -> Answer {
    Bytes cookies;
    for (const auto& s : hosts->get().slots) cookies.push_back(s.cookie);
    return cookies;
  };
  f[3] = [hosts](const FunctionCall& c) {
    return onSlot(*hosts, c, [&](HostSlots&, HostSlot& s, uint8_t host) -> Answer {
      s.cookie = c.param(1);
      return Bytes{host, s.cookie};
    });
  };
  return feature;
}

VextorFeature hostsInfosFeature(std::shared_ptr<Guarded<HostSlots>> hosts) {
  VextorFeature feature{kFeatureHostsInfos, 0, 0, {}};
  auto& f = feature.functions;
  f[0] = [hosts](const FunctionCall&) -> Answer {
    const HostSlots h = hosts->get();
    return Bytes{hi(h.capabilityMask), lo(h.capabilityMask), static_cast<uint8_t>(h.slots.size()), h.current};
  };
  f[1] = [hosts](const FunctionCall& c) {
    return onSlot(*hosts, c, [](HostSlots&, HostSlot& s, uint8_t host) -> Answer {
      return Bytes{host, s.status, s.busType, s.pages, static_cast<uint8_t>(s.name.size()), s.maxNameLength};
    });
  };
  f[2] = [hosts](const FunctionCall& c) {
    return onSlot(*hosts, c, [&](HostSlots&, HostSlot& s, uint8_t host) -> Answer {
      Bytes page{host, c.param(1)};
      for (size_t i = 0; i < kChunk; ++i) page.push_back(static_cast<uint8_t>(s.busType + c.param(1) + i));
      return page;
    });
  };
  f[3] = [hosts](const FunctionCall& c) {
    return onSlot(*hosts, c, [&](HostSlots&, HostSlot& s, uint8_t host) -> Answer {
      const size_t offset = c.param(1);
      Bytes chunk{host, c.param(1)};
      for (size_t i = offset; i < s.name.size() && i < offset + kChunk; ++i) chunk.push_back(static_cast<uint8_t>(s.name[i]));
      return chunk;
    });
  };
  f[4] = [hosts](const FunctionCall& c) {
    return onSlot(*hosts, c, [&](HostSlots&, HostSlot& s, uint8_t) -> Answer {
      const size_t offset = c.param(1);
      if (offset >= s.maxNameLength) return vextor::Error::OutOfRange;
      const size_t end = std::min<size_t>(offset + kChunk, s.maxNameLength);
      if (s.name.size() < end) s.name.resize(end, '\0');
      for (size_t i = offset; i < end; ++i) s.name[i] = static_cast<char>(c.param(2 + i - offset));
      while (!s.name.empty() && s.name.back() == '\0') s.name.pop_back();
      return Bytes{};
    });
  };
  f[5] = [hosts](const FunctionCall& c) -> Answer {
    return hosts->change([&](HostSlots& all) -> Answer {
      const size_t from = c.param(0), to = c.param(1);
      if (from >= all.slots.size() || to >= all.slots.size()) return vextor::Error::InvalidArgument;
      std::swap(all.slots[from], all.slots[to]);
      return Bytes{};
    });
  };
  f[6] = [hosts](const FunctionCall& c) {
    return onSlot(*hosts, c, [](HostSlots&, HostSlot& s, uint8_t) -> Answer {
      s = HostSlot{};
      return Bytes{};
    });
  };
  f[7] = [hosts](const FunctionCall& c) {
    return onSlot(*hosts, c, [](HostSlots&, HostSlot& s, uint8_t host) -> Answer {
      return Bytes{host, s.osType, s.osMajor, hi(s.osMinor), lo(s.osMinor), hi(s.osPatch), lo(s.osPatch)};
    });
  };
  f[8] = [hosts](const FunctionCall& c) {
    return onSlot(*hosts, c, [&](HostSlots&, HostSlot& s, uint8_t) -> Answer {
      s.osType = c.param(1);
      s.osMajor = c.param(2);
      s.osMinor = static_cast<uint16_t>(c.param(3) << 8 | c.param(4));
      s.osPatch = static_cast<uint16_t>(c.param(5) << 8 | c.param(6));
      return Bytes{};
    });
  };
  return feature;
}

}  // namespace sim
