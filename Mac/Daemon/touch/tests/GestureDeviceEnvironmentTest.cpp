// A gesture device is made with every part of its environment, handed by its maker: an
// environment cannot be made without one, and the device works on the parts it was handed.
#include <gtest/gtest.h>

#include <stdexcept>
#include <type_traits>

#include "Mac/Daemon/touch/QBGestureDeviceMouse.h"
#include "Mac/Daemon/touch/QBGestureDeviceTrackpad.h"
#include "Mac/Daemon/touch/QBGestureSync2.h"
#include "TouchFakes.h"
#include "TouchSettings.h"

namespace {

using touch::GestureDeviceEnvironment;
using touchtest::DeviceRig;

// The shared parts alone, as an environment was once made, are not enough.
static_assert(!std::is_default_constructible_v<GestureDeviceEnvironment>);
static_assert(!std::is_constructible_v<GestureDeviceEnvironment, touch::QBGestureSync&>);
static_assert(!std::is_constructible_v<GestureDeviceEnvironment, runloop::RunLoop&, touch::QBGestureSync&>);

TEST(GestureDeviceEnvironment, AnEmptyFunctionIsRefused) {
  DeviceRig rig;
  const GestureDeviceEnvironment whole = rig.environment();
  auto without = [&](int which) {
    return GestureDeviceEnvironment(rig.loop, rig.dockSync, rig.pageSwipe, rig.dockPreferences,
                                    which == 0 ? nullptr : whole.boolDefault,
                                    which == 1 ? nullptr : whole.integerDefault, whole.home,
                                    which == 2 ? nullptr : whole.makeInjector, which == 3 ? nullptr : whole.makeLogger,
                                    which == 4 ? nullptr : whole.makeTester);
  };
  for (int which = 0; which < 5; ++which) EXPECT_THROW(without(which), std::invalid_argument) << which;
  EXPECT_NO_THROW(without(-1));
}

// The page-swipe preference a device bends is the one of its environment: setting up a
// touch surface enables it there.
TEST(GestureDeviceEnvironment, DevicesBendThePageSwipeTheyWereHanded) {
  DeviceRig rig;
  touch::QBGestureDeviceTrackpad pad(rig.environment());
  ASSERT_FALSE(rig.pageSwipe.isEnabled());
  pad.setupDeviceGblSettings(touchtest::touchpadSettings(), touchtest::globalSettings());
  EXPECT_TRUE(rig.pageSwipe.isEnabled());

  DeviceRig mouseRig;
  touch::QBGestureDeviceMouse mouse(mouseRig.environment());
  ASSERT_FALSE(mouseRig.pageSwipe.isEnabled());
  mouse.setupDeviceGblSettings(touchtest::touchMouseSettings(), touchtest::globalSettings());
  EXPECT_TRUE(mouseRig.pageSwipe.isEnabled());
}

}  // namespace
