#pragma once
// Configuration change (0x0020): the 16-bit cookie that the library writes into a device
// when it configures it, read back to tell whether the device kept its settings. Cookie 0
// is the out-of-box state. Neither request is ever answered from the feature cache.
//
//   function 0  GetCookie            -> cookie high, cookie low (asynchronous form: a
//                                       shorter answer reads as zeros)
//   function 1  SetComplete(cookie)  cookie high, cookie low ->
//
// Another program's SetComplete answer (function 1 under its software id) becomes
// ConfigReport::onCookieSet with that program's software id and its cookie.

#include <cstdint>

#include "CrossPlatform/vurov/Source/FeatureFrame.h"
#include "CrossPlatform/vurov/Source/Publication.h"

namespace vurov {

class IIFeature0020ConfigChange {
 public:
  struct GetCookieResponse {
    uint16_t cookie = 0;
  };
  class ConfigReport {
   public:
    virtual ~ConfigReport() = default;
    virtual void onCookieSet(unsigned int /*swid*/, unsigned short /*cookie*/) {}
  };

  virtual ~IIFeature0020ConfigChange() = default;
  virtual future<GetCookieResponse> GetCookie() = 0;
  virtual future<void> SetComplete(uint16_t cookie) = 0;
  // The blocking forms: false with the failure in the calling thread's error status.
  virtual bool GetConfigurationCookie(unsigned short* cookie) = 0;
  virtual bool SetConfigurationComplete(unsigned short cookie) = 0;
};

class IFeature0020ConfigChange : public IIFeature0020ConfigChange,
                                 public Producer<IIFeature0020ConfigChange::ConfigReport> {};

class Feature0020ConfigChange : public Feature,
                                public FeatureCreator<Feature0020ConfigChange>,
                                public IFeature0020ConfigChange {
 public:
  static constexpr int kGetCookieFunction = 0;
  static constexpr int kSetCompleteFunction = 1;

  using Feature::Feature;

  future<GetCookieResponse> GetCookie() override;
  future<void> SetComplete(uint16_t cookie) override;
  bool GetConfigurationCookie(unsigned short* cookie) override;
  bool SetConfigurationComplete(unsigned short cookie) override;

  void onUnexpectedResponse(unsigned function, unsigned swid, const std::vector<Byte>& payload) override;
};

VUROV_FEATURE_FORCE_INCLUSION(0020)

}  // namespace vurov
