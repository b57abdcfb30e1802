/*
 * Plays presses, ticks and releases into the zoom action and checks what comes out in three forms:
 * the rig's text lines, the raw gesture events with their scale, and the wheel and key events of a
 * desktop translator. A hold gives a begin event (state 1), a change (state 2) for the press and
 * for each tick, and an end (state 4). The action object lives for one hold, so the time of the
 * last release, which must outlast it, is looked for in the device's properties. Reading output()
 * or zoomEvents() empties that record, so a check sees what happened since the one before.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "Mac/Daemon/gestures/tests/GestureWiring.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/actions/tests/TaskRegistryWiring.h"
#include "Mac/Daemon/gestures/ZoomHandlers.h"
#include "Mac/Daemon/gestures/ZoomInOutActions.h"
#include "Mac/Daemon/gestures/tests/GestureTestRig.h"
#include "Platform/input/DesktopGestureTranslator.h"

namespace gesturetest {
namespace {

class ZoomInOutActions : public GestureRig {
 protected:
  // A press, a tick or a release of one control, "in" or "out", on a fresh object per hold
  // as the device object makes them.
  void press(bool zoomIn, const AssignmentData& data) {
    action = std::make_unique<QBZoomInOutAction>();
    action->zoomKeyPress(device, data, true, 0x53, zoomIn);
  }
  // Needs a press before it, since a release leaves the action null. The call is the same as the
  // press makes; only the object already being in a hold tells the two apart.
  void tick(bool zoomIn, const AssignmentData& data) { action->zoomKeyPress(device, data, true, 0x53, zoomIn); }
  // The release carries neither data nor a key code, so the action has to end the hold from what
  // it kept at the press.
  void releaseControl(bool zoomIn) {
    action->zoomKeyPress(device, {}, false, 0, zoomIn);
    action.reset();
  }
  std::vector<std::pair<int, double>> zoomEvents() {
    std::vector<std::pair<int, double>> out;
    for (const auto& e : gestures->events) out.emplace_back(e.state, e.scaleFactor);
    gestures->events.clear();
    return out;
  }

  std::unique_ptr<QBZoomInOutAction> action;
};

TEST_F(ZoomInOutActions, OneGesturePerHoldWithAStepPerPressAndTick) {
  const AssignmentData data = QBZoomInOutAction::defaultAssignmentDataForTask(621);
  press(true, data);
  tick(true, data);
  tick(true, data);
  releaseControl(true);
  EXPECT_EQ(output(), (Lines{"zoom state 1 mask 16", "zoom state 2 mask 16", "zoom state 2 mask 16",
                             "zoom state 2 mask 16", "zoom state 4 mask 16"}));
  press(false, data);
  releaseControl(false);
  // Only the change event shows the direction in its mask, 32 for zooming out; the begin and the
  // end carry 16 either way. The data is still that of task 621: the zoomIn argument decides the
  // direction.
  EXPECT_EQ(output(), (Lines{"zoom state 1 mask 16", "zoom state 2 mask 32", "zoom state 4 mask 16"}));
}

TEST_F(ZoomInOutActions, FactorAndInitialDeltaFromTheData) {
  struct Row {
    const char* name;
    AssignmentData data;
    bool zoomIn;
    double factor;
    double beginScale;
  };
  // The scale of one change at factor 1. An initial delta d above 0 gives the begin event factor *
  // (d * step + 0.3), negated when zooming out: 3 at factor 2 is 2 * (0.056604 + 0.3) = 0.713208.
  // With 0 or less the begin has scale 0.
  const double step = 0.018868;
  const Row rows[] = {
      {"no data", {}, true, 1.0, 0.0},
      {"factor 0 is 1", plist::Value::dict({{"zoomMultiplicationFactor", 0.0}}), true, 1.0, 0.0},
      {"factor 2.5", plist::Value::dict({{"zoomMultiplicationFactor", 2.5}}), true, 2.5, 0.0},
      {"initial delta 3 zooming out", plist::Value::dict({{"initialDelta", 3}}), false, 1.0, -3 * step - 0.3},
      {"initial delta 3 zooming in, factor 2", plist::Value::dict({{"initialDelta", 3}, {"zoomMultiplicationFactor", 2.0}}),
       true, 2.0, 2 * (3 * step + 0.3)},
      {"initial delta 0", plist::Value::dict({{"initialDelta", 0}}), false, 1.0, 0.0},
      {"negative initial delta", plist::Value::dict({{"initialDelta", -4}}), true, 1.0, 0.0},
      // Stored values out of range are clamped (0.01 to 10, an initial delta of 0 to 100).
      {"factor 1e300 is 10", plist::Value::dict({{"zoomMultiplicationFactor", 1e300}}), true, 10.0, 0.0},
      {"negative factor is 0.01", plist::Value::dict({{"zoomMultiplicationFactor", -5.0}}), true, 0.01, 0.0},
      {"factor that is no number is 1", plist::Value::dict({{"zoomMultiplicationFactor", std::nan("")}}), true, 1.0,
       0.0},
      {"initial delta 10^12 is 100", plist::Value::dict({{"initialDelta", std::int64_t{1000000000000}}}), true, 1.0,
       100 * step + 0.3},
      {"initial delta INT64_MIN is 0",
       plist::Value::dict({{"initialDelta", std::numeric_limits<std::int64_t>::min()}}), false, 1.0, 0.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    press(row.zoomIn, row.data);
    // Checked before the multiplier is read through the pointer, and before the release, which
    // destroys the action and its handler.
    ASSERT_NE(action->photoshopZoomHandler(), nullptr);
    EXPECT_DOUBLE_EQ(action->photoshopZoomHandler()->scaleMultiplier, row.factor);
    releaseControl(row.zoomIn);
    const auto events = zoomEvents();
    // The begin, the press's change and the end; the count must hold before the events are
    // indexed.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].first, 1);
    EXPECT_NEAR(events[0].second, row.beginScale, 1e-9);
    EXPECT_NEAR(events[1].second, row.factor * (row.zoomIn ? step : -step), 1e-9);
    output();
  }
}

// What the presses give on the Linux desktop: Control held for the hold, the wheel steps
// of the summed scale, and at least one step for a single short press.
TEST_F(ZoomInOutActions, EachPressZoomsTheDesktopByAtLeastOneWheelStep) {
  gestures->desktopTranslator = std::make_shared<input::DesktopGestureTranslator>(nullptr, *desktop, *queue);
  // One notch is a pair of lines, REL_WHEEL by 1 and REL_WHEEL_HI_RES by 120, both with the sign
  // of the direction.
  const auto wheel = [](int notches) {
    Lines lines;
    for (int i = 0; i < std::abs(notches); ++i) {
      const int direction = notches > 0 ? 1 : -1;
      lines.push_back("ptr REL_WHEEL " + std::to_string(direction));
      lines.push_back("ptr REL_WHEEL_HI_RES " + std::to_string(120 * direction));
    }
    return lines;
  };
  const auto held = [](Lines inner) {
    inner.insert(inner.begin(), "kbd KEY_LEFTCTRL 1");
    inner.push_back("kbd KEY_LEFTCTRL 0");
    return inner;
  };
  struct Row {
    const char* name;
    AssignmentData data;
    bool zoomIn;
    int ticks;
    Lines expected;
  };
  const AssignmentData plain = QBZoomInOutAction::defaultAssignmentDataForTask(621);
  // The notches are the summed scale divided by 0.1 and cut to a whole number, but at least one
  // per hold. Initial delta 3 at factor 2 gives 0.713208 on the begin and 0.037736 for the press,
  // together 0.750944, so 7. The largest values give 21.868 on the begin, held to 20 notches, and
  // the press's own 0.18868 adds one.
  const Row rows[] = {
      {"a tap zooming in", plain, true, 0, held(wheel(1))},
      {"a tap zooming out", plain, false, 0, held(wheel(-1))},
      // 6 changes of 0.018868 make one step of 0.1 on the way; none more at the end.
      {"a hold of six changes", plain, true, 5, held(wheel(1))},
      {"a tap with an initial delta of 3, factor 2",
       plist::Value::dict({{"initialDelta", 3}, {"zoomMultiplicationFactor", 2.0}}), true, 0, held(wheel(7))},
      {"a factor of 1e300 zooms as one of 10", plist::Value::dict({{"zoomMultiplicationFactor", 1e300}}), false, 0,
       held(wheel(-1))},
      // 100 * 0.018868 + 0.3 = 2.19 by 10: far past the most steps an event gives.
      {"the largest initial delta and factor: 20 steps on the begin",
       plist::Value::dict({{"initialDelta", std::int64_t{1} << 40}, {"zoomMultiplicationFactor", 1e17}}), true, 0,
       held(wheel(20 + 1))},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    press(row.zoomIn, row.data);
    // The press already makes one change, so 5 ticks make a hold of six.
    for (int i = 0; i < row.ticks; ++i) tick(row.zoomIn, row.data);
    releaseControl(row.zoomIn);
    // Hides the rig's member of the same name within the loop. The zoom lines are left out because
    // only what reached the desktop is compared.
    Lines desktop;
    for (const auto& line : output())
      if (line.rfind("zoom ", 0) != 0) desktop.push_back(line);
    EXPECT_EQ(desktop, row.expected);
  }
}

TEST_F(ZoomInOutActions, QuickTapsAreThrottledFromTheLastReleaseOfEitherDirection) {
  const AssignmentData limited = plist::Value::dict({{"minimumIntervalBetweenActions", 0.5}});
  struct Step {
    const char* what;
    int waitMs;
    bool zoomIn;
    bool begins;
  };
  // Each step is a tap (press and release) after a wait.
  const Step steps[] = {
      {"first tap", 0, true, true},
      {"in 0.2 s after the release", 200, true, false},
      {"out 0.3 s after the throttled release", 300, false, false},
      {"0.5 s after the last release", 500, false, true},
      {"0.6 s later, the other way", 600, true, true},
  };
  // The third tap comes 0.5 s after the first release but only 0.3 s after the second, so it is
  // refused: a throttled tap restarts the interval as well. Exactly 0.5 s is enough for the
  // fourth.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    wait(std::chrono::milliseconds(step.waitMs));
    press(step.zoomIn, limited);
    EXPECT_EQ(action->photoshopZoomHandler() != nullptr, step.begins);
    releaseControl(step.zoomIn);
    EXPECT_EQ(zoomEvents().size(), step.begins ? 3u : 0u);
    const double stored = device.properties->getReal("lastZoomInOutActionTime", -1);
    EXPECT_DOUBLE_EQ(stored, std::chrono::duration<double>(loop.now().time_since_epoch()).count());
  }
  output();
  // Without the key nothing is throttled, and a held control keeps zooming.
  const AssignmentData unlimited = QBZoomInOutAction::defaultAssignmentDataForTask(622);
  // Begins at once although a release has just been stored. The six events are the begin, the
  // press's change, three ticks and the end.
  press(true, unlimited);
  for (int i = 0; i < 3; ++i) tick(true, unlimited);
  releaseControl(true);
  EXPECT_EQ(zoomEvents().size(), 6u);
}

TEST_F(ZoomInOutActions, TheTaskIdsCreateTheirDirection) {
  for (const auto& [task, name] : {std::pair{621, "QBZoomInAction"}, std::pair{622, "QBZoomOutAction"}}) {
    const QBActionClass* cls = agent_testing::actionsWithGestures().actionClassForTask(task);
    ASSERT_NE(cls, nullptr) << task;
    EXPECT_EQ(cls->name(), name);
    // A hold lives from press to release and takes ticks in between, so the class must report
    // state and allow auto-repeat.
    EXPECT_FALSE(cls->isStateLess());
    EXPECT_TRUE(cls->canAutoRepeat());
    EXPECT_EQ(cls->defaultAssignmentDataForTask(task).asDict()->getReal("zoomMultiplicationFactor"), 1.0);
  }
}

}  // namespace
}  // namespace gesturetest
