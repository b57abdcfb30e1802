#pragma once
// Feature set (0x0001) of the Pellar++ protocol: the Vextor 2.0 feature set's operations (its
// count includes the root, its GetFeatureId answers batches), registered for protocol 3.

#include "CrossPlatform/vurov/Source/Feature0001FeatureSet.h"

namespace vurov {

class Feature0001PellarFeatureSet : public Feature0001FeatureSet,
                                    public vurov::FeatureCreator<Feature0001PellarFeatureSet> {
 public:
  using Feature0001FeatureSet::Feature0001FeatureSet;
  using vurov::FeatureCreator<Feature0001PellarFeatureSet>::create_feature;
};

class IFeatureForceInclusionFeature0001PellarFeatureSet {
 public:
  IFeatureForceInclusionFeature0001PellarFeatureSet();
};
static IFeatureForceInclusionFeature0001PellarFeatureSet ForceInclusionFeature0001PellarFeatureSet;

}  // namespace vurov
