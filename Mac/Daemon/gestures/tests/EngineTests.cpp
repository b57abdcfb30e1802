/*
 * Feeds hand-made reports to the two-finger scroll engine and the three-finger swipe engines and
 * checks the events they post. A report goes into an engine, timer steps on a manually advanced
 * loop pace it out, and the resulting events land in the rig's gesture recorder, which the tests
 * read and clear between stages. Time stands still unless the loop is advanced, so the number of
 * steps is exact. Reports follow the order start (1), movement (2), end (3). The curve test needs
 * no recorder and checks the gain and damping formulas directly.
 */
#include <gtest/gtest.h>

#include "Mac/Daemon/gestures/QB650xGesture_2FingerScroll.h"
#include "Mac/Daemon/gestures/QB650xGesture_3FingerSwipes.h"
#include "Mac/Daemon/gestures/tests/GestureTestRig.h"
#include "Platform/input/UnavailableOutput.h"

namespace gesturetest {
namespace {

using namespace std::chrono_literals;

// Wraps an engine built on the loop and injectors of the base rig, which therefore exist before it
// and outlive it. One tick of 17 ms carries the engine through one timer step.
class ScrollEngine : public GestureRig {
 protected:
  ScrollEngine() : engine(loop, *injectors, 2, 2, 2, 800, 800) {}
  void report(int type, int dx, int dy) { engine.onGestureScrollEventEventTypeDxDyPeriod(0, type, dx, dy, 8); }
  void tick() { loop.advance(17ms); }
  // A fast vertical scroll whose end leaves momentum running.
  void scrollIntoMomentum() {
    report(1, 0, 1800);
    for (int i = 0; i < 5; ++i) {
      tick();
      report(2, 0, 1800);
    }
    report(3, 0, 0);
    tick();
  }
  QB650xGesture_2FingerScroll engine;
};

// A step leaves 70% of what is pending: 0.7 x 0.7 = 0.49, then 0.49 x 0.7 = 0.343. The first value
// is already 0.7 right after the report, before the loop has moved.
TEST_F(ScrollEngine, EachStepPostsAShareOfThePendingMovement) {
  report(1, 180, 0);
  EXPECT_DOUBLE_EQ(engine.pendingX(), 0.7);
  EXPECT_TRUE(engine.timerRunning());
  tick();
  EXPECT_NEAR(engine.pendingX(), 0.49, 1e-12);
  tick();
  EXPECT_NEAR(engine.pendingX(), 0.343, 1e-12);
}

TEST_F(ScrollEngine, PacingDecaysAfterTicksWithoutReports) {
  struct Row {
    int ticks;
    double decay;
  };
  report(1, 900, 0);
  // The rows run on from one another, so they stand for 4, 5 and 6 ticks in all. The factor holds
  // at 1 through the fourth tick, then is multiplied by 0.15 at each one: 0.15, then 0.0225.
  const Row rows[] = {{4, 1.0}, {1, 0.15}, {1, 0.0225}};
  for (const Row& row : rows) {
    for (int i = 0; i < row.ticks; ++i) tick();
    EXPECT_NEAR(engine.exponentialDecay(), row.decay, 1e-12);
  }
  report(2, 10, 0);  // a report grows the factor again
  // The report closes 30% of the gap to 1: 0.0225 + 0.9775 x 0.3 = 0.31575.
  EXPECT_NEAR(engine.exponentialDecay(), 0.0225 + (1 - 0.0225) * 0.3, 1e-12);
  engine.setNumberTimerInvocationsToStartDecay(7);
  // Six ticks stay under the new limit of 7. The ticks before the report no longer count, or the
  // decay would already have begun.
  for (int i = 0; i < 6; ++i) tick();
  EXPECT_NEAR(engine.exponentialDecay(), 0.0225 + (1 - 0.0225) * 0.3, 1e-12);
}

TEST_F(ScrollEngine, NaturalScrollingTurnsTheVerticalDirection) {
  for (bool natural : {false, true}) {
    gestures->scrolls.clear();
    QB650xGesture_2FingerScroll e(loop, *injectors, 2, 2, 2, 800, 800);
    e.setNaturalScroll(natural);
    e.onGestureScrollEventEventTypeDxDyPeriod(0, 1, 0, 900, 8);
    loop.advance(50ms);
    ASSERT_FALSE(gestures->scrolls.empty());
    // An upward sign of the input is kept without the natural setting and lost with it.
    EXPECT_EQ(gestures->scrolls.front().pointDelta1 > 0, !natural) << natural;
    e.stopPendingGesture();
  }
}

TEST_F(ScrollEngine, SmallEndStartsNoMomentumALargeOneDecaysToAnEnd) {
  engine.onGestureScrollEventEventTypeDxDyPeriod(0, 1, 0, 20, 8);
  report(3, 0, 0);
  loop.advance(100ms);
  EXPECT_FALSE(engine.inertiaPending());
  EXPECT_FALSE(engine.timerRunning());

  gestures->scrolls.clear();
  scrollIntoMomentum();
  EXPECT_TRUE(engine.inertiaPending());
  // Ten seconds are ample for the momentum to die away; it must close with an event of phase 3
  // that moves nothing.
  loop.advance(10s);
  EXPECT_FALSE(engine.inertiaPending());
  ASSERT_FALSE(gestures->scrolls.empty());
  const auto& last = gestures->scrolls.back();
  EXPECT_EQ(last.momentumPhase, 3);
  EXPECT_EQ(last.pointDelta1, 0);
}

// Start, movement and end read together (a short turn of the thumbwheel): set to pace out
// before the end, the end waits until the movement is posted, and the movement scrolls;
// otherwise the next tick ends the scroll.
TEST_F(ScrollEngine, AnEndRightBehindAReportWaitsForItsMovementWhenSetToPaceOut) {
  // With inertia off, a timer still running after the end can be due to the pending movement
  // alone.
  engine.setScrollInertia(false);
  engine.setPaceOutBeforeEnd(true);
  report(1, 0, 0);
  report(2, 0, 80);
  report(3, 0, 0);
  tick();
  EXPECT_TRUE(engine.timerRunning()) << "the end waits for the movement";
  loop.advance(1s);
  EXPECT_FALSE(engine.timerRunning());
  int scrolled = 0;
  for (const auto& scroll : gestures->scrolls) scrolled += scroll.pointDelta1;
  EXPECT_GT(scrolled, 0);
  ASSERT_FALSE(gestures->scrolls.empty());
  EXPECT_EQ(gestures->scrolls.back().scrollPhase, 4) << "the scroll ends";

  gestures->scrolls.clear();
  engine.setPaceOutBeforeEnd(false);
  report(1, 0, 0);
  // Even this large movement does not hold the end back once pacing out is off.
  report(2, 0, 1800);
  report(3, 0, 0);
  tick();
  EXPECT_FALSE(engine.timerRunning());
}

TEST_F(ScrollEngine, StopWheelInertiaEndsMomentumAtOnce) {
  scrollIntoMomentum();
  ASSERT_TRUE(engine.inertiaPending());
  // The loop is not advanced before the checks, so the closing momentum event has to be posted
  // within the call itself.
  engine.StopWheelInertia();
  EXPECT_FALSE(engine.inertiaPending());
  EXPECT_EQ(gestures->scrolls.back().momentumPhase, 3);
}

TEST_F(ScrollEngine, StopOnAnIdleEngineDoesNothing) {
  engine.stopPendingGesture();
  loop.advance(100ms);
  EXPECT_TRUE(gestures->scrolls.empty());
  EXPECT_TRUE(gestures->events.empty());
}

TEST(ScrollEngineCurves, GainAndDamping) {
  runloop::ManualRunLoop loop;
  input::UnavailableOutput nowhere{"a scroll engine test"};
  const input::PlainInjectorFactory injectors{nowhere.queue()};
  QB650xGesture_2FingerScroll engine(loop, injectors, 2, 2, 2, 800, 800);
  // The gain, which is the result divided by the first argument, does not simply grow with the
  // second: it is 4 at 0, 8 at 0.3 and 4 again at 100, while an input of 2.0 at 60 gets 17.
  EXPECT_DOUBLE_EQ(engine.screenIPSFromFingerIPSSmoothed(1.0, 0), 4.0);
  EXPECT_DOUBLE_EQ(engine.screenIPSFromFingerIPSSmoothed(1.0, 0.3), 8.0);
  EXPECT_DOUBLE_EQ(engine.screenIPSFromFingerIPSSmoothed(1.0, 100), 4.0);
  EXPECT_DOUBLE_EQ(engine.screenIPSFromFingerIPSSmoothed(2.0, 60), 2 * 17.0);
  engine.setScrollSpeed(0.5);
  EXPECT_DOUBLE_EQ(engine.screenIPSFromFingerIPSSmoothed(1.0, 0), 2.5);
  // No movement has no direction, and the multiplier is then 0. Movement along an axis keeps its
  // full size, while a slow diagonal loses more than half.
  EXPECT_DOUBLE_EQ(QB650xGesture_2FingerScroll::multiplierBasedOnOrthagonalityAndSpeedWithXY(0, 0), 0);
  EXPECT_NEAR(QB650xGesture_2FingerScroll::multiplierBasedOnOrthagonalityAndSpeedWithXY(100, 0), 1.0, 1e-9);
  EXPECT_LT(QB650xGesture_2FingerScroll::multiplierBasedOnOrthagonalityAndSpeedWithXY(0.3, 0.3), 0.5);
}

class SwipeEngine : public GestureRig {
 protected:
  SwipeEngine() : engine(loop, *injectors, 4, 4, 3, 600, 600) {}
  void report(int type, int dx, int direction = 3) {
    engine.onGestureSwipeEventEventTypeDxDyPeriodDirection(2, type, dx, 0, 8, direction);
  }
  // Writes an event as "type/subtype state mask" and empties the recorder, so a second call
  // returns just what came later.
  Lines states() {
    Lines lines;
    for (const auto& e : gestures->events) {
      lines.push_back(std::to_string(e.type) + "/" + std::to_string(e.subtype) + " " + std::to_string(e.state) + " " +
                      std::to_string(e.swipeMask));
    }
    gestures->events.clear();
    return lines;
  }
  QB650xGesture_3FingerHorzSwipe engine;
};

TEST_F(SwipeEngine, StartAndEndAtOnceIsCancelled) {
  report(1, 10);
  report(3, 0);
  loop.advance(20ms);
  // Both reports arrive before the loop runs, so the begin (state 1) is followed directly by the
  // cancel (state 8), with no progress in between.
  EXPECT_EQ(states(), (Lines{"30/23 1 0", "30/23 8 0"}));
  EXPECT_FALSE(engine.timerRunning());
}

TEST_F(SwipeEngine, OnlyTheFirstProgressStepCarriesTheDirection) {
  struct Row {
    bool natural;
    int direction;
    std::string mask;
  };
  // The natural setting swaps the two masks: direction 3 gives 8 without it and 4 with it, and
  // direction 4 the reverse.
  for (const Row& row : {Row{false, 3, "8"}, Row{true, 3, "4"}, Row{false, 4, "4"}, Row{true, 4, "8"}}) {
    QB650xGesture_3FingerHorzSwipe e(loop, *injectors, 4, 4, 3, 600, 600);
    e.setScrollNatural(row.natural);
    e.onGestureSwipeEventEventTypeDxDyPeriodDirection(2, 1, 100, 0, 8, row.direction);
    e.onGestureSwipeEventEventTypeDxDyPeriodDirection(2, 2, 100, 0, 8, row.direction);
    loop.advance(40ms);
    e.stopPendingGesture();
    EXPECT_EQ(states(), (Lines{"30/23 1 0", "30/23 2 " + row.mask, "30/23 2 0", "30/23 8 0"}))
        << row.natural << row.direction;
  }
}

TEST_F(SwipeEngine, AccumulationStaysWithinItsBound) {
  engine.setGestureProgressBound(0.5);
  report(1, 1000);
  for (int i = 0; i < 20; ++i) {
    report(2, 1000);
    loop.advance(17ms);
  }
  // The reports add up to about 20000, but the sum is held at 500.
  EXPECT_EQ(engine.accumulatedDx(), 500);
  const auto cx = gestures->events.back().cx;
  EXPECT_EQ(cx, 0.0);
}

TEST_F(SwipeEngine, CompletesPastTheThresholdAndNavigationSwipeUsesItsKind) {
  engine.setNavSwipe(true);
  engine.setCompletionThreshold(0.01);
  report(1, 900);
  for (int i = 0; i < 10; ++i) {
    report(2, 900);
    loop.advance(17ms);
  }
  report(3, 0);
  loop.advance(20ms);
  const Lines lines = states();
  // A navigation swipe is posted as 29/16 instead of 30/23. The end gives state 4, completed,
  // where an unfinished swipe gives 8.
  EXPECT_EQ(lines.front(), "29/16 1 0");
  EXPECT_EQ(lines.back(), "29/16 4 0");
}

TEST_F(SwipeEngine, VerticalEngineDirectionAndFlip) {
  QB650xGesture_3FingerVertSwipe vertical(loop, *injectors, 4, 4, 3, 600, 600);
  vertical.onGestureSwipeEventEventTypeDxDyPeriodDirection(2, 1, 0, 0, 8, 1);
  vertical.onGestureSwipeEventEventTypeDxDyPeriodDirection(2, 2, 0, 100, 8, 1);
  // The vertical engine has posted both events without the loop being advanced. The count is
  // asserted because events[1] is read next.
  ASSERT_EQ(gestures->events.size(), 2u);
  EXPECT_LT(gestures->events[1].dy, 0);
  EXPECT_EQ(gestures->events[1].swipeMask, 1u);  // first progress event
  gestures->events.clear();
  // Three reports the other way leave the mask at 0; the fourth turns the direction and carries
  // the new mask, 2.
  for (int i = 0; i < 4; ++i) vertical.onGestureSwipeEventEventTypeDxDyPeriodDirection(2, 2, 0, -1, 8, 0);
  Lines masks;
  for (const auto& e : gestures->events) masks.push_back(std::to_string(e.swipeMask));
  EXPECT_EQ(masks, (Lines{"0", "0", "0", "2"}));
  EXPECT_EQ(vertical.currentDirection(), 2);
}

}  // namespace
}  // namespace gesturetest
