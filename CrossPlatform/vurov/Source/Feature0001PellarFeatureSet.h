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

class IFeatureForceInclusion0001PellarFeatureSet {
 public:
  IFeatureForceInclusion0001PellarFeatureSet();
};
static IFeatureForceInclusion0001PellarFeatureSet ForceInclusion0001PellarFeatureSet;

}  // namespace vurov
