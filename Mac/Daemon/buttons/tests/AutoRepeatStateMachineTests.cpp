// Auto-repeat of a held control, as a state table and on a fake clock.

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "Mac/Daemon/buttons/AutoRepeatStateMachine.h"
#include "Mac/Daemon/buttons/SystemKeyRepeat.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace {

using namespace std::chrono_literals;
using State = AutoRepeatStateMachine::State;
using Event = AutoRepeatStateMachine::Event;

// Notes each repeat call with the loop's time at that moment, so tests can check when a repeat
// came and not just how many there were.
struct RepeatRecorder : StateMachineActions {
  struct Call {
    std::uint32_t controlId;
    bool repeat;
    runloop::TimePoint at;
  };
  explicit RepeatRecorder(runloop::ManualRunLoop& loop) : loop(loop) {}
  void onKeyPressedRepeat(std::uint32_t controlId, bool repeat) override {
    calls.push_back({controlId, repeat, loop.now()});
  }
  runloop::ManualRunLoop& loop;
  std::vector<Call> calls;
};

// The loop is declared first because the recorder and the machine are built over it, and members
// are constructed in declaration order. A delay or repeat of -1 means not set, which leaves the
// choice to the system preference or the defaults.
struct Rig {
  explicit Rig(std::int32_t delay = -1, std::int32_t repeat = -1, const SystemKeyRepeat* system = nullptr)
      : recorder(loop), machine(recorder, 0x52, delay, repeat, loop, system) {}
  runloop::ManualRunLoop loop;
  RepeatRecorder recorder;
  AutoRepeatStateMachine machine;

  // Key events call the machine directly. Timer events have no call of their own: the clock moves
  // by exactly the machine's current delay or interval, so the running timer comes due.
  void apply(Event event) {
    switch (event) {
      case Event::KeyPressed: machine.onKeyPressedEvent(); break;
      case Event::KeyReleased: machine.onKeyReleasedEvent(); break;
      case Event::Disconnected: machine.onDisconnected(); break;
      case Event::DelayTimer: loop.advance(machine.effectiveDelay()); break;
      case Event::RepeatTimer: loop.advance(machine.effectiveRepeat()); break;
    }
  }
  // Brings a new machine into a state by real events, so KeyRepeating is entered with its timer
  // running, as after a held press.
  void reach(State state) {
    if (state == State::KeyUp) return;
    apply(Event::KeyPressed);
    if (state == State::KeyRepeating) apply(Event::DelayTimer);
  }
};

// The end of the delay changes the state but repeats nothing; the first repeat needs the repeat
// timer. A second press changes nothing in either held state.
TEST(AutoRepeatStateMachine, StateTable) {
  struct Row {
    State from;
    Event event;
    State to;
    bool timerAfter;
    std::size_t repeats;
  } rows[] = {
      {State::KeyUp, Event::KeyPressed, State::KeyDown, true, 0},
      {State::KeyUp, Event::KeyReleased, State::KeyUp, false, 0},
      {State::KeyUp, Event::Disconnected, State::KeyUp, false, 0},
      {State::KeyDown, Event::KeyPressed, State::KeyDown, true, 0},
      {State::KeyDown, Event::KeyReleased, State::KeyUp, false, 0},
      {State::KeyDown, Event::Disconnected, State::KeyUp, false, 0},
      {State::KeyDown, Event::DelayTimer, State::KeyRepeating, true, 0},
      {State::KeyRepeating, Event::KeyPressed, State::KeyRepeating, true, 0},
      {State::KeyRepeating, Event::KeyReleased, State::KeyUp, false, 0},
      {State::KeyRepeating, Event::Disconnected, State::KeyUp, false, 0},
      {State::KeyRepeating, Event::RepeatTimer, State::KeyRepeating, true, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(AutoRepeatStateMachine::stateToStr(row.from)) + " + " +
                 AutoRepeatStateMachine::eventToStr(row.event));
    Rig rig;
    rig.reach(row.from);
    ASSERT_EQ(rig.machine.state(), row.from);
    rig.apply(row.event);
    EXPECT_EQ(rig.machine.state(), row.to);
    EXPECT_EQ(rig.machine.hasTimer(), row.timerAfter);
    EXPECT_EQ(rig.recorder.calls.size(), row.repeats);
    // Leaving for key-up leaves nothing behind that could still repeat.
    if (row.to == State::KeyUp) {
      // Ten seconds is far longer than the 1150 ms a first repeat takes, so a timer left running
      // would show as an extra call.
      rig.loop.advance(10s);
      EXPECT_EQ(rig.recorder.calls.size(), row.repeats);
    }
  }
}

TEST(AutoRepeatStateMachine, FirstRepeatComesOneIntervalAfterTheDelayThenOnePerInterval) {
  Rig rig;
  const auto pressedAt = rig.loop.now();
  rig.machine.onKeyPressedEvent();
  // The clock stops at 1460 ms: repeats are due at 1150, 1300 and 1450 ms, and the fourth only at
  // 1600 ms.
  rig.loop.advance(1000ms + 3 * 150ms + 10ms);
  ASSERT_EQ(rig.recorder.calls.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(rig.recorder.calls[i].at - pressedAt, 1000ms + (i + 1) * 150ms) << i;
    EXPECT_TRUE(rig.recorder.calls[i].repeat);
    EXPECT_EQ(rig.recorder.calls[i].controlId, 0x52u);
  }
  rig.machine.onKeyReleasedEvent();
  rig.loop.advance(5s);
  EXPECT_EQ(rig.recorder.calls.size(), 3u);
}

TEST(AutoRepeatStateMachine, ReleaseWithinTheDelayNeverRepeats) {
  Rig rig;
  rig.machine.onKeyPressedEvent();
  // One millisecond short of the default delay of 1000 ms.
  rig.loop.advance(999ms);
  rig.machine.onKeyReleasedEvent();
  rig.loop.advance(10s);
  EXPECT_TRUE(rig.recorder.calls.empty());
}

TEST(AutoRepeatStateMachine, SecondPressWhileDownKeepsTheFirstDelay) {
  Rig rig;
  const auto pressedAt = rig.loop.now();
  rig.machine.onKeyPressedEvent();
  rig.loop.advance(600ms);
  rig.machine.onKeyPressedEvent();
  // At 1200 ms the repeat due at 1150 ms has come. Had the second press restarted the delay, the
  // first would be due only at 600 + 1150 = 1750 ms.
  rig.loop.advance(600ms);
  ASSERT_EQ(rig.recorder.calls.size(), 1u);
  EXPECT_EQ(rig.recorder.calls[0].at - pressedAt, 1150ms);
}

TEST(AutoRepeatStateMachine, DelayAndIntervalSources) {
  // The machine's own (a plug-in's) values win; the system preference replaces only the
  // defaults; without either, 1000 ms and 150 ms.
  FixedKeyRepeat system({225ms, 30ms});
  // Each field falls back by itself: with a delay of 400 ms and no interval, the interval is the
  // default 150 ms.
  FixedKeyRepeat delayOnly({400ms, std::nullopt});
  struct Row {
    std::int32_t delay, repeat;
    const SystemKeyRepeat* system;
    std::chrono::milliseconds expectedDelay, expectedRepeat;
  } rows[] = {
      {-1, -1, nullptr, 1000ms, 150ms},
      {-1, -1, &system, 225ms, 30ms},
      {500, 80, &system, 500ms, 80ms},
      {500, -1, &system, 500ms, 30ms},
      {-1, -1, &delayOnly, 400ms, 150ms},
  };
  for (const Row& row : rows) {
    Rig rig(row.delay, row.repeat, row.system);
    const auto pressedAt = rig.loop.now();
    rig.machine.onKeyPressedEvent();
    // For 225 and 30 ms this is 285 ms, which takes in the repeats at 255 and 285 ms and no third.
    rig.loop.advance(row.expectedDelay + 2 * row.expectedRepeat);
    ASSERT_EQ(rig.recorder.calls.size(), 2u) << row.delay << " " << row.repeat;
    EXPECT_EQ(rig.recorder.calls[0].at - pressedAt, row.expectedDelay + row.expectedRepeat);
    EXPECT_EQ(rig.recorder.calls[1].at - rig.recorder.calls[0].at, row.expectedRepeat);
  }
}

TEST(AutoRepeatStateMachine, NewValuesApplyFromTheNextPress) {
  Rig rig;
  rig.machine.setDelayMilliseconds(300);
  rig.machine.setRepeatMilliseconds(50);
  const auto pressedAt = rig.loop.now();
  rig.machine.onKeyPressedEvent();
  // 300 + 50: the first repeat falls exactly on the end of the advance.
  rig.loop.advance(350ms);
  ASSERT_EQ(rig.recorder.calls.size(), 1u);
  EXPECT_EQ(rig.recorder.calls[0].at - pressedAt, 350ms);
}

TEST(AutoRepeatStateMachine, DeInitWhileRepeatingStopsTheTimer) {
  Rig rig;
  rig.machine.onKeyPressedEvent();
  // Past the first repeat at 1150 ms and before the second at 1300 ms, so the repeat timer is
  // running when deInit() comes.
  rig.loop.advance(1200ms);
  ASSERT_EQ(rig.recorder.calls.size(), 1u);
  rig.machine.deInit();
  EXPECT_FALSE(rig.machine.hasTimer());
  EXPECT_EQ(rig.loop.activeTimers(), 0u);
  rig.loop.advance(5s);
  EXPECT_EQ(rig.recorder.calls.size(), 1u);
}

}  // namespace
