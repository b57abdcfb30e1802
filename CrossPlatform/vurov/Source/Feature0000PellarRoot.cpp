#include "CrossPlatform/vurov/Source/Feature0000PellarRoot.h"

namespace vurov {
namespace {

bool inclusion = false;

[[maybe_unused]] const bool registered = [] {
  inclusion = true;
  Feature::FeatureFactory::register_feature(typeid(IFeature0000Root), 0x0000,
                                            &vurov::FeatureCreator<Feature0000PellarRoot>::create_feature,
                                            FeatureProtocol::Pellpp);
  return true;
}();

}  // namespace

IFeatureForceInclusion0000PellarRoot::IFeatureForceInclusion0000PellarRoot() {
  if (!inclusion) inclusion = true;
}

}  // namespace vurov
