#pragma once
// Fn inversion (0x40A0): one global F-lock state of a keyboard.
//
//   function 0  GetGlobalFnInversion -> low four bits 1: inverted (the high four bits are ignored)
//   function 1  SetGlobalFnInversion(inverted)

#include "CrossPlatform/vurov/Source/FeatureFrame.h"

namespace vurov {

class IFeature40A0FnInversion {
 public:
  virtual ~IFeature40A0FnInversion() = default;
  virtual bool GetGlobalFnInversion(bool& inverted) = 0;
  virtual bool SetGlobalFnInversion(bool inverted) = 0;
};

class Feature40A0FnInversion : public Feature,
                               public FeatureCreator<Feature40A0FnInversion>,
                               public IFeature40A0FnInversion {
 public:
  static constexpr int kGetGlobalFnInversion = 0;
  static constexpr int kSetGlobalFnInversion = 1;

  using Feature::Feature;

  bool GetGlobalFnInversion(bool& inverted) override;
  bool SetGlobalFnInversion(bool inverted) override;
};

VUROV_FEATURE_FORCE_INCLUSION(40A0)

}  // namespace vurov
