// The wheel handler and its filters on fake clocks: the hysteresis's tuning keys and dead
// band, ratchet detection, the disturbance filter, the acceleration curve and what one
// wheel movement posts.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <vector>

#include "Mac/Daemon/features/tests/ManualWheelClock.h"
#include "Mac/Daemon/features/tests/TestWheelServices.h"
#include "Mac/Daemon/features/wheel/QBWheelMouseHandler.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/input/OutputQueue.h"
#include "Platform/input/RecordingSink.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "Mac/Common/tests/TempDir.h"

namespace {

class WheelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = ::corv::testing::makeTestFolder(std::string("corv-wheel-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
  }
  defaults::UserDefaults& tuning() {
    if (!defaults_) defaults_ = std::make_unique<defaults::UserDefaults>("com.corvane.test.wheel", folder);
    return *defaults_;
  }
  void advanceMs(double ms) { upTime += static_cast<std::uint64_t>(ms * 1e6); }

  std::filesystem::path folder;
  std::unique_ptr<defaults::UserDefaults> defaults_;
  // The clock of the test's filters and handlers.
  agent_testing::ManualWheelClock clock;
  std::uint64_t& upTime = clock.upTime;
  // What the test's handlers post through and ask about Shift (held while `shift` is).
  agent_testing::TestWheelServices wheels{clock};
  bool& shift = wheels.shift;
};

TEST_F(WheelTest, HysteresisTuningKeysFollowTheirTable) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, plist::Value>> values;
    unsigned freespin, ratchet;
    double time;
    unsigned freespinMax, ratchetMax;
  } cases[] = {
      {"unset", {}, 4, 1, 1.0, 4, 1},
      {"negatives", {{QBWheelHysteresis::kFreespinKey, -3}, {QBWheelHysteresis::kRatchetKey, -1},
                     {QBWheelHysteresis::kTimeKey, -2.0}}, 0, 0, 0.0, 0, 0},
      {"values", {{QBWheelHysteresis::kFreespinKey, 6}, {QBWheelHysteresis::kRatchetKey, 2},
                  {QBWheelHysteresis::kTimeKey, 0.5}}, 6, 2, 0.5, 6, 2},
      {"negative dampers double", {{QBWheelHysteresis::kFreespinDamperKey, -1},
                                   {QBWheelHysteresis::kRatchetDamperKey, -1}}, 4, 1, 1.0, 8, 2},
      {"dampers capped at twice", {{QBWheelHysteresis::kFreespinDamperKey, 100},
                                   {QBWheelHysteresis::kRatchetDamperKey, 1}}, 4, 1, 1.0, 8, 1},
      {"time not a number", {{QBWheelHysteresis::kTimeKey, std::nan("")}}, 4, 1, 0.0, 4, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* key : {QBWheelHysteresis::kFreespinKey, QBWheelHysteresis::kRatchetKey, QBWheelHysteresis::kTimeKey,
                            QBWheelHysteresis::kFreespinDamperKey, QBWheelHysteresis::kRatchetDamperKey})
      tuning().remove(key);
    for (const auto& [key, value] : c.values) tuning().set(key, value);
    QBWheelHysteresis hysteresis(tuning(), clock);
    EXPECT_EQ(hysteresis.freespinSetting(), c.freespin);
    EXPECT_EQ(hysteresis.ratchetSetting(), c.ratchet);
    EXPECT_EQ(hysteresis.timeSetting(), c.time);
    EXPECT_EQ(hysteresis.freespinMax(), c.freespinMax);
    EXPECT_EQ(hysteresis.ratchetMax(), c.ratchetMax);
  }
}

TEST_F(WheelTest, HysteresisSwallowsTheFirstCountAfterAPauseOrAReversal) {
  QBWheelHysteresis hysteresis(tuning(), clock);  // rest value and cap 1, one step a second
  hysteresis.setWheelMultiplier(8);
  // (ms since the previous count, steps in) -> steps out
  struct Step {
    double afterMs;
    int in, out;
  } steps[] = {
      {0, 1, 0},     // the first count relaxes the counters to 1 and is swallowed
      {10, 1, 1},    {10, 1, 1},
      {10, -1, 0},   // reversal
      {10, -1, -1},  {10, 1, 0},  // and back
      {1500, 1, 0},   // after a pause of a second the first count is swallowed...
      {10, 1, 1},
      {1500, -1, 0},  // ...in either direction
      {10, 0, 0},
  };
  for (const auto& step : steps) {
    advanceMs(step.afterMs);
    EXPECT_EQ(hysteresis.filterWheelMotion(step.in), step.out) << "after " << step.afterMs << " ms, " << step.in;
  }

  // A plain wheel is never filtered.
  QBWheelHysteresis plain(tuning(), clock);
  plain.setWheelMultiplier(3);
  EXPECT_EQ(plain.filterWheelMotion(1), 1);
  EXPECT_EQ(plain.filterWheelMotion(-1), -1);
}

// The relaxation follows the uptime, never the wall clock (which a time server or the
// user may set back or forward while the wheel turns): one step per whole time setting.
TEST_F(WheelTest, HysteresisRelaxesOnTheUptimeClock) {
  tuning().set(QBWheelHysteresis::kRatchetKey, 2);
  tuning().set(QBWheelHysteresis::kRatchetDamperKey, 4);
  QBWheelHysteresis hysteresis(tuning(), clock);  // rest value 2, cap 4, one step a second
  hysteresis.setWheelMultiplier(8);
  advanceMs(10000);
  EXPECT_EQ(hysteresis.filterWheelMotion(6), 4);  // relaxed to 2, two swallowed
  EXPECT_EQ(hysteresis.positive(), 0);
  EXPECT_EQ(hysteresis.negative(), 4);
  advanceMs(999);
  EXPECT_EQ(hysteresis.filterWheelMotion(1), 1);  // under a second: no relaxation
  advanceMs(1000);
  EXPECT_EQ(hysteresis.filterWheelMotion(1), 0);  // one step: positive 0 -> 1, swallowed
  EXPECT_EQ(hysteresis.negative(), 4);            // 4 -> 3, charged again to the cap
  advanceMs(2000);
  EXPECT_EQ(hysteresis.filterWheelMotion(-3), -1);  // two steps: negative 4 -> 2, two swallowed
}

TEST_F(WheelTest, HysteresisRelaxesFullyWithoutATimeOrAfterMoreStepsThanAnIntHolds) {
  for (double time : {-1.0, 1e-12}) {
    SCOPED_TRACE(time);
    tuning().set(QBWheelHysteresis::kTimeKey, time);
    tuning().set(QBWheelHysteresis::kRatchetKey, 3);
    QBWheelHysteresis hysteresis(tuning(), clock);
    hysteresis.setWheelMultiplier(8);
    EXPECT_EQ(hysteresis.filterWheelMotion(5), 2);  // relaxed to 3, three swallowed
    EXPECT_EQ(hysteresis.positive(), 0);
    advanceMs(1000);
    EXPECT_EQ(hysteresis.filterWheelMotion(5), 2);  // relaxed fully again
  }
}

TEST_F(WheelTest, RatchetDetectionCountsWholeRatchets) {
  QBWheelRatchetDetect ratchet;
  ratchet.setWheelMultiplier(8);
  std::vector<int> steps, positions;
  for (int i = 0; i < 9; ++i) {
    steps.push_back(ratchet.ratchetSteps(1));
    positions.push_back(ratchet.position());
  }
  EXPECT_EQ(steps, (std::vector<int>{0, 0, 0, 0, 8, 0, 0, 0, 0}));
  EXPECT_EQ(positions, (std::vector<int>{1, 2, 3, 4, -3, -2, -1, 0, 1}));
  EXPECT_EQ(ratchet.ratchetSteps(-5), -8);  // 1 - 5 = -4 wraps to 4: one ratchet back
  EXPECT_EQ(ratchet.position(), 4);

  struct Reset {
    const char* what;
    std::function<void()> act;
    int position;
  } resets[] = {
      {"a report 1.9 s later keeps the position", [&] { ratchet.timeSinceLastReport(1.9); }, 4},
      {"2 s without a report", [&] { ratchet.timeSinceLastReport(2.0); }, 0},
      {"a multiplier change", [&] { ratchet.ratchetSteps(2), ratchet.setWheelMultiplier(4); }, 0},
  };
  for (const auto& reset : resets) {
    SCOPED_TRACE(reset.what);
    reset.act();
    EXPECT_EQ(ratchet.position(), reset.position);
  }
  ratchet.setWheelMultiplier(1);
  EXPECT_EQ(ratchet.ratchetSteps(3), 3);
  ratchet.setWheelMultiplier(0);  // no ratchet to follow, no division by zero
  EXPECT_EQ(ratchet.ratchetSteps(-2), -2);
}

TEST_F(WheelTest, DisturbanceFilterSwallowsTheSpinAfterADisturbance) {
  QBWheelDisturbanceFilter filter(tuning(), clock);
  EXPECT_EQ(filter.filterWheelMotionPeriodCount(2, 1), 2);  // no disturbance
  filter.wheelDisturbance();
  // Inside the 0.15 s window everything is swallowed and the speed remembered.
  for (int i = 0; i < 10; ++i) {
    advanceMs(10);
    EXPECT_EQ(filter.filterWheelMotionPeriodCount(6, 1), 0);
  }
  advanceMs(60);  // 0.16 s after the disturbance: the window is over
  // A spin slowing down in the same direction is still swallowed, its speed smoothed.
  struct Step {
    int motion;
    double spinning;
  } slowing[] = {{5, 5.5}, {4, 4.75}, {3, 3.875}};
  for (const auto& step : slowing) {
    advanceMs(10);
    EXPECT_EQ(filter.filterWheelMotionPeriodCount(step.motion, 1), 0) << step.motion;
    EXPECT_DOUBLE_EQ(filter.spinning(), step.spinning);
  }
  EXPECT_TRUE(filter.disturbed());
}

TEST_F(WheelTest, DisturbanceFilterLetsTheUsersOwnMotionThrough) {
  // Each case: a disturbance, motions of 6 in the window and 5 after it (speed 5.5),
  // then the motion under test; it passes and the filter goes idle.
  struct Case {
    const char* what;
    double afterMs;
    int motion;
  } cases[] = {
      {"faster by more than one per period", 10, 8},
      {"direction change", 10, -2},
      {"a pause longer than the stop time", 200, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QBWheelDisturbanceFilter filter(tuning(), clock);
    filter.wheelDisturbance();
    advanceMs(10);
    EXPECT_EQ(filter.filterWheelMotionPeriodCount(6, 1), 0);
    advanceMs(100);
    EXPECT_EQ(filter.filterWheelMotionPeriodCount(6, 1), 0);
    advanceMs(50);  // after the window, within the stop time
    EXPECT_EQ(filter.filterWheelMotionPeriodCount(5, 1), 0);
    EXPECT_DOUBLE_EQ(filter.spinning(), 5.5);
    advanceMs(c.afterMs);
    EXPECT_EQ(filter.filterWheelMotionPeriodCount(c.motion, 1), c.motion);
    EXPECT_FALSE(filter.disturbed());
    EXPECT_EQ(filter.spinning(), 0);
  }
}

TEST_F(WheelTest, DisturbanceFilterEdgeCases) {
  QBWheelDisturbanceFilter filter(tuning(), clock);
  filter.wheelDisturbance();
  advanceMs(10);
  EXPECT_EQ(filter.filterWheelMotionPeriodCount(7, 0), 7);  // no period count: unchanged
  EXPECT_EQ(filter.filterWheelMotionPeriodCount(3, 2), 0);  // recorded as speed 1
  EXPECT_DOUBLE_EQ(filter.spinning(), 1.0);
  // Within the window the filter goes on swallowing: its times are the monotonic uptime.
  EXPECT_EQ(filter.filterWheelMotionPeriodCount(2, 2), 0);
  EXPECT_EQ(filter.filterWheelMotionPeriodCount(2, 2), 0);
  // Without any recorded speed, the first motion after the window passes.
  QBWheelDisturbanceFilter quiet(tuning(), clock);
  quiet.wheelDisturbance();
  advanceMs(200);
  EXPECT_EQ(quiet.filterWheelMotionPeriodCount(4, 1), 4);
  EXPECT_FALSE(quiet.disturbed());

  struct Setting {
    double value;
    double disturbance;
  } settings[] = {{-1.0, 0}, {0.0, 0.15}, {0.3, 0.3}};
  for (const auto& setting : settings) {
    tuning().set(QBWheelDisturbanceFilter::kDisturbanceTimeKey, setting.value);
    filter.readPreferences();
    EXPECT_DOUBLE_EQ(filter.disturbanceTime(), setting.disturbance) << setting.value;
  }
  tuning().set(QBWheelDisturbanceFilter::kDisturbanceTimeKey, std::string("soon"));
  filter.readPreferences();
  EXPECT_EQ(filter.disturbanceTime(), 0);
  // Switched off: disturbances are ignored and nothing is ever swallowed.
  QBWheelDisturbanceFilter off(tuning(), clock);
  off.wheelDisturbance();
  EXPECT_FALSE(off.disturbed());
  advanceMs(10);
  EXPECT_EQ(off.filterWheelMotionPeriodCount(5, 1), 5);
}

TEST_F(WheelTest, AccelerationCurveScaledByTheSpeedSetting) {
  QBWheelMouseHandler handler{wheels};
  struct Case {
    double smoothed, gain;
  } cases[] = {{0.0, 1.0}, {0.2, 1.0}, {0.45, 3.75}, {0.6, 6.5}, {30, 6.5}, {90, 5.0}, {120, 3.5}, {500, 3.5}};
  for (const auto& c : cases) EXPECT_NEAR(handler.screenIPSFromFingerIPSSmoothed(2.0, c.smoothed), 2.0 * c.gain, 1e-9);
  handler.setScrollingSpeed(1.2);
  EXPECT_NEAR(handler.screenIPSFromFingerIPSSmoothed(-1.0, 30), -(11 * 1.2 + 1), 1e-9);
}

class WheelPosting : public WheelTest {
 protected:
  void SetUp() override {
    WheelTest::SetUp();
    handler.setScrollSink([this](const QBWheelMouseHandler::ScrollPost& post) { posts.push_back(post); });
  }
  // What a post of `wheel` counts must carry after `period` seconds at `smoothed` in/s.
  double expectedPixels(int wheel, double period, double smoothed, int multiplier = 1) {
    const double scale = 1.0 / (multiplier * QBWheelMouseHandler::kCountsPerInch);
    return 100 * handler.screenIPSFromFingerIPSSmoothed(scale * wheel / period, smoothed) * period;
  }

  QBWheelMouseHandler handler{wheels};
  std::vector<QBWheelMouseHandler::ScrollPost> posts;
};

// The last post time and the smoothed speed belong to the wheel services the handlers are
// made over: a second handler over the same services times its post against the first
// one's, a handler over other services posts as the first of its own.
TEST_F(WheelPosting, HandlersShareThePostStateOfTheirServicesOnly) {
  agent_testing::TestWheelServices otherWheels{clock};
  const double firstPostSpeed = std::fabs(2 / QBWheelMouseHandler::kCountsPerInch / 0.1) * 0.05;
  const struct {
    const char* what;
    WheelServices* services;
    bool shared;
  } rows[] = {{"a handler over the same services", &wheels, true},
              {"a handler over other services", &otherWheels, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    wheels.postState() = {};
    otherWheels.postState() = {};
    QBWheelMouseHandler second{*row.services};
    std::vector<QBWheelMouseHandler::ScrollPost> secondPosts;
    second.setScrollSink([&](const QBWheelMouseHandler::ScrollPost& post) { secondPosts.push_back(post); });

    handler.OnMouseWheelWithPeriodDeltaVDeltaH(1, 2, 0);
    ASSERT_NEAR(handler.smoothedSpeed(), firstPostSpeed, 1e-9);
    advanceMs(3);  // within the shortest period of the first handler's post
    second.OnMouseWheelWithPeriodDeltaVDeltaH(1, 2, 0);
    ASSERT_EQ(secondPosts.size(), 1u);
    const double period = row.shared ? 0.008 : 0.1;
    const double smoothed = row.shared ? firstPostSpeed * 0.95 + (2 / QBWheelMouseHandler::kCountsPerInch / 0.008) * 0.05
                                       : firstPostSpeed;
    EXPECT_NEAR(second.smoothedSpeed(), smoothed, 1e-9);
    EXPECT_NEAR(secondPosts[0].y, expectedPixels(2, period, smoothed), 1e-9);
    // The first handler's state moved only with a post over its own services.
    EXPECT_NEAR(handler.smoothedSpeed(), row.shared ? smoothed : firstPostSpeed, 1e-9);
    advanceMs(1000);
  }
}

TEST_F(WheelPosting, PeriodsClampBetweenEightMillisecondsAndATenth) {
  handler.OnMouseWheelWithPeriodDeltaVDeltaH(1, 2, 0);  // the first post: period 0.1
  ASSERT_EQ(posts.size(), 1u);
  double smoothed = std::fabs(2 / QBWheelMouseHandler::kCountsPerInch / 0.1) * 0.05;
  EXPECT_NEAR(posts[0].y, expectedPixels(2, 0.1, smoothed), 1e-9);
  EXPECT_NEAR(posts[0].yInches, 2 / QBWheelMouseHandler::kCountsPerInch, 1e-12);
  EXPECT_EQ(posts[0].x, 0);
  EXPECT_EQ(posts[0].timestamp, upTime);

  advanceMs(3);  // 3 ms later: 8 ms
  handler.OnMouseWheelWithPeriodDeltaVDeltaH(1, 2, 0);
  smoothed = smoothed * 0.95 + (2 / QBWheelMouseHandler::kCountsPerInch / 0.008) * 0.05;
  EXPECT_NEAR(handler.smoothedSpeed(), smoothed, 1e-9);
  EXPECT_NEAR(posts[1].y, expectedPixels(2, 0.008, smoothed), 1e-9);

  advanceMs(2000);  // 2 s later: a tenth, the smoothed speed starts over
  handler.OnMouseWheelWithPeriodDeltaVDeltaH(1, -1, 0);
  smoothed = (1 / QBWheelMouseHandler::kCountsPerInch / 0.1) * 0.05;
  EXPECT_NEAR(handler.smoothedSpeed(), smoothed, 1e-9);
  EXPECT_NEAR(posts[2].y, expectedPixels(-1, 0.1, smoothed), 1e-9);
  EXPECT_LT(posts[2].y, 0);

  // Zero counts post zero pixels.
  advanceMs(20);
  handler.OnMouseWheelWithPeriodDeltaVDeltaH(1, 0, 0);
  EXPECT_EQ(posts.back().y, 0);
  // No group at all for a count of 0.
  handler.OnMouseWheelWithPeriodDeltaVDeltaH(0, 5, 0);
  EXPECT_EQ(posts.size(), 4u);
}

TEST_F(WheelPosting, AGroupPostsItsDeltaCountTimesOverAThirdOfTheTimeEach) {
  handler.OnMouseWheelWithPeriodDeltaVDeltaH(1, 1, 0);
  advanceMs(60);
  handler.OnMouseWheelWithPeriodDeltaVDeltaH(3, 1, 0);
  ASSERT_EQ(posts.size(), 4u);
  double smoothed = (1 / QBWheelMouseHandler::kCountsPerInch / 0.1) * 0.05;
  for (int i = 1; i <= 3; ++i) {
    smoothed = smoothed * 0.95 + (1 / QBWheelMouseHandler::kCountsPerInch / 0.02) * 0.05;
    EXPECT_NEAR(posts[i].y, expectedPixels(1, 0.02, smoothed), 1e-9) << i;
  }
}

TEST_F(WheelPosting, ShiftOrHorizontalOnlyScrollsSidewaysAndNaturalScrollInverts) {
  struct Case {
    bool shift, horizontalOnly, natural;
    int xSign, ySign;
  } cases[] = {{false, false, false, 0, 1}, {true, false, false, -1, 0}, {false, true, false, -1, 0},
               {false, false, true, 0, -1}, {true, false, true, 1, 0}};
  for (const auto& c : cases) {
    shift = c.shift;
    handler.setHorizontalOnly(c.horizontalOnly);
    handler.setNaturalScroll(c.natural);
    advanceMs(20);
    handler.OnMouseWheelWithPeriodDeltaVDeltaH(1, 3, 0);
    const auto& post = posts.back();
    EXPECT_EQ((post.x > 0) - (post.x < 0), c.xSign);
    EXPECT_EQ((post.y > 0) - (post.y < 0), c.ySign);
    EXPECT_GT(c.xSign ? post.xInches : post.yInches, 0);
  }
}

TEST_F(WheelPosting, RatchetedWheelPostsInchesPerRatchetAndPixelsPerCount) {
  auto filtered = QBWheelMouseHandler::initWithFilters(wheels, tuning());
  filtered->setScrollSink([this](const QBWheelMouseHandler::ScrollPost& post) { posts.push_back(post); });
  filtered->setWheelMultiplier(8);
  std::vector<double> inches;
  std::vector<bool> moved;
  for (int i = 0; i < 9; ++i) {
    advanceMs(20);
    filtered->OnMouseWheelWithPeriodDeltaVDeltaH(1, 1, 0);
    inches.push_back(posts.back().yInches);
    moved.push_back(posts.back().y != 0);
  }
  const double ratchet = 8 / (8 * QBWheelMouseHandler::kCountsPerInch);
  EXPECT_EQ(inches, (std::vector<double>{0, 0, 0, 0, ratchet, 0, 0, 0, 0}));
  // The hysteresis swallows the first count; the rest move the page.
  EXPECT_EQ(moved, (std::vector<bool>{false, true, true, true, true, true, true, true, true}));
}

// The output the agent's wheel services make a handler (an injector of its own): wheel
// movements leave as wheel events of the virtual pointer, with the sign of the movement.
TEST_F(WheelTest, WheelMovementsLeaveThroughTheInjector) {
  runloop::ManualRunLoop loop;
  auto owned = std::make_unique<input::RecordingSink>();
  input::RecordingSink* sink = owned.get();
  input::OutputQueue queue(loop, std::move(owned));
  agent_testing::TestWheelServices queued(queue, clock);
  QBWheelMouseHandler handler{queued};

  auto wheelValues = [&] {
    std::vector<std::string> lines;
    for (const auto& line : sink->describe())
      if (line.find("REL_WHEEL") != std::string::npos) lines.push_back(line);
    return lines;
  };
  handler.OnMouseWheelWithPeriodDeltaVDeltaH(1, 4, 0);
  loop.runUntilIdle();
  const auto up = wheelValues();
  ASSERT_FALSE(up.empty());
  sink->clear();
  advanceMs(2000);
  handler.OnMouseWheelWithPeriodDeltaVDeltaH(1, -4, 0);
  loop.runUntilIdle();
  const auto down = wheelValues();
  ASSERT_EQ(down.size(), up.size());
  for (std::size_t i = 0; i < up.size(); ++i) {
    // The same magnitude the other way: "ptr REL_WHEEL_HI_RES 480" against "... -480".
    const auto value = [](const std::string& line) { return std::stol(line.substr(line.rfind(' ') + 1)); };
    EXPECT_EQ(value(up[i]), -value(down[i])) << up[i] << " / " << down[i];
    EXPECT_NE(value(up[i]), 0) << up[i];
  }
}

}  // namespace
