#pragma once
// Configuration change (0x0020): the 16-bit cookie that the library writes into a device
// when it configures it, read back to tell whether the device kept its settings. Cookie 0
// is the out-of-box state. Neither request is ever answered from the feature cache.
//
//   function 0  GetCookie            -> cookie high, cookie low (a shorter answer: zeros)
//   function 1  SetComplete(cookie)  cookie high, cookie low ->

#include <cstdint>

#include "CrossPlatform/vurov/Source/Feature.h"

namespace vurov {

class IIFeature0020ConfigChange {
 public:
  struct GetCookieResponse {
    uint16_t cookie = 0;
  };
  virtual ~IIFeature0020ConfigChange() = default;
};

class IFeature0020ConfigChange : public IIFeature0020ConfigChange {
 public:
  virtual future<GetCookieResponse> GetCookie() = 0;
  virtual future<void> SetComplete(uint16_t cookie) = 0;
};

class Feature0020ConfigChange : public Feature,
                                public FeatureCreator<Feature0020ConfigChange>,
                                public IFeature0020ConfigChange {
 public:
  static constexpr int kGetCookieFunction = 0;
  static constexpr int kSetCompleteFunction = 1;

  using Feature::Feature;

  future<GetCookieResponse> GetCookie() override;
  future<void> SetComplete(uint16_t cookie) override;
};

class IFeatureForceInclusion0020 {
 public:
  IFeatureForceInclusion0020();
};
static IFeatureForceInclusion0020 ForceInclusion0020;

}  // namespace vurov
