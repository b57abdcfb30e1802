#include "CrossPlatform/vurov/Source/Feature0001PellarFeatureSet.h"

namespace vurov {
namespace {

bool inclusion = false;

[[maybe_unused]] const bool registered = [] {
  inclusion = true;
  Feature::FeatureFactory::register_feature(typeid(IFeature0001FeatureSet), 0x0001,
                                            &vurov::FeatureCreator<Feature0001PellarFeatureSet>::create_feature,
                                            FeatureProtocol::Pellpp);
  return true;
}();

}  // namespace

IFeatureForceInclusion0001PellarFeatureSet::IFeatureForceInclusion0001PellarFeatureSet() {
  if (!inclusion) inclusion = true;
}

}  // namespace vurov
