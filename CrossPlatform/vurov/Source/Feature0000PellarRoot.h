#pragma once
// Root feature (0x0000) of the Pellar++ protocol: the Vextor 2.0 root's operations (its ping
// carries the value first), registered for protocol 3 under the same interface.

#include "CrossPlatform/vurov/Source/Feature0000Root.h"

namespace vurov {

class Feature0000PellarRoot : public Feature0000Root, public vurov::FeatureCreator<Feature0000PellarRoot> {
 public:
  using Feature0000Root::Feature0000Root;
  using vurov::FeatureCreator<Feature0000PellarRoot>::create_feature;
};

class IFeatureForceInclusionFeature0000PellarRoot {
 public:
  IFeatureForceInclusionFeature0000PellarRoot();
};
static IFeatureForceInclusionFeature0000PellarRoot ForceInclusionFeature0000PellarRoot;

}  // namespace vurov
