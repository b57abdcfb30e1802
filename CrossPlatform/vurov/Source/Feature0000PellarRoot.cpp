#include "CrossPlatform/vurov/Source/Feature0000PellarRoot.h"

namespace vurov {
namespace {

bool inclusion = false;

// The Vextor 2.0 class's unit first: this one derives from it.
[[maybe_unused]] const bool registered = [] {
  IFeatureForceInclusionFeature0000Root{};
  if (!inclusion) inclusion = true;
  Feature::FeatureFactory::register_feature(typeid(IFeature0000Root), 0x0000,
                                            &vurov::FeatureCreator<Feature0000PellarRoot>::create_feature,
                                            FeatureProtocol::Pellpp);
  return true;
}();

}  // namespace

IFeatureForceInclusionFeature0000PellarRoot::IFeatureForceInclusionFeature0000PellarRoot() {
  if (!inclusion) inclusion = true;
}

}  // namespace vurov
