// The legacy touchpad and touch mouse as the agent runs them: the legacy path over a fake
// HID registry and a fake filter driver, the gesture device the agent makes for the touch
// feature, the user's settings applied through the device object, and touch records from
// the driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cmath>

#include "CrossPlatform/GestureLibrary/replay/ReportEncoder.h"
#include "Mac/Daemon/devices/legacy/LegacyModels.h"
#include "Mac/Daemon/devices/legacy/tests/LegacyRig.h"
#include "Mac/Daemon/touch/GestureDeviceFactory.h"
#include "Mac/Daemon/touch/QBGestureDevice.h"
#include "Mac/Daemon/touch/QBGestureSync.h"
#include "Mac/Daemon/touch/QBGestureSync2.h"
#include "TouchFakes.h"
#include "Simulator/legacy/LegacyBluetoothModels.h"
#include "TouchSettings.h"
#include "Platform/input/DesktopCommands.h"

namespace {

using namespace touchtest;
using namespace std::chrono_literals;

struct TouchRig {
  legacytest::LegacyRig legacy;
  std::vector<Injected> injected;
  std::unique_ptr<gesture::replay::ReportEncoder> encoder =
      gesture::replay::ReportEncoder::ForProduct(gesture::ProductDoltra, 0);
  uint64_t nextTimeMs = 1000;
  input::NoDesktopCommands noDesktop;
  touch::QBGestureSync dockSync{noDesktop};
  touch::NoSystemPreferences noPreferences;
  touch::QBGestureSync2 pageSwipe{noPreferences};
  RecordedGesturePreferences dockPreferences;

  explicit TouchRig(uint32_t productId) {
    legacy.context.makeGestureDevice = [this](uint16_t feature) {
      const std::filesystem::path home = "/nonexistent-corvane-home";
      auto boolDefault = [](const std::string&) { return false; };
      auto integerDefault = [](const std::string&) { return int64_t{0}; };
      auto makeInjector = [this](double, double, double, touch::GestureDeviceLogger*) {
        return std::unique_ptr<touch::GestureInjection>(std::make_unique<RecordingInjection>(injected));
      };
      const touch::GestureDeviceEnvironment environment(
          legacy.loop, dockSync, pageSwipe, dockPreferences, boolDefault, integerDefault, home, makeInjector,
          touch::gestureLoggers(legacy.loop, home, boolDefault, integerDefault),
          touch::gestureTesters(legacy.loop, home));
      return touch::makeGestureDevice(feature, environment);
    };
    legacy.connect(productId);
    legacy.driver->clearCalls();
  }
  touch::QBGestureDevice& gestureDevice() {
    return *dynamic_cast<touch::QBGestureDevice*>(legacy.device->gestureDevice());
  }
  // The settings store applying the user's settings to the device object.
  void apply(const plist::Dictionary& device, const plist::Dictionary& global = globalSettings()) {
    legacy.device->setupDevice(global, device);
    legacy.loop.runUntilIdle();
  }
  std::vector<uint64_t> selectorScalars(uint32_t selector) const {
    std::vector<uint64_t> out;
    for (const auto& c : legacy.driver->callsOf(selector))
      for (uint64_t s : c.scalars) out.push_back(s);
    return out;
  }
  std::vector<std::string> buttonPosts() const {
    std::vector<std::string> out;
    for (const auto& c : legacy.driver->calls()) {
      if (c.selector == driverclient::kSelectorMouseButton)
        out.push_back("button " + std::to_string(c.scalars.at(0)) + " " + std::to_string(c.scalars.at(1)));
      if (c.selector == driverclient::kSelectorTouchMode) out.push_back("mode " + std::to_string(c.scalars.at(0)));
    }
    return out;
  }

  // One frame of fingers from the driver, 11 ms after the last, as the touchpad's driver
  // queues it: 21 bytes, the 14-byte body from byte 7, mode bit 0 set (the driver converts).
  void fingers(std::vector<gesture::replay::ScriptFinger> fingers) {
    gesture::replay::ScriptFrame frame;
    frame.timeMs = nextTimeMs;
    frame.fingers = std::move(fingers);
    for (const auto& report : encoder->Encode(frame)) {
      driverclient::TouchFrame touch;
      touch.time = report.timeMs * 1000000;
      touch.mode = 1;
      // A lift is a report without fingers, as the simulated touchpad sends it.
      touch.data.assign(21, 0);
      std::copy(report.bytes.begin(), report.bytes.end(), touch.data.begin() + 7);
      legacy.driver->deliver(driverclient::encodeTouchRecord(touch.time, touch));
    }
    legacy.loop.advance(11ms);
    nextTimeMs += 11;
  }
  // One frame of fingers on the simulated touch mouse, 11 ms after the last: its reports as
  // its driver queues them, whole, with mode 0.
  void mouseFingers(std::vector<gesture::replay::ScriptFinger> fingers) {
    gesture::replay::ScriptFrame frame;
    frame.timeMs = nextTimeMs;
    frame.fingers = std::move(fingers);
    for (const auto& report : sim::legacy::touchMouseReports(frame)) {
      driverclient::TouchFrame touch;
      touch.time = nextTimeMs * 1000000;
      touch.mode = 0;
      touch.data = report;
      legacy.driver->deliver(driverclient::encodeTouchRecord(touch.time, touch));
    }
    legacy.loop.advance(11ms);
    nextTimeMs += 11;
  }
  // Fingers moving together by (dx, dy) a frame for `frames` frames, then lifted: on the
  // touchpad, or on the simulated touch mouse.
  void stroke(int count, double dx, double dy, int frames, double y0 = 0.4, bool touchMouse = false) {
    for (int f = 0; f < frames; ++f) {
      std::vector<gesture::replay::ScriptFinger> set;
      for (int i = 0; i < count; ++i) set.push_back({i + 1, 0.15 + 0.12 * i + dx * f, y0 + dy * f, 6, 6});
      touchMouse ? mouseFingers(set) : fingers(set);
    }
    touchMouse ? mouseFingers({}) : fingers({});
    legacy.loop.advance(3s);
  }
  std::vector<Injected> of(const std::string& call) const {
    std::vector<Injected> out;
    for (const auto& i : injected)
      if (i.call == call) out.push_back(i);
    return out;
  }
};

plist::Dictionary padWithThreeFingerApps(bool threeFingerDrag) {
  return with(with(with(touchpadSettings(), "swipeBetweenPages", on(false)), "swipeBetweenAppsValue", n(2)),
              "threeFingerDrag", on(threeFingerDrag));
}

TEST(TouchRig, SettingsReachTheEngine) {
  {
    TouchRig rig(0xB00D);
    auto& mouse = rig.gestureDevice();
    ASSERT_EQ(mouse.getDeviceName(), "quibor");
    const double factory = propertyNamed(*mouse.engine(), "ONE_FINGER_PANSCROLL_THRESHOLD_FILTER")->realValue;
    rig.apply(touchMouseSettings());
    ASSERT_TRUE(mouse.engineConfigured());
    const double filter = propertyNamed(*mouse.engine(), "ONE_FINGER_PANSCROLL_THRESHOLD_FILTER")->realValue;
    EXPECT_NE(filter, factory);
    EXPECT_DOUBLE_EQ(filter, 1.0 / 3000);
    EXPECT_DOUBLE_EQ(propertyNamed(*mouse.engine(), "TWO_FINGER_VERT_SWIPE_THRESHOLD_FILTER")->realValue, 1.0 / 3000);
    EXPECT_EQ(rig.selectorScalars(driverclient::kSelectorDisableMouseWheel), std::vector<uint64_t>{1});
  }
  {
    TouchRig rig(0xB00C);
    auto& pad = rig.gestureDevice();
    ASSERT_EQ(pad.getDeviceName(), "doltra");
    const bool factory = propertyNamed(*pad.engine(), "THREE_FINGER_DRAG_ENABLE")->boolValue;
    rig.apply(with(with(touchpadSettings(), "threeFingerDrag", on()), "secondaryClickValue", n(1)));
    ASSERT_TRUE(pad.engineConfigured());
    EXPECT_FALSE(factory);
    EXPECT_TRUE(propertyNamed(*pad.engine(), "THREE_FINGER_DRAG_ENABLE")->boolValue);
    const auto modes = rig.selectorScalars(driverclient::kSelectorTouchMode);
    // The right-click mode, then finger processing once the engine is configured.
    EXPECT_EQ(modes, (std::vector<uint64_t>{32, 1}));
  }
}

TEST(TouchRig, ThreeFingersDragWithTheSettingAndSwipeWithout) {
  TouchRig rig(0xB00C);
  rig.apply(padWithThreeFingerApps(true));
  rig.legacy.driver->clearCalls();
  rig.stroke(3, 0.004, 0, 40);
  const auto posts = rig.buttonPosts();
  // The driver moves the pointer with several fingers while the button is down; the drag's
  // end returns it to one-finger motion before the release.
  EXPECT_EQ(posts, (std::vector<std::string>{"mode 21", "button 1 1", "mode 20", "button 1 0"}));
  EXPECT_TRUE(rig.of("event").empty());

  rig.apply(padWithThreeFingerApps(false));
  rig.legacy.driver->clearCalls();
  rig.injected.clear();
  rig.stroke(3, 0.008, 0, 30);
  const auto swipe = rig.of("event");
  ASSERT_FALSE(swipe.empty());
  EXPECT_EQ(swipe.front().type, 30);
  EXPECT_EQ(swipe.front().subtype, 23);
  EXPECT_EQ(swipe.front().state, 1);
  EXPECT_TRUE(swipe.back().state == 4 || swipe.back().state == 8);
  bool masked = false;
  for (const auto& e : swipe) masked = masked || e.mask == 8;
  EXPECT_TRUE(masked);
  for (const auto& p : rig.buttonPosts()) EXPECT_EQ(p.rfind("button", 0), std::string::npos) << p;
  // No pointer motion while the swipe ran, and back to one-finger motion after it (after the
  // drag's end mode, sent again since the new settings set the right-click mode).
  EXPECT_EQ(rig.selectorScalars(driverclient::kSelectorTouchMode), (std::vector<uint64_t>{20, 11, 10}));
}

TEST(TouchRig, TwoFingerScrollFollowsTheScrollingSpeedWithPhasesWheelAndInertia) {
  double fastest[2] = {0, 0};
  for (int pass = 0; pass < 2; ++pass) {
    TouchRig rig(0xB00C);
    rig.apply(with(touchpadSettings(), "scrollingSpeed", n(pass == 0 ? 100 : 0)));
    rig.legacy.driver->clearCalls();
    rig.stroke(2, 0, 0.008, 25, 0.2);
    const auto events = rig.of("event");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[1].begend, 61);
    EXPECT_EQ(events[1].mask, 1u);  // up
    bool ended = false;
    for (const auto& e : events) ended = ended || e.begend == 62;
    EXPECT_TRUE(ended);
    const auto wheel = rig.of("scroll");
    ASSERT_FALSE(wheel.empty());
    EXPECT_EQ(wheel.front().scrollPhase, 1);
    for (const auto& w : wheel) fastest[pass] = std::max(fastest[pass], std::fabs(w.y));
    EXPECT_EQ(rig.selectorScalars(driverclient::kSelectorTouchMode), (std::vector<uint64_t>{11, 10}));
    if (pass == 0) {
      ASSERT_EQ(wheel.back().inertia, 3);
      EXPECT_EQ(wheel[wheel.size() - 2].inertia, 2);
    }
  }
  EXPECT_GT(fastest[0], 2 * fastest[1]);
}

// The simulated touch mouse's reports, as its driver queues them, reach the agent's touch
// mouse engine as fingers: one finger scrolls, two fingers sideways swipe between pages.
TEST(TouchRig, SimulatedTouchMouseStrokesBecomeItsGestures) {
  const auto kinds = [](const std::vector<Injected>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) {
      const std::string kind = std::to_string(e.type) + "/" + std::to_string(e.subtype);
      if (out.empty() || out.back() != kind) out.push_back(kind);
    }
    return out;
  };
  {
    TouchRig rig(0xB00D);
    rig.apply(touchMouseSettings());
    rig.injected.clear();
    rig.stroke(1, 0, 0.01, 30, 0.2, true);
    const auto scroll = rig.of("scroll");
    ASSERT_FALSE(scroll.empty()) << "one finger";
    EXPECT_EQ(scroll.front().scrollPhase, 1);
    double travel = 0;
    for (const auto& w : scroll) travel += w.y;
    EXPECT_NE(travel, 0);
    const auto events = rig.of("event");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().state, 1);
    EXPECT_EQ(events.back().state, 4);
    for (const auto& e : events) EXPECT_EQ(e.type, 29) << "the scroll's phases only";
  }
  {
    TouchRig rig(0xB00D);
    rig.apply(touchMouseSettings());
    rig.injected.clear();
    rig.stroke(2, 0.01, 0, 40, 0.4, true);
    const auto events = rig.of("event");
    EXPECT_EQ(kinds(events), std::vector<std::string>{"29/16"}) << "two fingers sideways: a page swipe";
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().state, 1);
    EXPECT_EQ(events.back().state, 4);
    EXPECT_TRUE(rig.of("scroll").empty());
  }
}

TEST(TouchRig, WithoutTrackingSpeedReportsAreIgnored) {
  TouchRig rig(0xB00C);
  rig.apply(without(with(touchpadSettings(), "threeFingerDrag", on()), "trackingSpeed"));
  EXPECT_FALSE(rig.gestureDevice().engineConfigured());
  rig.legacy.driver->clearCalls();
  rig.injected.clear();
  rig.stroke(3, 0.004, 0, 30);
  rig.stroke(2, 0, 0.008, 20, 0.2);
  EXPECT_TRUE(rig.injected.empty());
  EXPECT_TRUE(rig.buttonPosts().empty()) << ::testing::PrintToString(rig.buttonPosts());
}

}  // namespace

