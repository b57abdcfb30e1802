#include <gtest/gtest.h>

#include "Mac/Daemon/gestures/PointerSpeedActions.h"
#include "Mac/Daemon/gestures/tests/GestureTestRig.h"

namespace gesturetest {
namespace {

using PointerSpeedActions = GestureRig;

TEST_F(PointerSpeedActions, SwitchGoesToTheCustomSpeedAndBack) {
  device.settings = plist::Dictionary{{"trackingSpeed", 40}, {"DPISwitchToggle", 0}};
  const AssignmentData data = plist::Value::dict({{"name", "mouseSensitivity"}, {"custom", 70}});
  EXPECT_TRUE(switchPointerSpeed(device, data, 0x52, false));
  EXPECT_EQ(output(), (Lines{"update current settings", "apply configuration 3",
                             "notify 6 trackingSpeed=70 DPISwitchToggle=1"}));
  EXPECT_EQ(device.settings->getInteger("DPISwitchAlternateValue"), 70);
  EXPECT_TRUE(switchPointerSpeed(device, data, 0x52, false));
  EXPECT_EQ(output(), (Lines{"update current settings", "apply configuration 3",
                             "notify 6 trackingSpeed=40 DPISwitchToggle=0"}));
  EXPECT_EQ(device.settings->getInteger("DPISwitchToggle", -1), 0);
  EXPECT_FALSE(switchPointerSpeed(device, {}, 0x52, false));
  EXPECT_TRUE(output().empty());
}

TEST_F(PointerSpeedActions, PrecisionModeNotifiesTheTrackingSpeed) {
  device.settings = plist::Dictionary{{"trackingSpeed", 40}, {"DPISwitchToggle", 0}, {"DPISwitchAlternateValue", 9}};
  const AssignmentData data = plist::Dictionary{};
  for (int toggle : {1, 0}) {
    EXPECT_TRUE(switchPointerSpeed(device, data, 0x52, true));
    EXPECT_EQ(output().back(), "notify 6 trackingSpeed=40 DPISwitchToggle=" + std::to_string(toggle));
    EXPECT_TRUE(device.settings->getBool("DPISwitchPrecisionMode"));
    EXPECT_EQ(device.settings->getInteger("DPISwitchAlternateValue"), 9);
  }
}

// Nothing stored for the speed: the speed in force is the normal one the settings window
// shows, for the precision switch and for the switch back from the custom speed.
TEST_F(PointerSpeedActions, NothingStoredSwitchesFromAndBackToTheNormalSpeed) {
  device.settings = plist::Dictionary{{"DPISwitchToggle", 0}};
  EXPECT_TRUE(switchPointerSpeed(device, plist::Dictionary{}, 0x52, true));
  EXPECT_EQ(output().back(), "notify 6 trackingSpeed=50 DPISwitchToggle=1");
  device.settings = plist::Dictionary{{"DPISwitchToggle", 1}};
  const AssignmentData data = plist::Value::dict({{"name", "mouseSensitivity"}, {"custom", 70}});
  EXPECT_TRUE(switchPointerSpeed(device, data, 0x52, false));
  EXPECT_EQ(output().back(), "notify 6 trackingSpeed=50 DPISwitchToggle=0");
}

TEST_F(PointerSpeedActions, WheelModeToggle) {
  struct Row {
    std::optional<int> current;
    bool tunableTorque;
    Lines expected;
    int stored;
  };
  const Row rows[] = {
      {2, false, {"update current settings", "apply configuration 3"}, 1},
      {1, false, {"update current settings", "apply configuration 3"}, 2},
      {1, true, {"write wheel mode 2", "update current settings", "apply configuration 3"}, 2},
      {std::nullopt, false, {"update current settings", "apply configuration 3"}, 0},
  };
  for (const Row& row : rows) {
    device.wheelMode = row.current;
    device.tunableTorque = row.tunableTorque;
    toggleWheelMode(device, plist::Dictionary{});
    EXPECT_EQ(output(), row.expected);
    EXPECT_EQ(device.settings->getInteger("pivexButtonWheelMode", -1), row.stored);
  }
  toggleWheelMode(device, {});
  EXPECT_TRUE(output().empty());
}

}  // namespace
}  // namespace gesturetest
