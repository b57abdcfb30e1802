#include <gtest/gtest.h>

#include <cmath>

#include "Mac/Daemon/touch/QBGestureDeviceMouse.h"
#include "Mac/Daemon/touch/QBGestureDeviceTrackpad.h"
#include "TouchFakes.h"
#include "TouchSettings.h"

namespace {

using namespace touchtest;
using namespace gesture;

struct ScrollingTest : ::testing::Test {
  DeviceRig rig;
  Calls driverCalls;
  std::unique_ptr<touch::QBGestureDeviceTrackpad> pad;

  // A touchpad at the given scrolling speed setting.
  void makePad(int scrollingSpeed = 86, bool inertia = true) {
    pad = std::make_unique<touch::QBGestureDeviceTrackpad>(rig.environment());
    pad->setDriverClient(std::make_unique<RecordingDriver>(driverCalls));
    pad->setDeviceMaxXMaxYResXResYOrgQuadrant(2835, 2356, 600, 600, 1);
    pad->setupDeviceGblSettings(with(touchpadSettings(), "scrollingSpeed", n(scrollingSpeed)),
                                with(globalSettings(), "touchpadScrollingInertia", on(inertia)));
    ASSERT_TRUE(pad->engineConfigured());
    rig.injected.clear();
  }
  void give(uint32_t id, uint32_t status, eGestureDirection direction, double dx, double dy, double vx, double vy) {
    GestureInfo info;
    info.gestureId = static_cast<eGestureId>(id);
    info.status = static_cast<eGestureStatus>(status);
    info.initialDirection = direction;
    info.deltaX = dx, info.deltaY = dy, info.velocityX = vx, info.velocityY = vy;
    pad->handleGestureActiontimeFingertimeFingersFingercount(info, rig.nowNs(), rig.nowNs(), {}, 0);
  }
  std::vector<Injected> wheel() const { return rig.of("scroll"); }
};

TEST_F(ScrollingTest, AccelerationCurveAndMultiplier) {
  makePad(86);  // scroll speed 1.0
  EXPECT_NEAR(pad->screenIPSFromFingerIPSSmoothed(1, 10), 8 + (30 - 8) * (10 - 0.3) / 19.7, 1e-9);
  EXPECT_NEAR(pad->screenIPSFromFingerIPSSmoothed(2, 150), 8, 1e-9);
  EXPECT_NEAR(pad->screenIPSFromFingerIPSSmoothed(1, -0.15), 6, 1e-9);
  makePad(50);  // scroll speed 0.6875: every gain g becomes (g - 1) × 0.6875 + 1
  EXPECT_NEAR(pad->screenIPSFromFingerIPSSmoothed(1, 0), 3 * 0.6875 + 1, 1e-9);
  EXPECT_NEAR(pad->screenIPSFromFingerIPSSmoothed(1, 20), 29 * 0.6875 + 1, 1e-9);
  touch::QBGestureDeviceMouse mouse(rig.environment());
  EXPECT_NEAR(mouse.screenIPSFromFingerIPSSmoothed(1, 5), 8, 1e-9);

  using D = touch::QBGestureDevice;
  EXPECT_DOUBLE_EQ(D::multiplierBasedOnOrthagonalityAndSpeed(1, 0), 1);
  EXPECT_DOUBLE_EQ(D::multiplierBasedOnOrthagonalityAndSpeed(0, 0), 0);
  const double k = std::atan((2 - 1 / std::sqrt(2.0)) * 6.14205039) / 3.1415927 + 0.5;
  EXPECT_NEAR(D::multiplierBasedOnOrthagonalityAndSpeed(1, 1), k, 1e-12);
  EXPECT_NEAR(k, 0.9601, 1e-4);
}

TEST_F(ScrollingTest, PanPostsPhasesWheelAndInertiaThatDecays) {
  makePad(86);
  give(GesturePanScroll, gestureStarted, directionUp, 0.3, 0.001, 5, 2);
  give(GesturePanScroll, gestureOngoing, directionUp, 0.3, 0.001, 5, 2);
  give(GesturePanScroll, gestureStopped, directionUp, 0.0, 0.001, 5, 2);
  const auto events = rig.of("event");
  ASSERT_EQ(events.size(), 6u);
  // Started: begin pair with the direction's mask, then the change; stopped: the end.
  EXPECT_EQ(events[0].subtype, 0);
  EXPECT_EQ(events[1].begend, 61);
  EXPECT_EQ(events[1].mask, 1u);
  EXPECT_EQ(events[1].dx, -0.0);  // up: no horizontal motion
  EXPECT_EQ(events[1].dy, 1);
  EXPECT_EQ(events[2].state, 1);
  EXPECT_EQ(events[3].state, 2);
  EXPECT_EQ(events[4].begend, 62);
  EXPECT_EQ(events[5].state, 4);
  const auto started = wheel();
  ASSERT_GE(started.size(), 3u);
  EXPECT_EQ(started[0].scrollPhase, 1);
  EXPECT_EQ(started[1].scrollPhase, 2);
  EXPECT_EQ(started[0].x, 0);  // no horizontal wheel motion upwards, however fast
  EXPECT_GT(started[0].y, 0);
  // Stopped fast: the end of the wheel sequence, then momentum from a timer.
  EXPECT_EQ(started[2].scrollPhase, 4);
  EXPECT_EQ(pad->wheelInertiaCallbacksActiveCount(), 1);
  rig.loop.advance(std::chrono::seconds(5));
  const auto all = wheel();
  std::vector<Injected> momentum(all.begin() + 3, all.end());
  ASSERT_GE(momentum.size(), 3u);
  EXPECT_EQ(momentum.front().inertia, 1);
  EXPECT_EQ(momentum[1].inertia, 2);
  EXPECT_EQ(momentum.back().inertia, 3);
  EXPECT_EQ(momentum.back().y, 0);
  // Each step decays the velocity v (amount / 1.2) to v × 0.955 × |v| / (0.07 + |v|).
  for (size_t i = 1; i + 1 < momentum.size(); ++i) {
    const double v = momentum[i - 1].y / 1.2;
    EXPECT_NEAR(momentum[i].y / 1.2, v * 0.955 * std::fabs(v) / (0.07 + std::fabs(v)), 1e-9) << i;
  }
  // Steps 12 ms apart on the loop's clock.
  EXPECT_EQ(momentum[1].time - momentum[0].time, 12000000u);
  EXPECT_EQ(pad->wheelInertiaCallbacksActiveCount(), 0);
}

TEST_F(ScrollingTest, NoInertiaWhenSlowCancelledOrSwitchedOff) {
  struct Case {
    const char* name;
    uint32_t endStatus;
    double velocity;
    bool inertia;
  } cases[] = {{"slow lift", gestureStopped, 0.05, true},
               {"cancelled", gestureCancelled, 5, true},
               {"inertia off", gestureStopped, 5, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    makePad(86, c.inertia);
    give(GesturePanScroll, gestureStarted, directionDown, 0, -0.01, 0, -c.velocity);
    give(GesturePanScroll, gestureOngoing, directionDown, 0, -0.01, 0, -c.velocity);
    give(GesturePanScroll, c.endStatus, directionDown, 0, -0.01, 0, -c.velocity);
    EXPECT_EQ(pad->wheelInertiaCallbacksActiveCount(), 0);
    rig.loop.advance(std::chrono::seconds(1));
    for (const auto& w : wheel()) EXPECT_EQ(w.inertia, 0);
  }
}

TEST_F(ScrollingTest, ALongVerticalDragBoostsTheFirstSteps) {
  makePad(86);
  give(GesturePanScroll, gestureStarted, directionDown, 0, -0.5, 0, -8);
  give(GesturePanScroll, gestureOngoing, directionDown, 0, -0.5, 0, -8);
  give(GesturePanScroll, gestureStopped, directionDown, 0, -0.5, 0, -8);
  rig.loop.advance(std::chrono::seconds(10));
  const auto all = wheel();
  std::vector<Injected> momentum;
  for (const auto& w : all)
    if (w.inertia != 0) momentum.push_back(w);
  ASSERT_GE(momentum.size(), 3u);
  // The first steps speed up (divided by 0.955) before the decay begins.
  EXPECT_NEAR(momentum[1].y / momentum[0].y, 1 / 0.955, 1e-9);
  EXPECT_LT(std::fabs(momentum.back().y), 1e-12);
}

TEST_F(ScrollingTest, AFlickEndEndsRunningInertiaAtOnce) {
  makePad(86);
  give(GesturePanScroll, gestureStarted, directionDown, 0, -0.001, 0, -8);
  give(GesturePanScroll, gestureStopped, directionDown, 0, -0.001, 0, -8);
  ASSERT_EQ(pad->wheelInertiaCallbacksActiveCount(), 1);
  rig.loop.advance(std::chrono::milliseconds(12));
  const size_t before = wheel().size();
  give(GestureFlick, gestureStopped, directionDown, 0, 0, 0, 0);
  const auto after = wheel();
  ASSERT_EQ(after.size(), before + 1);
  EXPECT_EQ(after.back().inertia, 3);
  EXPECT_EQ(after.back().y, 0);
  rig.loop.advance(std::chrono::seconds(1));
  EXPECT_EQ(wheel().size(), before + 1);
  EXPECT_EQ(pad->wheelInertiaCallbacksActiveCount(), 0);
}

TEST_F(ScrollingTest, AFlickWithoutFingersStartsInertia) {
  makePad(86);
  give(GestureFlick, gestureStarted, directionRight, 0, 0, 6, 0);
  EXPECT_EQ(pad->wheelInertiaCallbacksActiveCount(), 1);
  rig.loop.advance(std::chrono::seconds(5));
  const auto momentum = wheel();
  ASSERT_GE(momentum.size(), 2u);
  EXPECT_EQ(momentum.front().inertia, 1);
  EXPECT_GT(momentum.front().x, 0);
  EXPECT_EQ(momentum.front().y, 0);
}

TEST_F(ScrollingTest, AbandonedInertiaCallbacksCountThemselvesOut) {
  makePad(86);
  pad->requestWheelInertiaCallbackCurtimeWhy(12000000, rig.nowNs(), "first");
  pad->requestWheelInertiaCallbackCurtimeWhy(12000000, rig.nowNs(), "second");
  EXPECT_EQ(pad->wheelInertiaCallbacksActiveCount(), 2);
  rig.loop.advance(std::chrono::milliseconds(13));
  EXPECT_EQ(pad->wheelInertiaCallbacksActiveCount(), 0);
}

}  // namespace
