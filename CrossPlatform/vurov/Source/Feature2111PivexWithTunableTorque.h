#pragma once
// Pivex with tunable torque (0x2111): the self-switching wheel whose ratchet torque is set too.
//
//   function 0  GetCapabilities -> bit 0 tunable torque, default threshold, default torque, byte 3
//   function 1  GetRatchetControlMode -> wheel mode, threshold, torque
//   function 2  SetRatchetControlMode(mode, threshold, torque) -> the mode now in force
// Notifications and other programs' answers are ignored.

#include "CrossPlatform/vurov/Source/Feature211XPivexBase.h"
#include "CrossPlatform/vurov/Source/FeatureFrame.h"

namespace vurov {

class IFeature2111PivexWithTunableTorque : public IFeature211XPivexBase {};

class Feature2111PivexWithTunableTorque : public PivexFeature<Feature2111PivexWithTunableTorque, IFeature2111PivexWithTunableTorque> {
 public:
  static constexpr PivexRatchetMode kLayout{0, 1, 2, 3};

  using PivexFeature::PivexFeature;
};

VUROV_FEATURE_FORCE_INCLUSION(2111)

}  // namespace vurov
