#include "Simulator/FriendlyNameFeature.h"

#include <algorithm>

namespace sim {
namespace {

constexpr size_t kChunk = 15;

Answer chunkOf(const std::string& text, uint8_t index, uint8_t maxLength) {
  if (index >= maxLength) return vextor::Error::OutOfRange;
  Bytes reply(1 + kChunk, 0);
  reply[0] = index;
  for (size_t i = 0; i < kChunk && index + i < text.size(); ++i) reply[1 + i] = static_cast<uint8_t>(text[index + i]);
  return reply;
}

}  // namespace

VextorFeature friendlyNameFeature(std::shared_ptr<Guarded<FriendlyName>> state) {
  VextorFeature feature{kFeatureDeviceFriendlyName, 0, 0, {}};
  feature.functions[0] = [state](const FunctionCall&) -> Answer {
    const FriendlyName n = state->get();
    return Bytes{static_cast<uint8_t>(n.name.size()), n.maxLength, static_cast<uint8_t>(n.defaultName.size())};
  };
  feature.functions[1] = [state](const FunctionCall& c) -> Answer {
    const FriendlyName n = state->get();
    return chunkOf(n.name, c.param(0), n.maxLength);
  };
  feature.functions[2] = [state](const FunctionCall& c) -> Answer {
    const FriendlyName n = state->get();
    return chunkOf(n.defaultName, c.param(0), n.maxLength);
  };
  feature.functions[3] = [state](const FunctionCall& c) -> Answer {
    return state->change([&](FriendlyName& n) -> Answer {
      const uint8_t index = c.param(0);
      if (index >= n.maxLength) return vextor::Error::OutOfRange;
      n.writes.push_back(index);
      if (n.name.size() < index + kChunk) n.name.resize(index + kChunk, '\0');
      for (size_t i = 0; i < kChunk; ++i) n.name[index + i] = static_cast<char>(c.param(1 + i));
      n.name.erase(n.name.find_last_not_of('\0') + 1);
      if (n.name.size() > n.maxLength) n.name.resize(n.maxLength);
      return Bytes{index};
    });
  };
  feature.functions[4] = [state](const FunctionCall&) -> Answer {
    state->change([](FriendlyName& n) {
      n.name = n.defaultName;
      ++n.resets;
    });
    return Bytes{};
  };
  return feature;
}

}  // namespace sim
