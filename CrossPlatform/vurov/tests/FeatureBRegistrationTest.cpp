// The wheel, thumbwheel, dial and gesture feature classes are linked out of their static
// library by their headers' link hooks alone, and registered under their ids and object
// interfaces, so that the factory creates them for a device's feature table and a typed
// lookup finds them. A second registration of an id changes nothing.

#include <gtest/gtest.h>

#include <typeindex>

#include "CrossPlatform/vurov/tests/FeatureRegistrationCheck.h"
#include "CrossPlatform/vurov/Source/Feature2121HiResWheel.h"
#include "CrossPlatform/vurov/Source/Feature2130RatchetWheel.h"
#include "CrossPlatform/vurov/Source/Feature2150Thumbwheel.h"
#include "CrossPlatform/vurov/Source/Feature4600Vantor.h"
#include "CrossPlatform/vurov/Source/Feature6501Gestures.h"

namespace vurov {
namespace {

using testing::expectRegistered;

TEST(FeatureBRegistration, EachClassUnderItsIdAndObjectInterface) {
  expectRegistered<IFeature2121HiResWheel, Feature2121HiResWheel>(0x2121);
  expectRegistered<IFeature2130RatchetWheel, Feature2130RatchetWheel>(0x2130);
  expectRegistered<IFeature2150Thumbwheel, Feature2150Thumbwheel>(0x2150);
  expectRegistered<IFeature4600Vantor, Feature4600Vantor>(0x4600);
  expectRegistered<IFeature6501Gestures, Feature6501Gestures>(0x6501);
}

class Impostor : public Feature, public FeatureCreator<Impostor> {
 public:
  using Feature::Feature;
};

TEST(FeatureBRegistration, TheFirstRegistrationOfAnIdWins) {
  bool inclusion = false;
  FeatureRegistration again(typeid(Impostor), 0x2121, &FeatureCreator<Impostor>::create_feature, inclusion);
  EXPECT_TRUE(inclusion);
  auto made = Feature::create_feature(0x2121, 2, std::shared_ptr<IDevice>{}, FeatureProtocol::Vxr20);
  EXPECT_TRUE(std::dynamic_pointer_cast<Feature2121HiResWheel>(made));
  EXPECT_FALSE(std::dynamic_pointer_cast<Impostor>(made));
  EXPECT_EQ(Feature::id_from_type(FeatureProtocol::Vxr20, std::type_index(typeid(IFeature2121HiResWheel))), 0x2121);
  // Under another protocol the same id is a registration of its own.
  FeatureRegistration other(typeid(Impostor), 0x2121, &FeatureCreator<Impostor>::create_feature, inclusion,
                            FeatureProtocol::Vxr10);
  EXPECT_TRUE(std::dynamic_pointer_cast<Impostor>(
      Feature::create_feature(0x2121, 2, std::shared_ptr<IDevice>{}, FeatureProtocol::Vxr10)));
}

}  // namespace
}  // namespace vurov
