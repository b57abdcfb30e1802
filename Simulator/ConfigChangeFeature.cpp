#include "Simulator/ConfigChangeFeature.h"

namespace sim {

uint16_t CookieStore::cookie() const {
  std::lock_guard lock(mutex_);
  return cookie_;
}

void CookieStore::set(uint16_t cookie) {
  std::lock_guard lock(mutex_);
  cookie_ = cookie;
}

void CookieStore::forget() { set(0); }

std::vector<uint16_t> CookieStore::writes() const {
  std::lock_guard lock(mutex_);
  return writes_;
}

void CookieStore::written(uint16_t cookie) {
  std::lock_guard lock(mutex_);
  cookie_ = cookie;
  writes_.push_back(cookie);
}

VextorFeature configChangeFeature(std::shared_ptr<CookieStore> store) {
  VextorFeature feature{kFeatureConfigChange, 0, 0, {}};
  feature.functions[0] = [store](const FunctionCall&) -> Answer {
    const uint16_t cookie = store->cookie();
    return Bytes{static_cast<uint8_t>(cookie >> 8), static_cast<uint8_t>(cookie)};
  };
  feature.functions[1] = [store](const FunctionCall& c) -> Answer {
    store->written(static_cast<uint16_t>(c.param(0) << 8 | c.param(1)));
    return Bytes{};
  };
  return feature;
}

}  // namespace sim
