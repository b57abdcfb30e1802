// Each wheel, pointer, keyboard and analytics feature class is registered for Vextor 2.0
// under its id and object interface, the first registration of an id stays, and a link
// hook may be built any number of times.

#include <gtest/gtest.h>

#include <functional>
#include <typeindex>

#include "CrossPlatform/vurov/Source/Feature2005ButtonSwapCancel.h"
#include "CrossPlatform/vurov/Source/Feature2110Pivex.h"
#include "CrossPlatform/vurov/Source/Feature2111PivexWithTunableTorque.h"
#include "CrossPlatform/vurov/Source/Feature2201AdjustableDPI.h"
#include "CrossPlatform/vurov/Source/Feature2205PointerMotionScaling.h"
#include "CrossPlatform/vurov/Source/Feature2250ActivityTracking.h"
#include "CrossPlatform/vurov/Source/Feature2251MouseWheelAnalytics.h"
#include "CrossPlatform/vurov/Source/Feature40A0FnInversion.h"
#include "CrossPlatform/vurov/Source/Feature40A2FnInversion.h"
#include "CrossPlatform/vurov/Source/Feature40A3FnInversion.h"
#include "CrossPlatform/vurov/Source/Feature4220LockKeyState.h"
#include "CrossPlatform/vurov/Source/Feature4530DualPlatform.h"
#include "CrossPlatform/vurov/Source/Feature4531MultiPlatform.h"
#include "CrossPlatform/vurov/Source/VurovException.h"

namespace vurov {
namespace {

struct Registered {
  int id;
  std::type_index objectInterface;
  std::type_index implementation;
};

template <class Interface, class Class>
Registered entry(int id) {
  return {id, std::type_index(typeid(Interface)), std::type_index(typeid(Class))};
}

TEST(SettingsFeatureRegistration, EachClassUnderItsIdAndObjectInterface) {
  const Registered table[] = {
      entry<IFeature2005ButtonSwapCancel, Feature2005ButtonSwapCancel>(0x2005),
      entry<IFeature2110Pivex, Feature2110Pivex>(0x2110),
      entry<IFeature2111PivexWithTunableTorque, Feature2111PivexWithTunableTorque>(0x2111),
      entry<IFeature2201AdjustableDPI, Feature2201AdjustableDPI>(0x2201),
      entry<IFeature2205PointerMotionScaling, Feature2205PointerMotionScaling>(0x2205),
      entry<IFeature2250ActivityTracking, Feature2250ActivityTracking>(0x2250),
      entry<IFeature2251MouseWheelAnalytics, Feature2251MouseWheelAnalytics>(0x2251),
      entry<IFeature40A0FnInversion, Feature40A0FnInversion>(0x40A0),
      entry<IFeature40A2FnInversion, Feature40A2FnInversion>(0x40A2),
      entry<IFeature40A3FnInversion, Feature40A3FnInversion>(0x40A3),
      entry<IFeature4220LockKeyState, Feature4220LockKeyState>(0x4220),
      entry<IFeature4530DualPlatform, Feature4530DualPlatform>(0x4530),
      entry<IFeature4531MultiPlatform, Feature4531MultiPlatform>(0x4531),
  };
  for (const auto& r : table) {
    SCOPED_TRACE(r.id);
    EXPECT_EQ(Feature::id_from_type(FeatureProtocol::Vxr20, r.objectInterface), r.id);
    auto made = Feature::create_feature(r.id, 6, std::shared_ptr<IDevice>{}, FeatureProtocol::Vxr20);
    ASSERT_TRUE(made);
    EXPECT_EQ(std::type_index(typeid(*made)), r.implementation);
    EXPECT_EQ(made->id(), r.id);
    EXPECT_EQ(made->feature_index(), 6u);
    EXPECT_EQ(made->feature_protocol(), FeatureProtocol::Vxr20);
    // Vextor 2.0 only.
    EXPECT_THROW(Feature::id_from_type(FeatureProtocol::Pellpp, r.objectInterface), VurovException);
    EXPECT_EQ(std::type_index(typeid(*Feature::create_feature(r.id, 6, std::shared_ptr<IDevice>{},
                                                               FeatureProtocol::Pellpp))),
              std::type_index(typeid(Feature)));
  }
}

TEST(SettingsFeatureRegistration, FirstRegistrationStaysAndLinkHooksChangeNothing) {
  Feature::FeatureFactory::register_feature(typeid(IFeature4220LockKeyState), 0x2005,
                                            &FeatureCreator<Feature4220LockKeyState>::create_feature,
                                            FeatureProtocol::Vxr20);
  Feature::FeatureFactory::register_feature(typeid(IFeature2005ButtonSwapCancel), 0x4220,
                                            &FeatureCreator<Feature2005ButtonSwapCancel>::create_feature,
                                            FeatureProtocol::Vxr20);
  for (int i = 0; i < 3; ++i) {
    IFeatureForceInclusion2005 again;
    IFeatureForceInclusion4220 another;
  }
  auto swap = Feature::create_feature(0x2005, 1, std::shared_ptr<IDevice>{}, FeatureProtocol::Vxr20);
  EXPECT_TRUE(std::dynamic_pointer_cast<Feature2005ButtonSwapCancel>(swap));
  auto locks = Feature::create_feature(0x4220, 1, std::shared_ptr<IDevice>{}, FeatureProtocol::Vxr20);
  EXPECT_TRUE(std::dynamic_pointer_cast<Feature4220LockKeyState>(locks));
  EXPECT_EQ(Feature::id_from_type(FeatureProtocol::Vxr20, typeid(IFeature2005ButtonSwapCancel)), 0x2005);
  EXPECT_EQ(Feature::id_from_type(FeatureProtocol::Vxr20, typeid(IFeature4220LockKeyState)), 0x4220);
}

}  // namespace
}  // namespace vurov
