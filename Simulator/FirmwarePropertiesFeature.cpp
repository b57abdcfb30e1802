#include "Simulator/FirmwarePropertiesFeature.h"

#include <cstring>

namespace sim {
namespace {

constexpr uint8_t kEnd = 0xFF;

void putLe32(Bytes& bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t le32(const FunctionCall& c, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(c.param(at + i)) << (8 * i);
  return value;
}

bool isFloat(const FirmwareProperty& p) { return ((p.descriptor >> 4) & 0x07) == 1; }

uint32_t clamped(const FirmwareProperty& p, uint32_t value) {
  if (!p.range) return value;
  if (isFloat(p)) {
    float v, lo, hi;
    std::memcpy(&v, &value, 4);
    std::memcpy(&lo, &p.range->first, 4);
    std::memcpy(&hi, &p.range->second, 4);
    return floatBits(v < lo ? lo : v > hi ? hi : v);
  }
  const auto v = static_cast<int32_t>(value);
  const auto lo = static_cast<int32_t>(p.range->first), hi = static_cast<int32_t>(p.range->second);
  return static_cast<uint32_t>(v < lo ? lo : v > hi ? hi : v);
}

// Runs `f` on the property the call addresses and answers its reply, index first.
template <class F>
FunctionHandler onProperty(std::shared_ptr<Guarded<FirmwareProperties>> state, F f) {
  return [state, f](const FunctionCall& c) -> Answer {
    return state->change([&](FirmwareProperties& s) -> Answer {
      const uint8_t index = c.param(0);
      if (index >= s.properties.size()) return vextor::Error::OutOfRange;
      Bytes reply{static_cast<uint8_t>(s.echoWrongIndex ? index + 1 : index)};
      f(s.properties[index], c, reply);
      return reply;
    });
  };
}

}  // namespace

uint32_t floatBits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  return bits;
}

VextorFeature firmwarePropertiesFeature(std::shared_ptr<Guarded<FirmwareProperties>> state) {
  VextorFeature feature{kFeatureFirmwareProperties, 0, 0, {}};
  feature.functions[0] = [state](const FunctionCall&) -> Answer {
    return Bytes{static_cast<uint8_t>(state->get().properties.size())};
  };
  feature.functions[1] = onProperty(state, [](FirmwareProperty& p, const FunctionCall&, Bytes& reply) {
    reply.push_back(p.descriptor);
    reply.push_back(static_cast<uint8_t>((p.range ? 1 : 0) | (p.readOnly ? 2 : 0)));
    putLe32(reply, p.value);
    if (p.range) {
      putLe32(reply, p.range->first);
      putLe32(reply, p.range->second);
    }
  });
  feature.functions[2] = onProperty(state, [](FirmwareProperty& p, const FunctionCall&, Bytes& reply) {
    Bytes name(15, 0);
    std::memcpy(name.data(), p.name.data(), std::min<size_t>(p.name.size(), 15));
    reply.insert(reply.end(), name.begin(), name.end());
  });
  feature.functions[3] = onProperty(state, [](FirmwareProperty& p, const FunctionCall&, Bytes& reply) {
    reply.push_back(4);
    putLe32(reply, p.value);
  });
  feature.functions[4] = onProperty(state, [](FirmwareProperty& p, const FunctionCall& c, Bytes& reply) {
    if (!p.readOnly) p.value = clamped(p, le32(c, 2));
    reply.push_back(4);
    putLe32(reply, p.value);
  });
  feature.functions[5] = onProperty(state, [](FirmwareProperty& p, const FunctionCall&, Bytes&) { p.subscribed = true; });
  feature.functions[6] = onProperty(state, [](FirmwareProperty& p, const FunctionCall&, Bytes&) { p.subscribed = false; });
  return feature;
}

Bytes firmwarePropertiesEvent(const FirmwareProperties& state, const std::vector<uint8_t>& indexes) {
  Bytes payload;
  for (uint8_t index : indexes) {
    payload.push_back(index);
    payload.push_back(4);
    putLe32(payload, index < state.properties.size() ? state.properties[index].value : 0);
  }
  payload.push_back(kEnd);
  return payload;
}

}  // namespace sim
