#pragma once
// Fn inversion per host (0x40A3): the F-lock state, its default and a capabilities mask of
// one host slot (0xFF: the host talking to the keyboard).
//
//   function 0  GetGlobalFnInversion(host) -> host, state, default state, capabilities mask
//   function 1  SetGlobalFnInversion(host, state)
// Every notification of the feature is an F-lock change: host, state, default, mask.

#include <vector>

#include "CrossPlatform/vurov/Source/FeatureFrame.h"
#include "CrossPlatform/vurov/Source/Publication.h"

namespace vurov {

class IIFeature40A3FnInversion {
 public:
  class Report {
   public:
    virtual ~Report() = default;
    virtual void onFLockChange(short hostIndex, bool state, bool defaultState, int capabilitiesMask) = 0;
  };

  virtual ~IIFeature40A3FnInversion() = default;
  // `hostIndex` is sent and, on success, replaced with the host the answer describes.
  virtual bool GetGlobalFnInversion(Byte& hostIndex, bool& state, bool& defaultState, int* capabilitiesMask) = 0;
  virtual bool SetGlobalFnInversion(Byte hostIndex, bool state) = 0;
};

class IFeature40A3FnInversion : public IIFeature40A3FnInversion,
                                public Producer<IIFeature40A3FnInversion::Report> {};

class Feature40A3FnInversion : public Feature,
                               public FeatureCreator<Feature40A3FnInversion>,
                               public IFeature40A3FnInversion {
 public:
  static constexpr int kGetGlobalFnInversion = 0;
  static constexpr int kSetGlobalFnInversion = 1;

  using Feature::Feature;

  bool GetGlobalFnInversion(Byte& hostIndex, bool& state, bool& defaultState, int* capabilitiesMask) override;
  bool SetGlobalFnInversion(Byte hostIndex, bool state) override;
  void onFeatureReport(int function, const std::vector<Byte>& payload) override;
};

VUROV_FEATURE_FORCE_INCLUSION(40A3)

}  // namespace vurov
