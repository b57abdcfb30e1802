// The Pellar++ root and feature set in a program that links the device library as a
// static library and names neither class: the device object brings both registrations.

#include <gtest/gtest.h>

#include <string>
#include <typeindex>

#include "CrossPlatform/vurov/Source/Device.h"
#include "CrossPlatform/vurov/Source/Feature0000Root.h"
#include "CrossPlatform/vurov/Source/Feature0001FeatureSet.h"
#include "CrossPlatform/vurov/Source/Feature0003FirmwareInfo.h"
#include "CrossPlatform/vurov/Source/VurovException.h"

namespace vurov {
namespace {

// The program uses the device object, as every program of the suite does.
auto* volatile deviceObject = &Device::CreateDevice;

std::string typeName(const Feature& feature) { return typeid(feature).name(); }

TEST(PellarRegistration, RootAndFeatureSetUnderProtocolThree) {
  struct Case {
    int id;
    std::type_index objectInterface;
    std::string pellarClass;
    std::type_index vextorClass;
  } cases[] = {
      {0x0000, typeid(IFeature0000Root), "Feature0000PellarRoot", typeid(Feature0000Root)},
      {0x0001, typeid(IFeature0001FeatureSet), "Feature0001PellarFeatureSet", typeid(Feature0001FeatureSet)},
  };
  ASSERT_NE(deviceObject, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(Feature::id_from_type(FeatureProtocol::Pellpp, c.objectInterface), c.id);
    auto pellar = Feature::create_feature(c.id, 1, std::shared_ptr<IDevice>{}, FeatureProtocol::Pellpp);
    ASSERT_TRUE(pellar);
    EXPECT_NE(typeName(*pellar).find(c.pellarClass), std::string::npos) << typeName(*pellar);
    EXPECT_EQ(pellar->feature_protocol(), FeatureProtocol::Pellpp);
    EXPECT_EQ(pellar->id(), c.id);
    // A Pellar++ class is its Vextor 2.0 class under a second registration.
    if (c.id == 0) {
      EXPECT_TRUE(std::dynamic_pointer_cast<Feature0000Root>(pellar));
    } else {
      EXPECT_TRUE(std::dynamic_pointer_cast<Feature0001FeatureSet>(pellar));
    }
    auto vextor = Feature::create_feature(c.id, 1, std::shared_ptr<IDevice>{}, FeatureProtocol::Vxr20);
    ASSERT_TRUE(vextor);
    EXPECT_EQ(std::type_index(typeid(*vextor)), c.vextorClass);
  }
}

TEST(PellarRegistration, NoOtherFeatureUnderProtocolThree) {
  EXPECT_THROW(Feature::id_from_type(FeatureProtocol::Pellpp, typeid(IFeature0003FirmwareInfo)),
               VurovExceptionFeatureNotPresent);
  auto generic = Feature::create_feature(0x0003, 2, std::shared_ptr<IDevice>{}, FeatureProtocol::Pellpp);
  ASSERT_TRUE(generic);
  EXPECT_EQ(std::type_index(typeid(*generic)), std::type_index(typeid(Feature)));
  EXPECT_EQ(generic->feature_protocol(), FeatureProtocol::Pellpp);
  EXPECT_EQ(Feature::id_from_type(FeatureProtocol::Vxr20, typeid(IFeature0003FirmwareInfo)), 0x0003);
}

}  // namespace
}  // namespace vurov
