#include "CrossPlatform/vurov/Source/Feature0001PellarFeatureSet.h"

namespace vurov {
namespace {

bool inclusion = false;

// The Vextor 2.0 class's unit first: this one derives from it.
[[maybe_unused]] const bool registered = [] {
  IFeatureForceInclusionFeature0001FeatureSet{};
  if (!inclusion) inclusion = true;
  Feature::FeatureFactory::register_feature(typeid(IFeature0001FeatureSet), 0x0001,
                                            &vurov::FeatureCreator<Feature0001PellarFeatureSet>::create_feature,
                                            FeatureProtocol::Pellpp);
  return true;
}();

}  // namespace

IFeatureForceInclusionFeature0001PellarFeatureSet::IFeatureForceInclusionFeature0001PellarFeatureSet() {
  if (!inclusion) inclusion = true;
}

}  // namespace vurov
