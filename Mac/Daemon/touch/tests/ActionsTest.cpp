/*
 * Feeds hand-made gesture records and raw reports to a touchpad or touch mouse device and checks
 * what comes out. Button posts arrive as strings in driverCalls, everything else as entries in the
 * rig's injected list, and Dock preference writes in the fake below. The fixture builds a
 * configured device and empties both records, so a test sees only what its own input caused.
 * Several tests send a series of records to one device, where the order matters because the device
 * carries a gesture's state from start to stop.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Mac/Daemon/touch/QBGestureDeviceMouse.h"
#include "Mac/Daemon/touch/QBGestureDeviceTrackpad.h"
#include "Mac/Daemon/touch/QBGestureSync.h"
#include "Platform/input/DesktopCommands.h"
#include "TouchFakes.h"
#include "TouchSettings.h"

namespace {

using namespace touchtest;
using namespace gesture;

// Dock preferences that answer the stored values and record what is set.
class FakeDockPreferences final : public GesturePreferences {
 public:
  // Always returns a value: operator[] adds an unknown key as false, so a preference that a test
  // did not set reads as off.
  std::optional<std::map<std::string, bool>> copy(const std::vector<std::string>& keys) override {
    std::map<std::string, bool> out;
    for (const auto& k : keys) out[k] = values[k];
    return out;
  }
  // std::map iterates in key order, so the entries of one call are recorded alphabetically,
  // whatever order the caller added them in.
  void set(const std::map<std::string, bool>& changes) override {
    for (const auto& [k, v] : changes) {
      values[k] = v;
      sets.push_back(k + "=" + (v ? "1" : "0"));
    }
  }
  std::map<std::string, bool> values;
  std::vector<std::string> sets;
};

// Members are destroyed in reverse order, so the device goes before the driverCalls and rig it
// works with.
struct ActionsTest : ::testing::Test {
  DeviceRig rig;
  Calls driverCalls;
  FakeDockPreferences dock;
  std::unique_ptr<touch::QBGestureDevice> device;

  // The rig's dock sync has no desktop layer: the Dock actions fall back to the launcher.
  void SetUp() override { rig.dockSync.setPreferences(&dock); }
  // Restore() runs while the fake is still attached; the pointer is cleared last, because the fake
  // is destroyed before the rig.
  void TearDown() override {
    rig.dockSync.Restore();
    rig.dockSync.setEnable(false);
    rig.dockSync.setPreferences(nullptr);
  }

  void makePad(plist::Dictionary settings = touchpadSettings()) {
    auto pad = std::make_unique<touch::QBGestureDeviceTrackpad>(rig.environment());
    pad->setDriverClient(std::make_unique<RecordingDriver>(driverCalls));
    // 2835 units at 600 per inch make the pad 4.725 inches wide, the width that appears in the
    // swipe expectation below.
    pad->setDeviceMaxXMaxYResXResYOrgQuadrant(2835, 2356, 600, 600, 1);
    pad->setupDeviceGblSettings(settings, globalSettings());
    ASSERT_TRUE(pad->engineConfigured());
    device = std::move(pad);
    // Configuring the device may already post to the driver or inject; both records are emptied so
    // that expectations start from nothing.
    driverCalls.take();
    rig.injected.clear();
  }
  void makeMouse(plist::Dictionary settings = touchMouseSettings()) {
    auto mouse = std::make_unique<touch::QBGestureDeviceMouse>(rig.environment());
    mouse->setDriverClient(std::make_unique<RecordingDriver>(driverCalls));
    mouse->setDeviceMaxXMaxYResXResYOrgQuadrant(2820, 1428, 600, 600, 1);  // 4.7 inches wide
    mouse->setupDeviceGblSettings(settings, globalSettings());
    ASSERT_TRUE(mouse->engineConfigured());
    device = std::move(mouse);
    driverCalls.take();
    rig.injected.clear();
  }
  // Takes plain integers so that tables and loops can list ids and statuses; deltas, progress and
  // the other values keep the GestureInfo defaults until a test sets them.
  GestureInfo record(uint32_t id, uint32_t status, eGestureDirection direction = directionNone) {
    GestureInfo info;
    info.gestureId = static_cast<eGestureId>(id);
    info.status = static_cast<eGestureStatus>(status);
    info.initialDirection = direction;
    return info;
  }
  // The points are default-constructed and the times are the same for every record, so results
  // come from the record and the finger count alone. Zero fingers pass an empty list, as at the
  // end of a gesture.
  void give(const GestureInfo& info, int fingers = 1) {
    std::vector<TouchPoint> points(fingers);
    device->handleGestureActiontimeFingertimeFingersFingercount(info, 1000, 900, points, fingers);
  }
};

TEST_F(ActionsTest, ClicksGoToTheDriver) {
  struct Case {
    const char* name;
    uint32_t id;
    std::vector<uint32_t> statuses;
    std::vector<std::string> posts;
  } cases[] = {
      {"tap", GestureTapClick, {gestureStarted, gestureOngoing, gestureStopped}, {"button 1 1", "button 1 0"}},
      {"third-finger tap", Gesture2Fingers3rdFingerTap, {gestureStarted, gestureStopped}, {"button 1 1", "button 1 0"}},
      {"tap with status tracking", GestureTapClick, {gestureTracking}, {}},
      {"three-finger drag", Gesture3FingerDrag, {gestureStarted, gestureOngoing, gestureStopped},
       {"button 1 1", "button 1 0"}},
      {"delayed tap-drag is a drag", GestureTapDrag, {gestureStarted, gestureStopped}, {"button 1 1", "button 1 0"}},
      {"secondary click", Gesture2FingerSingleTap, {gestureStarted, gestureStopped}, {"button 2 1", "button 2 0"}},
      {"one-finger double tap double-clicks", Gesture1FingerDoubleTap, {gestureStarted, gestureStopped},
       {"button 1 1", "button 1 0", "button 1 1", "button 1 0"}},
  };
  // One pad serves all cases, so each also shows that the case before it left no button held or
  // post pending. take() empties the list between them.
  makePad();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (uint32_t s : c.statuses) give(record(c.id, s));
    EXPECT_EQ(driverCalls.take(), c.posts);
  }
}

TEST_F(ActionsTest, ReplaySkipsTheDriverPostsOfDragsButNotOfTaps) {
  makePad();
  ASSERT_TRUE(device->setPlaybackModeSpeedSilent(true, 1, true));
  // The two-finger tap, a click on button 2 in the test above, is held back in this mode like the
  // drag; the plain tap still presses button 1. The empty check has to come before that tap.
  give(record(Gesture3FingerDrag, gestureStarted));
  give(record(Gesture2FingerSingleTap, gestureStarted));
  EXPECT_TRUE(driverCalls.take().empty());
  give(record(GestureTapClick, gestureStarted));
  EXPECT_EQ(driverCalls.take(), (std::vector<std::string>{"button 1 1"}));
}

TEST_F(ActionsTest, CursorMotionWhereTheDriverDoesNotMoveThePointer) {
  makeMouse();
  // 200 × 4.7 × 0.01 is 9.4, and 9.4^1.2 is about 14.7, which truncates to 14. Opposite deltas
  // both give -14, so the horizontal sign is flipped and the vertical one kept.
  auto info = record(Gesture1FingerCursor, gestureOngoing);
  info.deltaX = 0.01;
  info.deltaY = -0.01;
  give(info);
  const auto motion = rig.of("motion");
  ASSERT_EQ(motion.size(), 1u);
  EXPECT_EQ(motion[0].x, -14);  // −trunc((200 × 4.7 × 0.01)^1.2)
  EXPECT_EQ(motion[0].y, -14);
  EXPECT_EQ(motion[0].type, 5);
  // makePad() clears the injected list, so the empty result below cannot be hiding the mouse's
  // motion.
  makePad();  // the touchpad's driver moves the pointer itself
  give(info);
  EXPECT_TRUE(rig.of("motion").empty());
}

TEST_F(ActionsTest, VerticalDockSwipeMasksTheFirstProgressStepAndBendsTheDock) {
  makePad(with(with(touchpadSettings(), "missionControlValue", n(0)), "appExposeValue", n(0)));
  dock.values = {{"showMissionControlGestureEnabled", false}, {"showAppExposeGestureEnabled", false}};
  // Each record yields one event. Of the two ongoing records, which are identical, only the first
  // carries mask 1.
  for (uint32_t s : {gestureStarted, gestureOngoing, gestureOngoing, gestureStopped}) {
    auto info = record(Gesture3FingerVerticalSwipe, s, directionUp);
    info.progress = 0.2;
    give(info, 3);
  }
  const auto events = rig.of("event");
  ASSERT_EQ(events.size(), 4u);
  std::vector<unsigned> masks;
  for (const auto& e : events) masks.push_back(e.mask);
  EXPECT_EQ(masks, (std::vector<unsigned>{0, 1, 0, 0}));
  EXPECT_EQ(events[0].type, 30);
  EXPECT_EQ(events[0].subtype, 23);
  EXPECT_EQ(events[0].motion, 2);
  // The width cancels out, leaving -0.2 / 0.6, about -0.333: an upward swipe with positive
  // progress is injected as negative.
  EXPECT_NEAR(events[0].progress, -0.2 * 4.725 / (0.6 * 4.725), 1e-12);
  // Mission Control and application windows wanted on; the Dock had both off.
  EXPECT_EQ(dock.sets, (std::vector<std::string>{"showAppExposeGestureEnabled=1", "showMissionControlGestureEnabled=1"}));
  // The sync is idle again after the stop, yet the list above holds no write that turns the two
  // preferences back off.
  EXPECT_EQ(rig.dockSync.state(), touch::QBGestureSync::StateIdle);
}

TEST_F(ActionsTest, SpreadPinchEndsCancelledWhenShort) {
  makePad();
  // The size of the progress decides, not its sign: 0.2 either way ends in state 8, cancelled, and
  // 0.35 either way in state 4. The limit therefore lies between the two.
  for (auto [progress, state] : {std::pair{0.2, 8}, {-0.2, 8}, {0.35, 4}, {-0.35, 4}}) {
    rig.injected.clear();
    give(record(Gesture4FingerSpreadPinch, gestureStarted, directionExpand), 4);
    give(record(Gesture4FingerSpreadPinch, gestureOngoing, directionExpand), 4);
    // Only the stop record carries progress, so the outcome here rests on the value at the end of
    // the gesture.
    auto stop = record(Gesture4FingerSpreadPinch, gestureStopped, directionExpand);
    stop.progress = progress;
    give(stop, 0);
    const auto events = rig.of("event");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].state, 1);
    EXPECT_EQ(events[1].mask, 16u);
    EXPECT_EQ(events[2].state, state) << progress;
  }
}

TEST_F(ActionsTest, EdgeSwipeTogglesNotificationCentreOnce) {
  makePad();
  // Three ongoing records all report -0.5; the toggle must fire for one of them and not repeat,
  // and no gesture event may go out beside it.
  for (uint32_t s : {gestureStarted, gestureOngoing, gestureOngoing, gestureOngoing, gestureStopped}) {
    auto info = record(Gesture2FingerEdgeSwipe, s);
    info.progress = s == gestureStarted ? 0.0 : -0.5;
    give(info, 2);
  }
  EXPECT_EQ(rig.of("notificationCenterToggle").size(), 1u);
  EXPECT_TRUE(rig.of("event").empty());
}

TEST_F(ActionsTest, PanThatStartsClosingNotificationCentreStaysAClosingSwipe) {
  makePad();
  rig.injection->notificationCenterOpen = true;
  auto start = record(GesturePanScroll, gestureStarted, directionRight);
  start.deltaX = 0.05;
  give(start, 2);
  // The second record moves vertically, which could pass for a scroll. The gesture keeps the role
  // it took at its start, so this too has to come out as type 31.
  auto turn = record(GesturePanScroll, gestureOngoing, directionRight);
  turn.deltaY = 0.3;
  give(turn, 2);
  give(record(GesturePanScroll, gestureStopped, directionRight), 0);
  const auto events = rig.of("event");
  ASSERT_EQ(events.size(), 3u);
  for (const auto& e : events) EXPECT_EQ(e.type, 31);
  EXPECT_EQ(events[2].state, 8);  // not far enough: cancelled
  EXPECT_TRUE(rig.of("scroll").empty());
}

TEST_F(ActionsTest, ZoomRotateAndLookUp) {
  makePad();
  auto zoom = record(Gesture2FingerSpreadPinch, gestureOngoing, directionContract);
  // The expected progress of -0.75 is 1.5 times this factor. The record is ongoing with no start
  // before it, and it still injects.
  zoom.zoomFactor = -0.5;
  give(zoom, 2);
  auto rotate = record(GestureRotate, gestureStarted, directionCW);
  rotate.angle = 0.3;
  give(rotate, 2);
  give(record(Gesture3FingerDoubleTap, gestureStarted), 3);
  give(record(Gesture2FingerDoubleTap, gestureStarted), 2);
  // One injection per record, in the order given; the assertion also guards the indexing below.
  ASSERT_EQ(rig.injected.size(), 4u);
  EXPECT_EQ(rig.injected[0].call, "zoom");
  EXPECT_DOUBLE_EQ(rig.injected[0].progress, -0.75);
  EXPECT_EQ(rig.injected[0].mask, 32u);
  EXPECT_EQ(rig.injected[1].call, "rotate");
  EXPECT_EQ(rig.injected[1].mask, 64u);
  EXPECT_EQ(rig.injected[2].call, "lookup");
  EXPECT_EQ(rig.injected[3].subtype, 22);  // the smart-zoom toggle
}

TEST_F(ActionsTest, TouchMouseDoubleTapsAndLowerClick) {
  makeMouse(with(with(with(with(touchMouseSettings(), "lookUp", on()), "lookupValue", n(3)), "missionControl", on()),
                 "missionControlValue", n(5)));
  // processButtons() is called on the mouse type; the reference cast throws if the device is of
  // another class.
  auto& mouse = dynamic_cast<touch::QBGestureDeviceMouse&>(*device);
  give(record(Gesture2FingerDoubleTap, gestureStarted), 2);  // look up won over smart zoom
  ASSERT_EQ(rig.injected.size(), 1u);
  EXPECT_EQ(rig.injected[0].call, "lookup");
  // The lower button runs Mission Control; without a desktop handler the launcher's.
  mouse.processButtons(0x04);
  // Press and release together add one injection, so the action does not run a second time on
  // release.
  mouse.processButtons(0x00);
  ASSERT_EQ(rig.injected.size(), 2u);
  EXPECT_EQ(rig.injected[1].call, "dock 0");
}

TEST_F(ActionsTest, AHeldLowerButtonActsOnceAcrossAnEmptyFrame) {
  makeMouse(with(with(with(touchMouseSettings(), "smartZoom", on(false)), "launchpad", on()), "launchpadValue", n(3)));
  // Button bit 0x04 is set in both reports, with an empty frame after each. Were the empty frame
  // taken as a release, the second report would look like a new press and give two Dock actions
  // instead of one.
  for (int i = 0; i < 2; ++i) {
    device->processReport({}, 0, 1000000000 + i * 20000000, 0, 0, 0x04);
    device->processEmptyFrame(1010000000 + i * 20000000);
  }
  // The real release comes as a report with no button bits, and it must not add another action.
  device->processReport({}, 0, 1100000000, 0, 0, 0x00);
  EXPECT_EQ(rig.of("dock 3").size(), 1u);
}

}  // namespace
