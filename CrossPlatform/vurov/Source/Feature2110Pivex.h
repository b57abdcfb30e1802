#pragma once
// Pivex (0x2110): the wheel that switches by itself between ratchet and free spin.
//
//   GetCapabilities        none: false, nothing sent, status untouched
//   function 0  GetRatchetControlMode -> wheel mode, threshold
//   function 1  SetRatchetControlMode(mode, threshold) -> the mode now in force
// Notifications and other programs' answers are ignored.

#include "CrossPlatform/vurov/Source/Feature211XPivexBase.h"
#include "CrossPlatform/vurov/Source/FeatureFrame.h"

namespace vurov {

class IFeature2110Pivex : public IFeature211XPivexBase {};

class Feature2110Pivex : public PivexFeature<Feature2110Pivex, IFeature2110Pivex> {
 public:
  static constexpr PivexRatchetMode kLayout{-1, 0, 1, 2};

  using PivexFeature::PivexFeature;
};

VUROV_FEATURE_FORCE_INCLUSION(2110)

}  // namespace vurov
