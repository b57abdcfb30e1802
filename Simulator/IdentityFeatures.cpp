#include "Simulator/IdentityFeatures.h"

namespace sim {

namespace {
constexpr size_t kMostBytes = 16;
}

VextorFeature deviceNameTypeFeature(std::string name, uint8_t type) {
  VextorFeature feature{kFeatureDeviceNameType, 0, 0, {}};
  feature.functions[0] = [name](const FunctionCall&) -> Answer { return Bytes{static_cast<uint8_t>(name.size())}; };
  feature.functions[1] = [name](const FunctionCall& c) -> Answer {
    const size_t offset = c.param(0);
    if (offset >= name.size()) return vextor::Error::OutOfRange;
    const size_t n = std::min(kMostBytes, name.size() - offset);
    return Bytes(name.begin() + static_cast<long>(offset), name.begin() + static_cast<long>(offset + n));
  };
  feature.functions[2] = [type](const FunctionCall&) -> Answer { return Bytes{type}; };
  return feature;
}

VextorFeature cryptoIdentifierFeature(std::shared_ptr<CryptoIdentifierState> state) {
  VextorFeature feature{kFeatureCryptoIdentifier, 0, 0, {}};
  for (uint8_t half = 0; half < 2; ++half) {
    feature.functions[half] = [state, half](const FunctionCall&) -> Answer {
      const CryptoIdentifier id = state->identifier.get();
      return Bytes(id.begin() + half * 16, id.begin() + half * 16 + 16);
    };
  }
  feature.functions[2] = [state](const FunctionCall&) -> Answer {
    state->identifier.change([](CryptoIdentifier& id) {
      for (auto& b : id) ++b;
    });
    state->regenerations.change([](int& n) { ++n; });
    return Bytes{};
  };
  return feature;
}

}  // namespace sim
