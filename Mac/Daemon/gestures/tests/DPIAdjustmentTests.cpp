/*
 * Checks the handler that switches between a normal and a custom pointer speed on a short press
 * and edits the speed by movement during a long one. The fixture installs handler 253 with a speed
 * of 50 and a custom speed of 70; start() opens a gesture, and scripted waits, moves and a release
 * carry it on. What is checked is the overlay traffic, the notifications and the stored settings,
 * along with the handler's own state. In these tests waits up to 600 ms count as short presses and
 * waits from 1000 ms as long ones.
 */
#include <gtest/gtest.h>

#include "Mac/Daemon/gestures/QBGestureHandlerDPIAdjustment.h"
#include "Mac/Daemon/gestures/tests/GestureTestRig.h"

namespace gesturetest {
namespace {

// The constructor leaves a handler ready for start(), with the switch at 0, meaning the normal
// speed.
class DPIAdjustment : public GestureRig {
 protected:
  DPIAdjustment() {
    device.settings = plist::Dictionary{{"trackingSpeed", 50}, {"DPISwitchToggle", 0},
                                        {"scrollDirectionNatural", false}};
    // Profiles are keyed by application path, a bar and the group, so this is the entry that
    // "store settings for '' group '@actual'" writes to.
    device.profiles["|@actual"] = *device.settings;
    use(253);
    setup();
    data = plist::Value::dict({{"custom", 70}});
  }
  // Calls the handler directly so that the start event carries the assignment data with the custom
  // speed.
  void start() { handler->onGestureDxDyGestureEventTypePeriodDxDyDistAngleWithAssignmentData(0, 0x52, 1, 1, 0, 0, 0, 0, data); }
  QBGestureHandlerDPIAdjustment& dpi() { return *static_cast<QBGestureHandlerDPIAdjustment*>(handler.get()); }
  AssignmentData data;
};

// The switch goes from 0 to 1 and the speed from 50 to the 70 of the assignment data, which is
// also kept as DPISwitchAlternateValue.
TEST_F(DPIAdjustment, ShortPressSwitchesToTheCustomSpeed) {
  start();
  EXPECT_EQ(run({"wait 600", "release"}),
            (Lines{"claim overlay 2", "update current settings", "analytics DPI mode 1 value 70",
                   "notify 6 trackingSpeed=70 DPISwitchToggle=1", "overlay touch adjustCustomDPI",
                   "overlay touch adjustCustomDPI", "overlay shown adjustCustomDPI 70", "apply configuration 7",
                   "overlay tap", "overlay release adjustCustomDPI", "release overlay"}));
  EXPECT_EQ(device.settings->getInteger("DPISwitchAlternateValue"), 70);
}

TEST_F(DPIAdjustment, LongPressWithMovementSavesTheNewSpeed) {
  start();
  EXPECT_EQ(run({"wait 1000"}), (Lines{"claim overlay 2", "overlay touch adjustMasterDPI",
                                       "overlay touch adjustMasterDPI", "overlay shown adjustMasterDPI 50",
                                       "overlay shown adjustMasterDPI G:50"}));
  ASSERT_TRUE(dpi().longPressReached());
  EXPECT_EQ(dpi().movementStep(), 22);
  EXPECT_EQ(run({"move 21 0"}), (Lines{}));  // not a whole step yet
  // Movement adds up across reports: 21 + 1 = 22 counts make one step and 88 make four more, so
  // the speed goes from 50 to 55.
  run({"move 1 0", "wait 30", "move 88 0", "wait 30"});
  EXPECT_EQ(dpi().trackingSpeed(), 55);
  const Lines lines = run({"wait 500", "release"});
  // Counting single lines leaves the overlay lines around them open and still catches a save or
  // notification that comes twice.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "store settings for '' group '@actual'"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "apply configuration 3"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "notify 6 trackingSpeed=55 DPISwitchToggle=0"), 1);
  EXPECT_EQ(device.profiles["|@actual"].getInteger("trackingSpeed"), 55);
}

// Nothing stored for the speed: the gesture starts from the normal speed the settings
// window shows (50), as its step and the overlay tell, and a short press back from the
// custom speed goes to it.
TEST_F(DPIAdjustment, NothingStoredStartsFromTheNormalSpeed) {
  device.settings->remove("trackingSpeed");
  start();
  EXPECT_EQ(run({"wait 1000"}), (Lines{"claim overlay 2", "overlay touch adjustMasterDPI",
                                       "overlay touch adjustMasterDPI", "overlay shown adjustMasterDPI 50",
                                       "overlay shown adjustMasterDPI G:50"}));
  EXPECT_EQ(dpi().trackingSpeed(), 50);
  EXPECT_EQ(dpi().movementStep(), 22);
  run({"release"});
  // With the switch at 1 the custom speed is the active one, so the next short press has to go
  // back to the normal speed.
  device.settings->set("DPISwitchToggle", 1);
  start();
  const Lines lines = run({"wait 600", "release"});
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "notify 6 trackingSpeed=50 DPISwitchToggle=0"), 1)
      << ::testing::PrintToString(lines);
}

TEST_F(DPIAdjustment, SpeedStaysWithinItsRange) {
  struct Row {
    int speed;
    // Whole speed steps, with their sign; multiplied by the handler's step size below.
    int counts;
    int expected;
  };
  // Both rows overshoot: 98 + 5 = 103 stops at 100, and 2 - 5 = -3 stops at 0.
  for (const Row& row : {Row{98, 5, 100}, Row{2, -5, 0}}) {
    device.settings->set("trackingSpeed", row.speed);
    start();
    run({"wait 1100"});
    const int step = dpi().movementStep();
    run({"move " + std::to_string(row.counts * step) + " 0"});
    EXPECT_EQ(dpi().trackingSpeed(), row.expected) << row.speed;
    run({"release"});
  }
}

TEST_F(DPIAdjustment, NaturalDirectionLowersTheSpeedMovingRight) {
  device.settings->set("scrollDirectionNatural", true);
  // Repeats setup() so that the handler sees the changed direction. Two steps of 22 counts to the
  // right then give 50 - 2 = 48.
  setup();
  start();
  run({"wait 1000", "move 44 0"});
  EXPECT_EQ(dpi().trackingSpeed(), 48);
}

TEST_F(DPIAdjustment, LongPressWithoutMovementMarksTheOverlayAsEditedOnly) {
  start();
  const Lines lines = run({"wait 1500", "release"});
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "apply configuration 3"), 0);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "local notification CustomOverlayEditedOnce"), 1);
  EXPECT_TRUE(device.profiles["|"].getBool("customOverlayEditedOnce"));
}

// Covers a short and a long press, the latter with movement: neither may log a claim, an overlay
// line or a save.
TEST_F(DPIAdjustment, AnotherDeviceOnTheOverlaySilencesEveryPress) {
  device.anotherDeviceHoldsOverlay = true;
  start();
  EXPECT_EQ(run({"wait 300", "release"}), (Lines{}));
  start();
  EXPECT_EQ(run({"wait 1500", "move 100 0", "release"}), (Lines{}));
}

TEST_F(DPIAdjustment, ProfileSwitchDuringEditingSavesIntoThePreviousProfileAndTheEndReleasesTheClaim) {
  // Gives the application a profile of its own, so that bringing it to the front below is a
  // profile switch.
  device.profilePaths.insert("/usr/bin/corv-made-up-editor");
  start();
  run({"wait 1000", "move 44 0"});
  // Takes the output right after the switch, to show that the save and the overlay's release
  // happen then and do not wait for the button.
  const Lines atSwitch = [&] {
    device.changeForegroundApplication("/usr/bin/corv-made-up-editor");
    return output();
  }();
  EXPECT_TRUE(dpi().gestureAborted());
  EXPECT_EQ(std::count(atSwitch.begin(), atSwitch.end(), "store settings for '' group '@actual'"), 1);
  EXPECT_EQ(std::count(atSwitch.begin(), atSwitch.end(), "overlay release adjustMasterDPI"), 1);
  // The aborted gesture ignores further movement, but its release must still give up the claim on
  // the overlay.
  EXPECT_EQ(run({"move 100 0", "release"}), (Lines{"release overlay"}));
  // The handler serves the next gesture again.
  start();
  EXPECT_FALSE(dpi().gestureAborted());
  EXPECT_EQ(run({"wait 200", "release"}).front(), "claim overlay 2");
}

}  // namespace
}  // namespace gesturetest
