// The gesture-completion watchdog: continued and overlapping starts, the 30-second
// timeout and the restart of a timed-out gesture, on a fake clock.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Mac/Daemon/buttons/QB6501GestureWatchdog.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;
using State = QB6501GestureWatchdog::State;

// Writes down what the watchdog passes on or makes up itself. Forwarded events and cancel requests
// share one list, so their relative order can be checked.
class RecordingTarget : public QB6501GestureEventsProtocol {
 public:
  void onGestureDxDyGestureEventTypePeriodDxDyDistAngle(unsigned gi, unsigned id, int type, unsigned period, int dx,
                                                        int dy, int dist, int angle) override {
    lines.push_back("gesture " + std::to_string(id) + " gi " + std::to_string(gi) + " type " + std::to_string(type) +
                    " period " + std::to_string(period) + " " + std::to_string(dx) + "," + std::to_string(dy) + "," +
                    std::to_string(dist) + "," + std::to_string(angle));
  }
  void requestCancelWithGestureIndex(unsigned gi) override { lines.push_back("cancel gi " + std::to_string(gi)); }
  Lines lines;
};

struct Rig {
  // The watchdog takes the target's address and the loop, so both are declared before it and
  // outlive it.
  Rig() : watchdog(&target, loop) {}
  void event(unsigned id, int type, unsigned period = 8, int dx = 1, int dy = 2) {
    // The last two arguments are fixed at 3 and 4. A forwarded event therefore ends in "3,4",
    // while an end the watchdog makes itself shows zeros there.
    watchdog.onGestureDxDy(id % 16, id, type, period, dx, dy, 3, 4);
  }
  runloop::ManualRunLoop loop;
  RecordingTarget target;
  QB6501GestureWatchdog watchdog;
};

TEST(GestureWatchdog, StartOfTheGestureInProgressContinuesIt) {
  Rig rig;
  rig.event(5, 1);
  // The repeated start is swallowed: the target still has one line, and the state stays Watching.
  rig.event(5, 1);
  EXPECT_EQ(rig.target.lines, (Lines{"gesture 5 gi 5 type 1 period 8 1,2,3,4"}));
  EXPECT_EQ(rig.watchdog.state(), State::Watching);
}

TEST(GestureWatchdog, StartOfAnotherGestureEndsTheOneInProgress) {
  Rig rig;
  rig.event(5, 1, 12);
  // The watchdog ends gesture 5 before it forwards the start of 6. That end carries period 12 from
  // gesture 5, not the 8 of the new event.
  rig.event(6, 1);
  EXPECT_EQ(rig.target.lines, (Lines{"gesture 5 gi 5 type 1 period 12 1,2,3,4", "gesture 5 gi 5 type 3 period 12 0,0,0,0",
                                     "gesture 6 gi 6 type 1 period 8 1,2,3,4"}));
}

TEST(GestureWatchdog, QuietGestureIsCancelledAfterThirtySecondsAndRestartsOnProgress) {
  Rig rig;
  rig.event(5, 1);
  rig.loop.advance(10s);
  rig.event(5, 2);  // movement at 10 s
  // Drops the start and the movement, so the checks below see only what the passing time causes.
  rig.target.lines.clear();
  rig.loop.advance(30s);  // 30 s since the movement: not yet more than 30 s
  EXPECT_TRUE(rig.target.lines.empty());
  EXPECT_EQ(rig.watchdog.state(), State::Watching);
  // The cancel request comes before the made-up end, and the time counts from the movement at 10 s
  // rather than from the start.
  rig.loop.advance(1s);  // the first check after 30 s
  EXPECT_EQ(rig.target.lines, (Lines{"cancel gi 5", "gesture 5 gi 5 type 3 period 8 0,0,0,0"}));
  EXPECT_EQ(rig.watchdog.state(), State::TimedOut);
  EXPECT_EQ(rig.loop.activeTimers(), 0u);

  rig.target.lines.clear();
  // Progress after a timeout is forwarded twice: first as a type 1 start with the same values,
  // then as itself, so the target sees a start before the movement.
  rig.event(5, 2, 9, 7, 7);
  EXPECT_EQ(rig.target.lines, (Lines{"gesture 5 gi 5 type 1 period 9 7,7,3,4", "gesture 5 gi 5 type 2 period 9 7,7,3,4"}));
  EXPECT_EQ(rig.watchdog.state(), State::Watching);
}

TEST(GestureWatchdog, EndStopsTheTimerAndOtherTypesLeaveItAlone) {
  Rig rig;
  // A type that is neither start, progress nor end is forwarded but starts no watch.
  rig.event(5, 7);
  EXPECT_EQ(rig.watchdog.state(), State::Idle);
  rig.event(5, 1);
  rig.event(5, 9);
  EXPECT_EQ(rig.watchdog.state(), State::Watching);
  rig.event(5, 3);
  EXPECT_EQ(rig.watchdog.state(), State::Idle);
  EXPECT_EQ(rig.loop.activeTimers(), 0u);
  // Types 7, 1, 9 and 3 were each forwarded once, and the watchdog added nothing of its own.
  EXPECT_EQ(rig.target.lines.size(), 4u);
  // Twice the timeout passes without a new line, since the end has stopped the timer.
  rig.loop.advance(60s);
  EXPECT_EQ(rig.target.lines.size(), 4u);
}

TEST(GestureWatchdog, NullTargetSwallowsEverything) {
  runloop::ManualRunLoop loop;
  QB6501GestureWatchdog watchdog(nullptr, loop);
  // With no target even a start is dropped before it changes the state or sets a timer.
  watchdog.onGestureDxDy(1, 5, 1, 8, 0, 0, 0, 0);
  EXPECT_EQ(watchdog.state(), State::Idle);
  EXPECT_EQ(loop.activeTimers(), 0u);
}

}  // namespace
