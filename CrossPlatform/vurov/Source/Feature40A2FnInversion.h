#pragma once
// Fn inversion with default (0x40A2): the F-lock state and its default.
//
//   function 0  GetGlobalFnInversion (parameter 0x00) -> state, default state
//   function 1  SetGlobalFnInversion(state) (marks the device configured first)
// Another program's write (function 1) is published as a setting change.

#include <vector>

#include "CrossPlatform/vurov/Source/FeatureFrame.h"
#include "CrossPlatform/vurov/Source/Publication.h"

namespace vurov {

class IIFeature40A2FnInversion {
 public:
  class SettingChange {
   public:
    virtual ~SettingChange() = default;
    virtual void onSettingChange(unsigned /*swid*/, bool /*state*/) {}
  };

  virtual ~IIFeature40A2FnInversion() = default;
  virtual bool GetGlobalFnInversion(bool& state, bool& defaultState) = 0;
  virtual bool SetGlobalFnInversion(bool state) = 0;
};

class IFeature40A2FnInversion : public IIFeature40A2FnInversion,
                                public Producer<IIFeature40A2FnInversion::SettingChange> {};

class Feature40A2FnInversion : public Feature,
                               public FeatureCreator<Feature40A2FnInversion>,
                               public IFeature40A2FnInversion {
 public:
  static constexpr int kGetGlobalFnInversion = 0;
  static constexpr int kSetGlobalFnInversion = 1;

  using Feature::Feature;

  bool GetGlobalFnInversion(bool& state, bool& defaultState) override;
  bool SetGlobalFnInversion(bool state) override;
  void onUnexpectedResponse(unsigned function, unsigned swid, const std::vector<Byte>& payload) override;
};

VUROV_FEATURE_FORCE_INCLUSION(40A2)

}  // namespace vurov
