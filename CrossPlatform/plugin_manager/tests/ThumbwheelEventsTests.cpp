// The thumbwheel's acceleration filter and its speed smoothing as tables, then thumbwheel
// turns and plug-in task clicks through the host to the foreground application's plug-in.

#include <cmath>

#include "CrossPlatform/plugin_manager/src/LowPassFilter.h"
#include "CrossPlatform/plugin_manager/src/ThumbwheelFilter.h"
#include "CrossPlatform/plugin_manager/tests/DialHostFixture.h"

namespace plugin_test {
namespace {

constexpr int kMin = 10;
constexpr int kMax = 100;

TEST(LowPassFilter, WeightsTheHeldSamplesOldestFirstAndTheNewLikeTheNewest) {
  corvane::LowPassFilter<double, 4, corvane::Identity<double>, corvane::WeightIncreasing> filter;
  const double samples[] = {8, 4, 6, 10, 2};
  const double expected[] = {8, (8 + 4) / 2.0, (8 + 2 * 4 + 2 * 6) / 5.0, (8 + 2 * 4 + 3 * 6 + 3 * 10) / 9.0,
                             (4 + 2 * 6 + 3 * 10 + 3 * 2) / 9.0};
  for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(filter.Filter(samples[i]), expected[i]) << "sample " << i + 1;
  EXPECT_EQ(filter.Held(), 3);
  filter.Reset();
  EXPECT_DOUBLE_EQ(filter.Filter(5), 5);
}

double multiplier(double base, int sensitivity) {
  return std::pow(base, 0.8 + 0.3 * (std::pow(sensitivity, 1.05) - kMin) / (kMax - kMin));
}

TEST(ThumbwheelFilter, AccelerationTable) {
  struct Step {
    int dx;
    bool active;
    int period;
    int sensitivity;
    int result;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"speed 10 gives 1", {{1, true, 100, 10, 1}}},
      {"a slow turn at a high sensitivity stays at 1 a call", {{1, true, 100, 100, 1}, {1, true, 100, 100, 1}}},
      {"below 1 accumulates", {{0, true, 100, 50, 0}}},
      {"a very fast turn is capped at 1000", {{100, true, 10, 100, 1000}}},
      {"fast the other way, capped at -1000", {{-100, true, 10, 100, -1000}}},
      {"speed 5000 with sensitivity 100", {{5, true, 1, 100, static_cast<int>(std::lround(5 * multiplier(32, 100)))}}},
      {"the end of a gesture gives 0 and resets", {{5, false, 1, 100, 0}, {1, true, 100, 10, 1}}},
      {"after a fast start the smoothed speed stays high", {{5, true, 1, 100, 305}, {1, true, 100, 100, 61}}},
  };
  for (const Case& c : cases) {
    ThumbwheelFilter filter;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      EXPECT_EQ(filter.Filter(s.dx, s.active, s.period, kMin, kMax, s.sensitivity), s.result)
          << c.name << ", step " << i;
    }
  }
}

TEST(ThumbwheelFilter, PeriodZeroReusesTwoThirdsOfTheSpeed) {
  ThumbwheelFilter filter;
  filter.Filter(6, true, 100, kMin, kMax, 10);  // 60 counts per second
  EXPECT_DOUBLE_EQ(filter.speed(), 60);
  filter.Filter(1, true, 0, kMin, kMax, 10);
  EXPECT_DOUBLE_EQ(filter.speed(), 60 * 0.66);
  filter.Filter(1, false, 0, kMin, kMax, 10);
  EXPECT_DOUBLE_EQ(filter.speed(), 0);
  EXPECT_DOUBLE_EQ(filter.accumulator(), 0);
}

// -1.746 leaves 0.254 (the distance to the floor, -2), not -0.746.
TEST(ThumbwheelFilter, CarriesTheDistanceToTheFloorOfANegativeAccumulator) {
  ThumbwheelFilter filter;
  const double current = -1 * multiplier(2, 10);  // speed 20: base 2
  EXPECT_EQ(filter.Filter(-1, true, 50, kMin, kMax, 10), std::lround(current));
  EXPECT_NEAR(filter.accumulator(), current - std::floor(current), 1e-9);
  EXPECT_GT(filter.accumulator(), 0);
}

TEST(ThumbwheelFilter, CurveIsTheSameForEveryRatio) {
  const std::vector<double> curve = {10, 1, 1, 20, 2, 2, 50, 16, 500, 100, 32, 1000};
  EXPECT_EQ(ThumbwheelFilter::accelerationCurveForSensitivityRatio(0.0), curve);
  EXPECT_EQ(ThumbwheelFilter::accelerationCurveForSensitivityRatio(1.3), curve);
}

class ThumbwheelHostTest : public DialHostTest {
 protected:
  using Info = PluginManager::Event2150Info;
  static Info Continuous(PluginManager::GestureState state, int delta, int period, int sensitivity) {
    return Info{state, delta, false, {period, kMin, kMax, sensitivity}};
  }
  void Turn(std::uint32_t unit, const std::string& task, const Info& info) {
    manager_->Feature2150Event(kMouseModel, unit, task, info);
  }
  // The delta of the last thumbwheel message.
  int LastDelta() const {
    const std::string& line = handler_.dialCalls.back();
    return std::stoi(line.substr(line.find(" delta ") + 7));
  }
};

TEST_F(ThumbwheelHostTest, ThumbwheelFactorScalesTheSensitivity) {
  using GS = PluginManager::GestureState;
  struct Row {
    std::string task;
    int sensitivity;
    int expected;
  };
  ThumbwheelFilter reference50, reference100;
  const int halved = reference50.Filter(5, true, 1, kMin, kMax, 50);
  const int full = reference100.Filter(5, true, 1, kMin, kMax, 100);
  ASSERT_NE(halved, full);
  const std::vector<Row> rows = {{"pan", 100, halved}, {"nudge", 100, full}, {"zoomwheel", 100, full},
                                 {"zoomwheel", 50, halved}};
  std::uint32_t unit = 1;
  for (const Row& row : rows) {
    Turn(unit++, row.task, Continuous(GS::Start, 5, 1, row.sensitivity));
    EXPECT_EQ(LastDelta(), row.expected) << row.task << " " << row.sensitivity;
  }
}

TEST_F(ThumbwheelHostTest, EachDeviceHasItsOwnFilterUntilItDisconnects) {
  using GS = PluginManager::GestureState;
  Turn(1, "zoomwheel", Continuous(GS::Start, 5, 1, 100));
  Turn(2, "zoomwheel", Continuous(GS::Start, 1, 100, 100));
  EXPECT_EQ(LastDelta(), 1);  // unit 2's filter knows nothing of unit 1's fast turn
  EXPECT_EQ(impl().ThumbwheelFilterCount(), 2u);
  manager_->DeviceDisconnected(kMouseModel, 1);
  EXPECT_EQ(impl().ThumbwheelFilterCount(), 1u);
  // Reconnected, unit 1 starts afresh: without the drop its smoothed speed would give 61.
  Turn(1, "zoomwheel", Continuous(GS::Continue, 1, 100, 100));
  EXPECT_EQ(LastDelta(), 1);
}

TEST_F(ThumbwheelHostTest, DiscreteStepsReachThePluginUnchanged) {
  using GS = PluginManager::GestureState;
  Turn(7, "pan", Info{GS::Start, 1, true, {}});
  Turn(7, "pan", Info{GS::Continue, -1, true, {}});
  Turn(7, "pan", Info{GS::Stop, 0, true, {}});
  const std::string device = std::to_string(kMouseModel) + "/7 " + std::to_string(0x2150) + " pan";
  EXPECT_EQ(journal(), (Journal{"plugin thumbwheel " + device + " state 1 delta 1 ratchet",
                                "plugin thumbwheel " + device + " state 2 delta -1 ratchet",
                                "plugin thumbwheel " + device + " state 3 delta 0 ratchet"}));
  EXPECT_EQ(impl().ThumbwheelFilterCount(), 0u);
}

TEST_F(ThumbwheelHostTest, WithoutAPluginInFrontTurnsAreDroppedAndLogged) {
  manager_->ApplicationDidGoToForeground("/opt/other/bin/other", 20);
  Turn(1, "pan", Continuous(PluginManager::GestureState::Start, 5, 1, 100));
  EXPECT_TRUE(journal().empty());
  EXPECT_TRUE(log_.Has("-- could not find registered plugin! Thumbwheel event will be ignored."));
}

TEST_F(ThumbwheelHostTest, ButtonClicksReachAnEnabledPluginWithAKnownPackage) {
  using BS = PluginManager::ButtonState;
  for (int state : {1, 2, 3, 0, 4})
    manager_->Feature1b04Event(kMouseModel, 1, {static_cast<BS>(state)}, "undo");
  EXPECT_EQ(journal(), (Journal{"plugin button undo 1", "plugin button undo 2", "plugin button undo 3"}));
  EXPECT_TRUE(log_.Has("Button state 0 is invalid"));
  plugin_->Enable(false);
  manager_->Feature1b04Event(kMouseModel, 1, {BS::Pressed}, "undo");
  EXPECT_EQ(journal().size(), 3u);
  EXPECT_TRUE(log_.Has(std::string("Registered plugin ") + kSketcher + " is not enabled"));
}

}  // namespace
}  // namespace plugin_test
