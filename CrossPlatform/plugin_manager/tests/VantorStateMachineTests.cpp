// The dial state machine as a table: each row brings the machine to a state by a path of
// real inputs, feeds one input and checks the new state and the gestures reported, in
// order. The confirm-end timer runs on a manual loop with a fake clock.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CrossPlatform/plugin_manager/src/PluginLog.h"
#include "CrossPlatform/plugin_manager/src/VantorStateMachine.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace {

using namespace std::chrono_literals;
using S = VantorStateMachine::VantorState;
using Calls = std::vector<std::string>;

class RecordingActions : public VantorStateMachine::StateMachineActions {
 public:
  void OnTouch(bool touching) override { calls.push_back(touching ? "touch start" : "touch stop"); }
  void OnTap() override { calls.push_back("tap"); }
  void OnRotateStartStop(bool start, int slot, int ratchet) override {
    calls.push_back(std::string(start ? "rotate start " : "rotate stop ") + std::to_string(slot) + " " +
                    std::to_string(ratchet));
  }
  void OnRotate(int slot, int ratchet) override {
    calls.push_back("rotate " + std::to_string(slot) + " " + std::to_string(ratchet));
  }
  void OnPressTurnStartStop(bool start, int slot, int ratchet) override {
    calls.push_back(std::string(start ? "press turn start " : "press turn stop ") + std::to_string(slot) + " " +
                    std::to_string(ratchet));
  }
  void OnPressTurn(int slot, int ratchet) override {
    calls.push_back("press turn " + std::to_string(slot) + " " + std::to_string(ratchet));
  }
  void OnPress() override { calls.push_back("press"); }
  Calls calls;
};

// One input, as the host feeds it; "wait N" lets N ms pass on the loop.
struct Input {
  std::string name;
  int slot = 0;
  int ratchet = 0;
};
Input rotate(int slot, int ratchet = 0) { return {"rotate", slot, ratchet}; }
Input wait(int ms) { return {"wait", ms, 0}; }
const Input touch{"touch"}, lift{"lift"}, press{"press"}, pressLong{"long"}, release{"release"}, stop{"stop"},
    inactive{"inactive"}, tap{"tap"}, proximityStop{"proximity stop"};

// A path of inputs from NoGesture to each state.
std::vector<Input> pathTo(S state) {
  const std::vector<Input> rotating{touch, rotate(1), rotate(10)};
  const std::vector<Input> pressTurning{touch, press, pressLong};
  auto plus = [](std::vector<Input> path, std::vector<Input> more) {
    path.insert(path.end(), more.begin(), more.end());
    return path;
  };
  switch (state) {
    case S::NoGesture: return {};
    case S::Touching: return {touch};
    case S::Pressing: return {touch, press};
    case S::RotatingWaitingForPress: return {touch, rotate(1)};
    case S::Rotating: return rotating;
    case S::PressingAndRotating: return pressTurning;
    case S::WaitingForLift: return {touch, press, release};
    case S::RotatingStopped: return plus(rotating, {stop});
    case S::RotatingLifted: return plus(rotating, {lift});
    case S::ConfirmEndOfRotate: return plus(rotating, {stop, lift});
    case S::RotatingLiftTouch: return plus(rotating, {stop, lift, touch});
    case S::RotatingResumed: return plus(rotating, {lift, touch});
    case S::PressingAndRotatingStopped: return plus(pressTurning, {stop});
    case S::PressingAndRotatingLifted: return plus(pressTurning, {lift});
    case S::ConfirmEndOfPressAndRotate: return plus(pressTurning, {stop, lift});
  }
  return {};
}

void feed(VantorStateMachine& machine, runloop::ManualRunLoop& loop, const Input& input) {
  if (input.name == "touch") machine.TouchStart();
  else if (input.name == "lift") machine.TouchStop();
  else if (input.name == "press") machine.PressStart();
  else if (input.name == "long") machine.PressLong();
  else if (input.name == "release") machine.PressStop();
  else if (input.name == "rotate") machine.RotateProgress(input.slot, input.ratchet, 0);
  else if (input.name == "stop") machine.RotateStop();
  else if (input.name == "inactive") machine.RotateInactive();
  else if (input.name == "tap") machine.Tap();
  else if (input.name == "proximity stop") machine.ProximityStop();
  else if (input.name == "wait") loop.advance(std::chrono::milliseconds(input.slot));
  else ADD_FAILURE() << "unknown input " << input.name;
}

class VantorStateMachineTest : public ::testing::Test {
 protected:
  void Feed(const std::vector<Input>& inputs) {
    for (const Input& input : inputs) feed(machine, loop, input);
  }

  runloop::ManualRunLoop loop;
  RecordingActions actions;
  VantorStateMachine machine{&actions, loop};
};

struct Transition {
  S from;
  std::vector<Input> inputs;
  S to;
  Calls calls;
};

TEST_F(VantorStateMachineTest, EveryTransitionLeadsToItsStateWithItsCallbacksInOrder) {
  const std::vector<Transition> table = {
      // touch
      {S::NoGesture, {touch}, S::Touching, {"touch start"}},
      {S::WaitingForLift, {touch}, S::Touching, {"touch start"}},
      {S::ConfirmEndOfRotate, {touch}, S::RotatingLiftTouch, {}},
      {S::ConfirmEndOfPressAndRotate, {touch}, S::PressingAndRotatingStopped, {}},
      {S::RotatingLifted, {touch}, S::RotatingResumed, {}},
      {S::PressingAndRotatingLifted, {touch}, S::PressingAndRotating, {}},
      {S::Rotating, {touch}, S::Rotating, {}},
      // lift
      {S::Touching, {lift}, S::NoGesture, {"touch stop"}},
      {S::RotatingWaitingForPress, {lift}, S::NoGesture, {"touch stop"}},
      {S::WaitingForLift, {lift}, S::NoGesture, {"touch stop"}},
      {S::Rotating, {lift}, S::RotatingLifted, {}},
      {S::RotatingResumed, {lift}, S::RotatingLifted, {}},
      {S::PressingAndRotating, {lift}, S::PressingAndRotatingLifted, {}},
      {S::RotatingStopped, {lift}, S::ConfirmEndOfRotate, {}},
      {S::RotatingLiftTouch, {lift}, S::ConfirmEndOfRotate, {}},
      {S::PressingAndRotatingStopped, {lift}, S::ConfirmEndOfPressAndRotate, {}},
      {S::Pressing, {lift}, S::Pressing, {}},
      // press
      {S::NoGesture, {press}, S::Pressing, {}},
      {S::Touching, {press}, S::Pressing, {}},
      {S::RotatingWaitingForPress, {press}, S::Pressing, {}},
      {S::WaitingForLift, {press}, S::Pressing, {}},
      {S::RotatingLiftTouch, {press}, S::Pressing, {"rotate stop 0 0"}},
      {S::RotatingResumed, {press}, S::Pressing, {"rotate stop 0 0"}},
      {S::Rotating, {press}, S::Rotating, {}},
      // long press: the press-and-turn starts with slot 0
      {S::Pressing, {pressLong}, S::PressingAndRotating, {"press turn start 0 0"}},
      {S::Pressing, {rotate(2, 1), pressLong}, S::PressingAndRotating, {"press turn start 0 1"}},
      {S::Touching, {pressLong}, S::Touching, {}},
      // release: the press is reported before the machine waits for the lift
      {S::Pressing, {release}, S::WaitingForLift, {"press"}},
      {S::Rotating, {release}, S::Rotating, {}},
      // rotation
      {S::Touching, {rotate(20, 5)}, S::RotatingWaitingForPress, {}},
      {S::Pressing, {rotate(9)}, S::Pressing, {}},
      {S::Pressing, {rotate(4, 1), rotate(6, 2)}, S::PressingAndRotating, {"press turn start 6 3"}},
      {S::RotatingWaitingForPress, {rotate(-4, 1), rotate(-6, 2)}, S::Rotating, {"rotate start -6 3"}},
      {S::Rotating, {rotate(3, 1)}, S::Rotating, {"rotate 3 1"}},
      {S::RotatingLifted, {rotate(3, 1)}, S::RotatingLifted, {"rotate 3 1"}},
      {S::PressingAndRotating, {rotate(3, 1)}, S::PressingAndRotating, {"press turn 3 1"}},
      {S::PressingAndRotatingLifted, {rotate(3, 1)}, S::PressingAndRotatingLifted, {"press turn 3 1"}},
      {S::RotatingStopped, {rotate(3, 1)}, S::Rotating, {"rotate 3 1"}},
      {S::RotatingLiftTouch, {rotate(3, 1)}, S::Rotating, {"rotate 3 1"}},
      {S::RotatingResumed, {rotate(3, 1)}, S::Rotating, {"rotate 3 1"}},
      {S::PressingAndRotatingStopped, {rotate(3, 1)}, S::PressingAndRotating, {"press turn 3 1"}},
      {S::ConfirmEndOfRotate, {rotate(3, 1)}, S::RotatingLifted, {"rotate 3 1"}},
      {S::ConfirmEndOfPressAndRotate, {rotate(3, 1)}, S::PressingAndRotatingLifted, {"press turn 3 1"}},
      {S::NoGesture, {rotate(3, 1)}, S::NoGesture, {}},
      {S::WaitingForLift, {rotate(3, 1)}, S::WaitingForLift, {}},
      {S::Rotating, {rotate(0, 0)}, S::Rotating, {}},
      {S::ConfirmEndOfRotate, {rotate(0, 0)}, S::ConfirmEndOfRotate, {}},
      // stop
      {S::Rotating, {stop}, S::RotatingStopped, {}},
      {S::RotatingResumed, {stop}, S::RotatingStopped, {}},
      {S::PressingAndRotating, {stop}, S::PressingAndRotatingStopped, {}},
      {S::RotatingLifted, {stop}, S::ConfirmEndOfRotate, {}},
      {S::PressingAndRotatingLifted, {stop}, S::ConfirmEndOfPressAndRotate, {}},
      {S::Touching, {stop}, S::Touching, {}},
      // inactive without a stop: the stop is supplied while a rotation runs
      {S::Rotating, {inactive}, S::RotatingStopped, {}},
      {S::RotatingResumed, {inactive}, S::RotatingStopped, {}},
      {S::PressingAndRotating, {inactive}, S::PressingAndRotatingStopped, {}},
      {S::RotatingLifted, {inactive}, S::ConfirmEndOfRotate, {}},
      {S::PressingAndRotatingLifted, {inactive}, S::ConfirmEndOfPressAndRotate, {}},
      {S::NoGesture, {inactive}, S::NoGesture, {}},
      {S::Touching, {inactive}, S::Touching, {}},
      {S::RotatingStopped, {inactive}, S::RotatingStopped, {}},
      // tap
      {S::Touching, {tap}, S::Touching, {"tap"}},
      {S::RotatingWaitingForPress, {tap}, S::RotatingWaitingForPress, {"tap"}},
      {S::RotatingLiftTouch, {tap}, S::Touching, {"rotate stop 0 0", "tap"}},
      {S::RotatingResumed, {tap}, S::Touching, {"rotate stop 0 0", "tap"}},
      {S::Rotating, {tap}, S::Rotating, {}},
      {S::NoGesture, {tap}, S::NoGesture, {}},
      // proximity lost
      {S::Touching, {proximityStop}, S::NoGesture, {"touch stop"}},
      {S::WaitingForLift, {proximityStop}, S::NoGesture, {"touch stop"}},
      {S::Rotating, {proximityStop}, S::Rotating, {}},
      {S::PressingAndRotating, {proximityStop}, S::PressingAndRotating, {}},
      {S::NoGesture, {proximityStop}, S::NoGesture, {}},
      // the confirmation window
      {S::ConfirmEndOfRotate, {wait(199)}, S::ConfirmEndOfRotate, {}},
      {S::ConfirmEndOfRotate, {wait(200)}, S::NoGesture, {"rotate stop 0 0", "touch stop"}},
      {S::ConfirmEndOfPressAndRotate, {wait(200)}, S::NoGesture, {"press turn stop 0 0", "touch stop"}},
      {S::RotatingLiftTouch, {wait(1000)}, S::RotatingLiftTouch, {}},
      {S::PressingAndRotatingStopped, {wait(1000)}, S::PressingAndRotatingStopped, {}},
      {S::RotatingLifted, {rotate(1), wait(1000)}, S::RotatingLifted, {"rotate 1 0"}},
  };
  for (const Transition& row : table) {
    RecordingActions rowActions;
    VantorStateMachine rowMachine(&rowActions, loop);
    auto feed = [&](const Input& input) { ::feed(rowMachine, loop, input); };
    for (const Input& input : pathTo(row.from)) feed(input);
    const std::string where = std::string(VantorStateMachine::VantorStateString(row.from)) + " + " +
                              row.inputs.front().name + " " + std::to_string(row.inputs.front().slot);
    ASSERT_EQ(rowMachine.state(), row.from) << "path to " << where;
    rowActions.calls.clear();
    for (const Input& input : row.inputs) feed(input);
    EXPECT_EQ(rowMachine.state(), row.to) << where << " went to " << VantorStateMachine::VantorStateString(rowMachine.state());
    EXPECT_EQ(rowActions.calls, row.calls) << where;
    const bool confirming = row.to == S::ConfirmEndOfRotate || row.to == S::ConfirmEndOfPressAndRotate;
    EXPECT_EQ(rowMachine.confirmEndTimerRunning(), confirming) << where;
  }
}

// The rotate threshold after a touch: more than 9 slots, or 101 ms. The first report after
// the touch only starts the wait; its deltas do not count.
TEST_F(VantorStateMachineTest, RotationStartsAfterNineSlotsOrOneHundredAndOneMilliseconds) {
  struct Case {
    std::vector<Input> inputs;
    Calls calls;
  };
  const std::vector<Case> cases = {
      {{touch, rotate(50), rotate(9)}, {}},
      {{touch, rotate(1), rotate(9)}, {}},
      {{touch, rotate(1), rotate(-10)}, {"rotate start -10 0"}},
      {{touch, rotate(1), rotate(5), rotate(-3), rotate(8)}, {"rotate start 8 0"}},
      {{touch, rotate(1), wait(100), rotate(1)}, {}},
      {{touch, rotate(1), wait(101), rotate(1)}, {"rotate start 1 0"}},
      {{touch, rotate(1), wait(101), rotate(0, 0)}, {}},
      {{touch, rotate(1, 4), rotate(3, 2), rotate(8, 1)}, {"rotate start 8 3"}},
      {{touch, rotate(1), rotate(10, 2), rotate(1, 1)}, {"rotate start 10 2", "rotate 1 1"}},
  };
  for (const Case& c : cases) {
    RecordingActions caseActions;
    VantorStateMachine caseMachine(&caseActions, loop);
    for (const Input& input : c.inputs) feed(caseMachine, loop, input);
    Calls gestures(caseActions.calls.begin() + 1, caseActions.calls.end());  // after the touch
    EXPECT_EQ(gestures, c.calls) << "case " << (&c - cases.data());
  }
}

// A whole rotation: lifted and put back inside the window it goes on; lifted for good it
// ends 0.2 s later with the rotation end, then the touch end.
TEST_F(VantorStateMachineTest, FingerBackInsideTheWindowContinuesTheRotation) {
  Feed({touch, rotate(1), rotate(12, 1), lift, stop, wait(150), touch, rotate(2, 1), stop, lift});
  EXPECT_EQ(machine.state(), S::ConfirmEndOfRotate);
  loop.advance(199ms);
  EXPECT_EQ(actions.calls, (Calls{"touch start", "rotate start 12 1", "rotate 2 1"}));
  loop.advance(1ms);
  EXPECT_EQ(actions.calls,
            (Calls{"touch start", "rotate start 12 1", "rotate 2 1", "rotate stop 0 0", "touch stop"}));
  EXPECT_EQ(machine.state(), S::NoGesture);
  EXPECT_EQ(loop.activeTimers(), 0u);
}

TEST_F(VantorStateMachineTest, ShortPressThenLiftThenTouchAgain) {
  Feed({touch, press, release, lift, touch});
  EXPECT_EQ(actions.calls, (Calls{"touch start", "press", "touch stop", "touch start"}));
}

TEST_F(VantorStateMachineTest, LogsWarningsForSenselessReports) {
  std::vector<plugin_log::Line> lines;
  plugin_log::setObserver([&](const plugin_log::Line& line) {
    if (line.level == 1) lines.push_back(line);
  });
  Feed({touch, rotate(1), rotate(10)});
  Feed({rotate(0, 0), proximityStop, inactive});
  plugin_log::setObserver(nullptr);
  std::vector<std::string> texts;
  for (const auto& line : lines) {
    EXPECT_EQ(line.tag, "Untagged");
    texts.push_back(line.text);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "Vantor State machine: Rotate event detected but no motion.",
                       "Proximity lifted but vantor is still in a gesture (3)",
                       "===> Going back to NoGesture state",
                       "Firmware skipped STOP and went directly to INACTIVE. Inserting the missing STOP event.",
                   }));
  EXPECT_EQ(machine.state(), S::RotatingStopped);
}

TEST_F(VantorStateMachineTest, StateNames) {
  EXPECT_STREQ(VantorStateMachine::VantorStateString(0), "NoGesture");
  EXPECT_STREQ(VantorStateMachine::VantorStateString(8), "ConfirmEndOfPressAndRotate");
  EXPECT_STREQ(VantorStateMachine::VantorStateString(14), "RotatingResumed");
  EXPECT_STREQ(VantorStateMachine::VantorStateString(15), "Unknown");
}

// A machine destroyed inside its window leaves no timer behind.
TEST_F(VantorStateMachineTest, DestroyedMachineCancelsItsTimer) {
  {
    RecordingActions gone;
    VantorStateMachine shortLived(&gone, loop);
    for (const Input& input : pathTo(S::ConfirmEndOfRotate)) feed(shortLived, loop, input);
    EXPECT_EQ(loop.activeTimers(), 1u);
  }
  EXPECT_EQ(loop.activeTimers(), 0u);
  loop.advance(1s);
}

}  // namespace
