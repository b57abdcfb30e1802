/*
 * Drives setting dictionaries through real gesture devices and checks where the values land:
 * engine properties, driver calls, and calls recorded by the rig's injector. Devices come from the
 * fixture's make(), which attaches a recording driver and sets the geometry. The tests then run
 * setupDeviceGblSettings and read the outcome back through the property helpers and the shared
 * call list. Reading that list with take() also empties it, so a test sees what was sent since the
 * previous take(). The conversion tables are checked directly, without a device.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Mac/Daemon/touch/GestureSettingTables.h"
#include "Mac/Daemon/touch/QBGestureDeviceMouse.h"
#include "Mac/Daemon/touch/QBGestureDeviceTrackpad.h"
#include "TouchFakes.h"
#include "TouchSettings.h"

namespace {

using namespace touchtest;

// The driver's calls go into driverCalls rather than into the device, so they can still be read
// when a test makes several devices in turn.
struct ConfigurationTest : ::testing::Test {
  DeviceRig rig;
  Calls driverCalls;

  // The driver goes in before the geometry is set, and the closing take() discards whatever those
  // steps sent. A test can therefore compare the complete call list with what its own settings
  // produced. The device comes back without settings, so the engine is not yet configured.
  template <typename Device>
  std::unique_ptr<Device> make() {
    auto device = std::make_unique<Device>(rig.environment());
    device->setDriverClient(std::make_unique<RecordingDriver>(driverCalls));
    device->setDeviceMaxXMaxYResXResYOrgQuadrant(2835, 2356, 600, 600, 1);
    driverCalls.take();
    return device;
  }
  // A property the engine does not know gives nullopt, which equals neither true nor false. A
  // misspelled name thus fails a comparison instead of passing as "off".
  static std::optional<bool> boolProperty(touch::QBGestureDevice& d, const char* name) {
    auto p = propertyNamed(*d.engine(), name);
    return p ? std::optional<bool>(p->boolValue) : std::nullopt;
  }
  // NAN marks an unknown property: it is within no tolerance of any expected value, so EXPECT_NEAR
  // fails on it.
  static double realProperty(touch::QBGestureDevice& d, const char* name) {
    auto p = propertyNamed(*d.engine(), name);
    return p ? p->realValue : NAN;
  }
  // Here -1 stands for an unknown property, so an expectation of -1 could not tell the two apart.
  static int intProperty(touch::QBGestureDevice& d, const char* name) {
    auto p = propertyNamed(*d.engine(), name);
    return p ? p->intValue : -1;
  }
  // The gain of the trackpad curve's last point (4) with the device's scroll speed.
  static double scrollSpeedOf(touch::QBGestureDevice& d) {
    // Solves gain = 1 + speed * (curveGain - 1) for the speed. With a curve gain of 4 and a speed
    // of 0.6875 the device returns 1 + 0.6875 * 3 = 3.0625, and (3.0625 - 1) / 3 gives 0.6875
    // back. The curve gain must differ from 1, or the division has a zero divisor.
    return (d.screenIPSFromFingerIPSSmoothed(1, 150) - 1) / (d.getYAccelerationCurve()[3] - 1);
  }
};

// Checks the pure conversions, including settings outside 0 to 100, which do not simply clamp to
// the nearest end.
TEST_F(ConfigurationTest, SettingTables) {
  // Higher settings mean shorter times: 0 gives 5.0 and 100 gives 0.15. Both -20 and 200 give 0.5,
  // which is neither end of the table.
  for (auto [setting, speed] : {std::pair{45, 1.4}, {100, 0.15}, {0, 5.0}, {-20, 0.5}, {200, 0.5}})
    EXPECT_DOUBLE_EQ(touch::QBGestureDevice::convertDoubleClickSpeed(setting), speed) << setting;
  // One setting selects a trackpad speed, a mouse speed and a mouse filter together. Settings 110
  // and -20 share a fallback row (0.3125, 0.75, 1/6000), while -5 still gets the row of 0. A
  // change to the rounding or range check has to keep that difference.
  struct Row {
    int setting;
    double trackpad, mouse, filter;
  } rows[] = {{50, 0.6875, 1.5, 1.0 / 3000}, {100, 1.7, 4.5, 0.0005}, {0, 0.0, 0.125, 0.0},
              {110, 0.3125, 0.75, 1.0 / 6000}, {-5, 0.0, 0.125, 0.0}, {-20, 0.3125, 0.75, 1.0 / 6000}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.setting);
    const auto& row = touch::scrollingSpeedRow(touch::scrollingSpeedTick(r.setting));
    EXPECT_DOUBLE_EQ(row.trackpadSpeed, r.trackpad);
    EXPECT_DOUBLE_EQ(row.mouseSpeed, r.mouse);
    EXPECT_DOUBLE_EQ(row.mouseThresholdFilter, r.filter);
  }
}

// The baseline for the cases below: the unmodified touchpad settings, followed to each place they
// take effect.
TEST_F(ConfigurationTest, TouchpadSettingsReachEngineDeviceAndDriver) {
  auto pad = make<touch::QBGestureDeviceTrackpad>();
  pad->setupDeviceGblSettings(touchpadSettings(), globalSettings());
  ASSERT_TRUE(pad->engineConfigured());
  // The whole list is compared, so the order counts too: acceleration, then speed, then the touch
  // mode, with nothing else sent.
  EXPECT_EQ(driverCalls.take(), (std::vector<std::string>{"acceleration 50", "speed 50", "touchMode 31"}));
  // The same trackpad speed that the table test expects for setting 50, now measured through the
  // device's acceleration curve.
  EXPECT_DOUBLE_EQ(scrollSpeedOf(*pad), 0.6875);
  EXPECT_EQ(boolProperty(*pad, "TWO_FINGER_SINGLETAP_GESTURE_ENABLE"), true);
  // The three-finger double tap and single tap exclude each other here. The look-up case in the
  // next test swaps the two.
  EXPECT_EQ(boolProperty(*pad, "THREE_FINGER_DOUBLETAP_GESTURE_ENABLE"), true);
  EXPECT_EQ(boolProperty(*pad, "THREE_FINGER_SINGLETAP_GESTURE_ENABLE"), false);
  EXPECT_EQ(boolProperty(*pad, "THREE_FINGER_DRAG_ENABLE"), false);
  EXPECT_EQ(intProperty(*pad, "ONEFINGERTAP_TIME_BEFORE_REPORTING"), 220);
  EXPECT_EQ(boolProperty(*pad, "ONE_FINGER_DOUBLETAP_GESTURE_ENABLE"), true);
  // Horizontal swipes with four fingers, vertical ones with four, and the page swipe.
  EXPECT_EQ(boolProperty(*pad, "4_FINGER_HORZ_SWIPE_GESTURE_ENABLE"), true);
  EXPECT_EQ(boolProperty(*pad, "4_FINGER_SWIPE_GESTURE_ENABLE"), true);
  EXPECT_EQ(boolProperty(*pad, "3_FINGER_SWIPE_GESTURE_ENABLE"), false);
  EXPECT_EQ(boolProperty(*pad, "3_FINGER_HORZ_SWIPE_GESTURE_ENABLE"), true);  // page swipes with three
  // Three fingers already serve the page swipe, so extra fingers are not given to the scroll.
  EXPECT_EQ(boolProperty(*pad, "SCROLL_EXTRA_FINGERS_MODE"), false);
  // The scroll direction does not go to the driver. It reaches the injector, and is the last call
  // recorded there.
  EXPECT_EQ(rig.injected.back().call, "natural on");
}

// Each row changes a few keys of the baseline and lists the properties that matter for it. The
// touch mode follows the secondary click alone: 30 without one, 31 for the baseline's two-finger
// tap, 32 for bottom right and 33 for bottom left. The other rows keep 31.
TEST_F(ConfigurationTest, TouchpadSettingCases) {
  struct Case {
    const char* name;
    plist::Dictionary settings;
    std::vector<std::pair<const char*, bool>> properties;
    int touchMode;
  } cases[] = {
      {"secondary click bottom right", with(touchpadSettings(), "secondaryClickValue", n(1)),
       {{"TWO_FINGER_SINGLETAP_GESTURE_ENABLE", false}}, 32},
      {"secondary click bottom left", with(touchpadSettings(), "secondaryClickValue", n(2)),
       {{"TWO_FINGER_SINGLETAP_GESTURE_ENABLE", false}}, 33},
      {"no secondary click", with(touchpadSettings(), "secondaryClick", on(false)),
       {{"TWO_FINGER_SINGLETAP_GESTURE_ENABLE", false}}, 30},
      {"apps with three fingers",
       with(with(touchpadSettings(), "swipeBetweenAppsValue", n(2)), "swipeBetweenPages", on(false)),
       {{"3_FINGER_HORZ_SWIPE_GESTURE_ENABLE", true}, {"4_FINGER_HORZ_SWIPE_GESTURE_ENABLE", false},
        {"SCROLL_EXTRA_FINGERS_MODE", false}},
       31},
      {"no three-finger gesture leaves extra fingers to the scroll",
       with(with(with(with(touchpadSettings(), "swipeBetweenPages", on(false)), "swipeBetweenAppsValue", n(3)),
                 "missionControlValue", n(1)),
            "appExposeValue", n(1)),
       {{"3_FINGER_HORZ_SWIPE_GESTURE_ENABLE", false}, {"SCROLL_EXTRA_FINGERS_MODE", true}}, 31},
      {"three-finger drag takes the extra fingers",
       with(with(touchpadSettings(), "swipeBetweenPages", on(false)), "threeFingerDrag", on()),
       {{"THREE_FINGER_DRAG_ENABLE", true}, {"SCROLL_EXTRA_FINGERS_MODE", false}}, 31},
      {"tap to click off", with(touchpadSettings(), "tapToClick", on(false)),
       {{"ONEFINGERTAP_GESTURE_ENABLE", false}, {"THIRDFINGERTAP_GESTURE_ENABLE", false}}, 31},
      {"look up by a single tap", with(touchpadSettings(), "lookupValue", n(0)),
       {{"THREE_FINGER_SINGLETAP_GESTURE_ENABLE", true}, {"THREE_FINGER_DOUBLETAP_GESTURE_ENABLE", false}}, 31},
      {"notifications missing count as on", without(touchpadSettings(), "showNotifications"),
       {{"TWO_FINGER_EDGE_SWIPE_GESTURE_ENABLED", true}}, 31},
  };
  // A new device per row keeps one row's engine properties from leaking into the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto pad = make<touch::QBGestureDeviceTrackpad>();
    pad->setupDeviceGblSettings(c.settings, globalSettings());
    EXPECT_TRUE(pad->engineConfigured());
    for (const auto& [name, value] : c.properties) EXPECT_EQ(boolProperty(*pad, name), value) << name;
    // The touch mode is the last call of a successful setup, hence back(). The acceleration and
    // speed calls before it are covered by the baseline test.
    EXPECT_EQ(driverCalls.take().back(), "touchMode " + std::to_string(c.touchMode));
  }
}

// Setup is all or nothing: one missing key leaves the engine's properties alone and sends nothing
// to the driver.
TEST_F(ConfigurationTest, AMissingRequiredKeyLeavesTheDeviceUnconfigured) {
  TraceRecorder traces;
  auto pad = make<touch::QBGestureDeviceTrackpad>();
  // The value before the setup is kept because the dictionary below also turns three-finger drag
  // on. Had the settings been applied up to the missing key, this property could show it.
  const auto before = propertyNamed(*pad->engine(), "THREE_FINGER_DRAG_ENABLE");
  pad->setupDeviceGblSettings(with(without(touchpadSettings(), "trackingSpeed"), "threeFingerDrag", on()),
                              globalSettings());
  EXPECT_FALSE(pad->engineConfigured());
  EXPECT_TRUE(driverCalls.take().empty());
  EXPECT_EQ(propertyNamed(*pad->engine(), "THREE_FINGER_DRAG_ENABLE")->boolValue, before->boolValue);
  EXPECT_TRUE(traces.contains(
      "[QBGestureDeviceTrackpad::SetupDevice] configuration error for kDaemonKeyTrackingSpeed, ignore all reports ..."));
  // A configured device falls back to unconfigured when a later run misses a key.
  pad->setupDeviceGblSettings(touchpadSettings(), globalSettings());
  ASSERT_TRUE(pad->engineConfigured());
  // The required keys are spread over both dictionaries. Here the device settings are complete and
  // a global key is missing, which is enough to take back the configured state gained just above.
  pad->setupDeviceGblSettings(touchpadSettings(), without(globalSettings(), "touchpadScrolling"));
  EXPECT_FALSE(pad->engineConfigured());
}

// The touch mouse uses the same entry point but sends a different sequence: the wheel is switched
// first and the button masks come last.
TEST_F(ConfigurationTest, TouchMouseSettings) {
  auto mouse = make<touch::QBGestureDeviceMouse>();
  mouse->setupDeviceGblSettings(touchMouseSettings(), globalSettings());
  ASSERT_TRUE(mouse->engineConfigured());
  // Both thresholds are 1/3000, the mouse filter the table test expects for setting 50.
  EXPECT_NEAR(realProperty(*mouse, "ONE_FINGER_PANSCROLL_THRESHOLD_FILTER"), 1.0 / 3000, 1e-12);
  EXPECT_NEAR(realProperty(*mouse, "TWO_FINGER_VERT_SWIPE_THRESHOLD_FILTER"), 1.0 / 3000, 1e-12);
  EXPECT_EQ(driverCalls.take(), (std::vector<std::string>{"disableWheel 1", "acceleration 50", "speed 50",
                                                          "disableButtons 0 0"}));
  EXPECT_EQ(boolProperty(*mouse, "TWO_FINGER_DOUBLETAP_GESTURE_ENABLE"), true);
  EXPECT_EQ(boolProperty(*mouse, "ONE_FINGER_DOUBLETAP_GESTURE_ENABLE"), false);
  EXPECT_EQ(boolProperty(*mouse, "2_FINGER_HORZ_SWIPE_GESTURE_ENABLE"), true);

  // A second mouse with setting 110 ends on the fallback row's 1/6000, so the fallback holds
  // through the device as well as in the table.
  auto fast = make<touch::QBGestureDeviceMouse>();
  fast->setupDeviceGblSettings(with(touchMouseSettings(), "scrollingSpeed", n(110)), globalSettings());
  EXPECT_NEAR(realProperty(*fast, "ONE_FINGER_PANSCROLL_THRESHOLD_FILTER"), 1.0 / 6000, 1e-12);
}

// Checks how the lower click and the secondary button turn into an action and a pair of button
// masks. The first mask has 4 for the lower click and 2 for the secondary button. The second
// repeats it when no action takes the click over, and is 0 when mission control does.
TEST_F(ConfigurationTest, TouchMouseSystemActions) {
  struct Case {
    const char* name;
    plist::Dictionary settings;
    int lowerClick;
    std::string buttons;
  } cases[] = {
      {"mission control on the lower click",
       with(with(with(with(touchMouseSettings(), "smartZoom", on(false)), "missionControl", on()),
                 "missionControlValue", n(5)),
            "middleClick", on(false)),
       8, "disableButtons 4 0"},
      {"lower click kept as primary without an action", with(touchMouseSettings(), "middleClick", on(false)), 0,
       "disableButtons 4 4"},
      {"secondary button off", with(touchMouseSettings(), "secondaryClick", on(false)), 0, "disableButtons 2 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto mouse = make<touch::QBGestureDeviceMouse>();
    mouse->setupDeviceGblSettings(c.settings, globalSettings());
    EXPECT_EQ(mouse->lowerClickAction(), c.lowerClick);
    // Counts this one text rather than comparing the list, so the rows do not depend on the
    // acceleration, speed and wheel calls around it.
    EXPECT_EQ(driverCalls.count(c.buttons), 1u);
    driverCalls.take();
  }
}

}  // namespace
