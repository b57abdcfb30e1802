#pragma once
// Pointer motion scaling (0x2205): one unsigned 16-bit value the device applies to motion.
//
//   function 0  GetPointerScalingValue -> value (2, big-endian)
//   function 1  SetPointerScalingValue(value): bits 8-15, bits 0-7 (marks the device configured first)

#include "CrossPlatform/vurov/Source/FeatureFrame.h"

namespace vurov {

class IFeature2205PointerMotionScaling {
 public:
  virtual ~IFeature2205PointerMotionScaling() = default;
  virtual bool GetPointerScalingValue(int* currentScalingValue) = 0;
  virtual bool SetPointerScalingValue(int scalingValue) = 0;
};

class Feature2205PointerMotionScaling : public Feature,
                                        public FeatureCreator<Feature2205PointerMotionScaling>,
                                        public IFeature2205PointerMotionScaling {
 public:
  static constexpr int kGetPointerScalingValue = 0;
  static constexpr int kSetPointerScalingValue = 1;

  using Feature::Feature;

  bool GetPointerScalingValue(int* currentScalingValue) override;
  bool SetPointerScalingValue(int scalingValue) override;
};

VUROV_FEATURE_FORCE_INCLUSION(2205)

}  // namespace vurov
