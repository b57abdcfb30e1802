/*
 * Exercises the shared base of the handlers that turn movement into single up, down, left and
 * right steps. A recorder subclass writes down each lock and step, and the tests send it start,
 * movement and end events directly. A gesture first collects movement until it locks to an axis,
 * then makes steps along it; a pause can hold steps back for a while. The tests cover the
 * transitions between these states, the distances and curves behind them, and the timing of the
 * pause.
 */
#include <gtest/gtest.h>

#include "Mac/Daemon/gestures/QBGestureHandlerDiscreteBase.h"
#include "Mac/Daemon/gestures/tests/GestureTestRig.h"

namespace gesturetest {
namespace {

using State = QBGestureHandlerDiscreteBase::State;
using namespace std::chrono_literals;

// Records its steps; asks for a pause after each step when told to.
class StepRecorder final : public QBGestureHandlerDiscreteBase {
 public:
  // Keeps a reference to the caller's list, which must outlive the recorder.
  StepRecorder(GestureDevice* device, Lines& steps) : QBGestureHandlerDiscreteBase(device), steps_(steps) {}
  const char* className() const override { return "StepRecorder"; }
  void onUpActionWithPreviousDirection(int p) override { record("up", p); }
  void onDownActionWithPreviousDirection(int p) override { record("down", p); }
  void onLeftActionWithPreviousDirection(int p) override { record("left", p); }
  void onRightActionWithPreviousDirection(int p) override { record("right", p); }
  // Runs when the gesture locks to an axis, not at the press. The base method is called first, and
  // the axis is read after it.
  void onGestureStarted() override {
    QBGestureHandlerDiscreteBase::onGestureStarted();
    steps_.push_back(std::string("lock ") + (horizontalLocked() ? "horizontal" : "vertical"));
  }
  bool pauseAfterStep = false;

 private:
  // The pause is requested from inside the step callback, so the step is already recorded when it
  // begins.
  void record(const char* name, int previous) {
    steps_.push_back(std::string(name) + " after " + directionName(previous));
    if (pauseAfterStep) requirePause();
  }
  Lines& steps_;
};

class DiscreteBase : public GestureRig {
 protected:
  DiscreteBase() {
    // With no properties the handler falls back to 400 DPI, on which the distances in these tests
    // rest.
    device.properties = plist::Dictionary{};
    recorder = std::make_unique<StepRecorder>(&device, steps);
    recorder->setupDevicePidDictContext(&device, plist::Dictionary{}, 0);  // 400 DPI
  }
  // Type 1 starts a gesture, 2 moves it and 3 ends it.
  void send(int type, int dx = 0, int dy = 0, unsigned gesture = 0x52) {
    recorder->onGestureDxDyGestureEventTypePeriodDxDyDistAngle(0, gesture, type, 8, dx, dy, 0, 0);
  }
  // Declared before the recorder so that it is destroyed after it.
  Lines steps;
  std::unique_ptr<StepRecorder> recorder;
};

// Brings the recorder into a state: Idle, Locked (horizontally), IdlePaused, LockedPaused.
void enterState(DiscreteBase& t, StepRecorder& r, State state, std::function<void(int, int, int)> send) {
  send(1, 0, 0);
  if (state == State::Locked || state == State::LockedPaused) send(2, 40, 0);  // 40^1.4 = 174 > 47: lock
  // The pause comes last, since the state it leads to depends on the lock: Idle goes to IdlePaused
  // and Locked to LockedPaused.
  if (state == State::IdlePaused || state == State::LockedPaused) r.requirePause();
  (void)t;
}

struct TransitionRow {
  const char* name;
  State from;
  QBGestureHandlerDiscreteBase::Event event;
  State to;
  // Lines recorded by the event under test, without those from reaching the starting state.
  Lines effects;
};

TEST_F(DiscreteBase, StateTable) {
  using E = QBGestureHandlerDiscreteBase::Event;
  const TransitionRow rows[] = {
      {"idle start", State::Idle, E::Start, State::Idle, {}},
      {"idle small movement", State::Idle, E::Movement, State::Idle, {}},
      {"idle end", State::Idle, E::End, State::Idle, {}},
      {"idle restart", State::Idle, E::Restart, State::Idle, {}},
      {"idle pause", State::Idle, E::RequirePause, State::IdlePaused, {}},
      {"locked start", State::Locked, E::Start, State::Idle, {}},
      {"locked step", State::Locked, E::Movement, State::Locked, {"right after unknown"}},
      {"locked end", State::Locked, E::End, State::Idle, {}},
      {"locked restart", State::Locked, E::Restart, State::Idle, {}},
      {"locked pause", State::Locked, E::RequirePause, State::LockedPaused, {}},
      {"paused start", State::LockedPaused, E::Start, State::Idle, {}},
      {"paused movement swallowed", State::LockedPaused, E::Movement, State::LockedPaused, {}},
      {"paused end", State::LockedPaused, E::End, State::Idle, {}},
      {"paused restart", State::LockedPaused, E::Restart, State::IdlePaused, {}},
      {"idle paused start", State::IdlePaused, E::Start, State::Idle, {}},
      {"idle paused end", State::IdlePaused, E::End, State::Idle, {}},
  };
  for (const TransitionRow& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh recorder per row keeps movement, direction and pause of one row out of the next.
    recorder = std::make_unique<StepRecorder>(&device, steps);
    recorder->setupDevicePidDictContext(&device, plist::Dictionary{}, 0);
    enterState(*this, *recorder, row.from, [this](int type, int dx, int dy) { send(type, dx, dy); });
    ASSERT_EQ(recorder->state(), row.from);
    // Drops the "lock horizontal" line left by entering a locked state.
    steps.clear();
    switch (row.event) {
      case E::Start: send(1); break;
      // A small movement does not lock; the step movement of a locked gesture passes 62.
      case E::Movement: send(2, row.from == State::Locked ? 40 : 10, 0); break;
      // 10 counts accelerate to 25, short of the 47 needed to lock; 40 accelerate to 174, enough
      // for a step.
      case E::End: send(3); break;
      case E::Restart: recorder->allowGestureToRestart(); break;
      case E::RequirePause: recorder->requirePause(); break;
    }
    EXPECT_EQ(recorder->state(), row.to);
    EXPECT_EQ(steps, row.effects);
  }
}

// 400 DPI is 400 / 25.4 = 15.75 counts per millimetre, so 3 mm is 47.2 and 4 mm is 62.99, cut to
// 47 and 62. The movement curve is |x|^1.4 with the sign kept, also cut towards zero: 10 gives
// 25.1 and so 25, -3 gives -4.66 and so -4. The thumbwheel's start threshold falls as its
// sensitivity rises, from 43 at 0 to 5 at 100.
TEST_F(DiscreteBase, ThresholdsAndCurves) {
  EXPECT_EQ(recorder->unitsPerMM(3), 47);
  EXPECT_EQ(recorder->unitsPerMM(4), 62);
  EXPECT_EQ(recorder->applyXAcceleration(10), 25);
  EXPECT_EQ(recorder->applyXAcceleration(-3), -4);
  EXPECT_EQ(recorder->applyXAcceleration(0), 0);
  EXPECT_EQ(recorder->applyThumbwheelAcceleration(5), 10);
  EXPECT_EQ(recorder->applyThumbwheelAcceleration(-4), -4);
  recorder->thumbwheelSensitivity = 0;
  EXPECT_EQ(recorder->thumbwheelGestureStartThreshold(), 43);
  recorder->thumbwheelSensitivity = 100;
  EXPECT_EQ(recorder->thumbwheelGestureStartThreshold(), 5);
}

TEST_F(DiscreteBase, SensitivityAndDpiFromSettingsAndProperties) {
  struct Row {
    plist::Dictionary properties;
    int sensitivity;
    int percent;
    int dpi;
    int thumbwheelSensitivity;
  };
  // A sensitivity of 50 at 150 percent gives 75. The pointer multiplier scales the resolution up,
  // 1000 * 1.5 = 1500, while the discrete gesture multiplier divides it, 400 / 2 = 200. A
  // multiplier of 0 is ignored, which avoids a division by zero.
  const Row rows[] = {
      {{}, 50, 150, 400, 75},
      {{{"k2201FeatureCurrentDPI", 1000}}, 0, 100, 1000, 0},
      {{{"k2201FeatureCurrentDPI", 1000}, {"kPointerSpeedMultiplier", 1.5}}, 0, 100, 1500, 0},
      {{{"kDiscreteGestureSpeedMultiplier", 2.0}}, 0, 100, 200, 0},
      {{{"kDiscreteGestureSpeedMultiplier", 0.0}}, 0, 100, 400, 0},
  };
  for (const Row& row : rows) {
    device.properties = row.properties;
    // Set before the setup call, which works the percentage into thumbwheelSensitivity.
    recorder->additionalSensitivityFactorPercent = row.percent;
    recorder->setupDevicePidDictContext(&device, plist::Dictionary{{"thumbwheelSensitivity", row.sensitivity}}, 0);
    EXPECT_EQ(recorder->currentDPI(), row.dpi);
    EXPECT_EQ(recorder->thumbwheelSensitivity, row.thumbwheelSensitivity);
  }
}

TEST_F(DiscreteBase, AngleSnapping) {
  send(1);
  send(2, 30, 30);  // 45 degrees: dropped
  EXPECT_EQ(recorder->sigmaDx(), 0);
  EXPECT_EQ(recorder->sigmaDy(), 0);
  // A ratio of exactly 2 already counts as horizontal. The smaller part is discarded, so dy stays
  // 0 rather than collecting a little drift.
  send(2, 6, 3);  // |dx| = 2|dy|: horizontal
  EXPECT_EQ(recorder->sigmaDx(), recorder->applyXAcceleration(6));
  EXPECT_EQ(recorder->sigmaDy(), 0);
}

// The first movement only locks, although its 174 counts exceed the 62 of a step. The second is
// worth thousands of counts and still makes one step.
TEST_F(DiscreteBase, OneStepPerEventWhateverTheSize) {
  send(1);
  send(2, 40, 0);
  send(2, 400, 0);
  EXPECT_EQ(steps, (Lines{"lock horizontal", "right after unknown"}));
}

TEST_F(DiscreteBase, OneAllowedAxisLocksOnTheFirstMovement) {
  recorder->setAllowedDirectionsHorizontalVertical(true, false);
  send(1);
  // One count is far below the usual 47, but with a single axis allowed there is nothing to
  // decide. It locks without making a step.
  send(2, -1, 0);
  EXPECT_EQ(steps, (Lines{"lock horizontal"}));
}

TEST_F(DiscreteBase, DialRatchetLocksAndStepsAtOnce) {
  send(1, 0, 0, gestureid::kDialRatchet);
  // A single movement of 5 both locks and steps, where the default gesture needs one movement for
  // each.
  send(2, 5, 0, gestureid::kDialRatchet);
  EXPECT_EQ(steps, (Lines{"lock horizontal", "right after unknown"}));
  EXPECT_TRUE(recorder->thresholdReachedAtLeastOnce());
}

TEST_F(DiscreteBase, PauseSwallowsTheSameDirectionUntil200ms) {
  recorder->pauseAfterStep = true;
  send(1);
  send(2, 40, 0);
  send(2, 40, 0);
  EXPECT_EQ(steps, (Lines{"lock horizontal", "right after unknown"}));
  steps.clear();
  // Counted from the step, movements at 150 and 300 ms are swallowed. The second comes after 200
  // ms have passed, but just 150 ms after the first, which had restarted the wait. The one at 500
  // ms follows 200 ms of stillness and steps again, with the earlier direction still remembered.
  wait(150ms);
  send(2, 40, 0);  // same direction within 200 ms: swallowed, restarts the 200 ms
  wait(150ms);
  send(2, 40, 0);
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(recorder->state(), State::LockedPaused);
  wait(200ms);
  send(2, 40, 0);  // after 200 ms without accepted movement it counts again
  EXPECT_EQ(steps, (Lines{"right after right"}));
}

TEST_F(DiscreteBase, PauseEndsAtOnceOnATurnBeyondTheStartDistance) {
  recorder->pauseAfterStep = true;
  send(1);
  send(2, 40, 0);
  send(2, 40, 0);
  // 10 ms is far too short for the pause to run out, so only the turn can have ended it.
  wait(10ms);
  send(2, 0, -20);  // 66 counts down: beyond 47, another direction
  EXPECT_EQ(recorder->state(), State::Locked);
}

TEST_F(DiscreteBase, PressDurationAndThresholdFlag) {
  send(1);
  wait(320ms);
  send(3);
  // The duration runs from the start event to the end event. With no movement in between, the
  // threshold flag stays false.
  EXPECT_EQ(recorder->buttonPressDurationInMs(), 320);
  EXPECT_FALSE(recorder->thresholdReachedAtLeastOnce());
}

}  // namespace
}  // namespace gesturetest
