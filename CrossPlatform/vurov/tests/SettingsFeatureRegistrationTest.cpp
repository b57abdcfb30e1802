// Each wheel, pointer, keyboard and analytics feature class is registered for Vextor 2.0
// under its id and object interface, the first registration of an id stays, and a link
// hook may be built any number of times.

#include <gtest/gtest.h>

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
#include "CrossPlatform/vurov/tests/FeatureRegistrationCheck.h"

namespace vurov {
namespace {

using testing::expectRegistered;

// Each row ties an object interface and its implementing class to one id, and the two protocol
// arguments are the same throughout. A feature class added to this group needs its header above
// and a row here.
TEST(SettingsFeatureRegistration, EachClassUnderItsIdAndObjectInterface) {
  constexpr auto v2 = FeatureProtocol::Vxr20;
  constexpr auto pellar = FeatureProtocol::Pellpp;
  expectRegistered<IFeature2005ButtonSwapCancel, Feature2005ButtonSwapCancel>(0x2005, v2, pellar);
  expectRegistered<IFeature2110Pivex, Feature2110Pivex>(0x2110, v2, pellar);
  expectRegistered<IFeature2111PivexWithTunableTorque, Feature2111PivexWithTunableTorque>(0x2111, v2, pellar);
  expectRegistered<IFeature2201AdjustableDPI, Feature2201AdjustableDPI>(0x2201, v2, pellar);
  expectRegistered<IFeature2205PointerMotionScaling, Feature2205PointerMotionScaling>(0x2205, v2, pellar);
  expectRegistered<IFeature2250ActivityTracking, Feature2250ActivityTracking>(0x2250, v2, pellar);
  expectRegistered<IFeature2251MouseWheelAnalytics, Feature2251MouseWheelAnalytics>(0x2251, v2, pellar);
  // The three Fn inversion features are separate classes with separate interfaces, so each id must
  // lead to its own class and none can stand in for another.
  expectRegistered<IFeature40A0FnInversion, Feature40A0FnInversion>(0x40A0, v2, pellar);
  expectRegistered<IFeature40A2FnInversion, Feature40A2FnInversion>(0x40A2, v2, pellar);
  expectRegistered<IFeature40A3FnInversion, Feature40A3FnInversion>(0x40A3, v2, pellar);
  expectRegistered<IFeature4220LockKeyState, Feature4220LockKeyState>(0x4220, v2, pellar);
  expectRegistered<IFeature4530DualPlatform, Feature4530DualPlatform>(0x4530, v2, pellar);
  expectRegistered<IFeature4531MultiPlatform, Feature4531MultiPlatform>(0x4531, v2, pellar);
}

// Building a hook again must neither remove nor replace a registration. Two ids stand for the
// group here.
TEST(SettingsFeatureRegistration, LinkHooksBuiltAgainChangeNothing) {
  // The hooks are also destroyed at the end of each round, so the checks below cover their
  // destruction as well as their repeated construction.
  for (int i = 0; i < 3; ++i) {
    IFeatureForceInclusion2201 again;
    IFeatureForceInclusion4220 another;
  }
  // The cast to the concrete class gives null both when nothing was created for the id and when
  // another class was. Creating the object needs no device, so an empty pointer is enough as long
  // as no request is made.
  EXPECT_TRUE(std::dynamic_pointer_cast<Feature2201AdjustableDPI>(
      Feature::create_feature(0x2201, 1, std::shared_ptr<IDevice>{}, FeatureProtocol::Vxr20)));
  EXPECT_TRUE(std::dynamic_pointer_cast<Feature4220LockKeyState>(
      Feature::create_feature(0x4220, 1, std::shared_ptr<IDevice>{}, FeatureProtocol::Vxr20)));
}

}  // namespace
}  // namespace vurov
