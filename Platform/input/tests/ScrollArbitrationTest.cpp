/*
 * Feeds a gesture injector hand-made scrolls, swipes, touch frames and key requests, and checks
 * both what it reports and what reaches the virtual devices. Input enters mostly through the
 * fixture's scroll() and swipe(); computed scrolls come back through the recording logger, gesture
 * events through the recording translator, and device events as text lines once evdev() has run
 * the loop. The injector carries fractions, accumulated travel and active phases between calls, so
 * the order of calls inside a test matters. A fake clock sets the time, which makes fading
 * evidence repeatable. The last test exercises the hysteresis switch alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <linux/input-event-codes.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Platform/input/DesktopCommands.h"
#include "Platform/input/OutputQueue.h"
#include "Platform/input/QBInjector.h"
#include "Platform/input/RecordingSink.h"
#include "Platform/runloop/FakeClock.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace input {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

class RecordingLogger final : public QBGestureLogger {
 public:
  // Fills both lists together, so times[i] belongs to scrolls[i] until a test clears only one of
  // them, as the natural scrolling test does.
  void logActionEventTime(const ScrollWheelEvent& event, uint64_t time) override {
    scrolls.push_back(event);
    times.push_back(time);
  }
  void logActionEventTime(const GestureEvent& event, uint64_t) override { gestures.push_back(event); }
  std::vector<ScrollWheelEvent> scrolls;
  std::vector<GestureEvent> gestures;
  std::vector<uint64_t> times;
};

class RecordingTranslator final : public GestureTranslator {
 public:
  void postGestureEvent(const GestureEvent& event) override { posted.push_back(event); }
  std::vector<GestureEvent> posted;
};

// The defaults describe an unphased wheel event without motion, so a test names just the fields it
// cares about. Designated initializers must follow the order of declaration here.
struct Scroll {
  double x = 0, y = 0, xInches = 0, yInches = 0;
  int phase = 0, inertia = 0;
  bool pageswipe = false, hysteresis = false;
};

class ScrollArbitration : public ::testing::Test {
 protected:
  // The injector is built from the logger, the shared state and the queue, and the loop and shared
  // state from the clock, so those members have to be declared before their users.
  ScrollArbitration()
      : loop(clock),
        shared(std::make_shared<InjectorSharedState>([this] { return clock.now(); })),
        queue(recordingQueue(loop, sink)),
        injector(0, 3, 3, &logger, shared, *queue) {
    // The fixture keeps its own reference to the translator, so tests can read and clear the
    // posted events after the injector has received it.
    gestures = std::make_shared<RecordingTranslator>();
    injector.setGestureTranslator(gestures);
  }

  void scroll(const Scroll& s, uint64_t time = 1000) {
    injector.InjectScrollXYXInchesYInchesScrollphaseInertiaTimestampPageswipeApplyHysteresis(
        s.x, s.y, s.xInches, s.yInches, s.phase, s.inertia, time, s.pageswipe, s.hysteresis);
  }
  // The action time is fixed at 2000, which the swipe test expects back in both times of each
  // event. The inches default to zero, so a swipe without them brings no measured travel.
  void swipe(bool end, bool deliberateEnd, bool horizontal, double dx, double dy, double xInches = 0,
             double yInches = 0) {
    injector.InjectAppSwipeWithActiontimeEndDeliberateEndHorizontalDxDyXInchesYInches(
        2000, end, deliberateEnd, horizontal, dx, dy, xInches, yInches);
  }
  // Output is queued on the loop, so it has to run before the sink is read. The result holds
  // everything since the last sink->clear(), not just what is new since the previous call.
  Lines evdev() {
    loop.runUntilIdle();
    return sink->describe();
  }

  // This one clock serves both the loop and the shared state's time source, so timers and fading
  // evidence follow the same time.
  runloop::FakeClock clock;
  runloop::ManualRunLoop loop;
  std::shared_ptr<InjectorSharedState> shared;
  RecordingLogger logger;
  // Has to be declared before the queue: recordingQueue() sets this pointer while the queue is
  // initialised, and a later declaration would let the nullptr here overwrite it.
  RecordingSink* sink = nullptr;
  std::unique_ptr<OutputQueue> queue;
  QBInjector injector;
  std::shared_ptr<RecordingTranslator> gestures;
};

// A gesture's scroll comes as many small events: each keeps a line step of at least one for
// its own record, while the wheel's notches follow the high-resolution travel, one per 120
// units accumulated (a reversal starts afresh), as a kernel device's do.
TEST_F(ScrollArbitration, WheelNotchesFollowTheAccumulatedHighResolutionTravel) {
  // Totals the vertical notches and high-resolution units since the last call, then empties the
  // sink so that the next totals start at zero.
  const auto sums = [&] {
    int notches = 0, hiRes = 0;
    for (const auto& line : evdev()) {
      // The trailing space in each prefix tells the two codes apart, since one name begins with
      // the other. The prefixes are 21 and 14 characters long, so substr() starts at the number.
      if (line.rfind("ptr REL_WHEEL_HI_RES ", 0) == 0) hiRes += std::stoi(line.substr(21));
      else if (line.rfind("ptr REL_WHEEL ", 0) == 0) notches += std::stoi(line.substr(14));
    }
    sink->clear();
    return std::pair{notches, hiRes};
  };
  // Each point is 12 high-resolution units, so -3 gives -36 and ten events give -360. A notch per
  // event would have made ten notches instead of three.
  for (int i = 0; i < 10; ++i) scroll({.y = -3, .yInches = 0.02});
  for (const auto& event : logger.scrolls) EXPECT_EQ(event.lineDelta1, -1) << "each event's own line step";
  EXPECT_EQ(sums(), (std::pair{-3, -360})) << "10 events of 36 units: three notches";
  // Reversed: the 0 left over from the way down does not count on the way up.
  for (int i = 0; i < 3; ++i) scroll({.y = 5, .yInches = 0.02});
  // Three events of 5 points make 3 x 60 = 180 units: one notch at 120, with 60 left for the event
  // that follows.
  EXPECT_EQ(sums(), (std::pair{1, 180}));
  scroll({.y = 5, .yInches = 0.02});
  EXPECT_EQ(sums(), (std::pair{1, 60})) << "the 60 kept from before completes a notch";
}

TEST_F(ScrollArbitration, WheelScrollLeavesAsLinesAndHighResolutionUnits) {
  scroll({.y = 25, .yInches = 0.05});
  ASSERT_EQ(logger.scrolls.size(), 1u);
  const ScrollWheelEvent& event = logger.scrolls[0];
  EXPECT_EQ(event.pointDelta1, 25);
  // Line deltas drop the fraction, so 2.5 lines become 2, while the fixed delta rounds to 3. The
  // high-resolution value keeps the half: 2.5 x 120 = 300.
  EXPECT_EQ(event.lineDelta1, 2);
  EXPECT_EQ(event.fixedDelta1, 3.0) << "2.5 rounds away from zero";
  EXPECT_EQ(logger.times[0], 1000u);
  EXPECT_EQ(evdev(), (Lines{"ptr REL_WHEEL 2", "ptr REL_WHEEL_HI_RES 300"}));

  sink->clear();
  scroll({.x = 15, .xInches = 0.05});  // natural off: x is negated, so axis 2 is -15
  EXPECT_EQ(logger.scrolls[1].pointDelta2, -15);
  EXPECT_EQ(logger.scrolls[1].lineDelta2, -1);
  // The device's horizontal axis runs against axis 2: -15 points leave as +180 units, which hold
  // one whole notch.
  EXPECT_EQ(evdev(), (Lines{"ptr REL_HWHEEL 1", "ptr REL_HWHEEL_HI_RES 180"}));
}

TEST_F(ScrollArbitration, NaturalScrollingTurnsTheVerticalAxis) {
  struct Case {
    bool natural;
    double x, y;
    int32_t point1, point2;
  };
  // Both axes change sign with the setting: natural scrolling gives -y and x, otherwise the result
  // is y and -x.
  const Case cases[] = {{true, 0, 12, -12, 0}, {true, 7, 0, 0, 7}, {false, 7, 0, 0, -7}, {false, 0, 12, 12, 0}};
  for (const auto& c : cases) {
    logger.scrolls.clear();
    injector.setNaturalScrolling(c.natural);
    scroll({.x = c.x, .y = c.y, .xInches = 0.05, .yInches = 0.05});
    ASSERT_EQ(logger.scrolls.size(), 1u);
    EXPECT_EQ(logger.scrolls[0].pointDelta1, c.point1);
    EXPECT_EQ(logger.scrolls[0].pointDelta2, c.point2);
    EXPECT_EQ(logger.scrolls[0].natural, c.natural);
  }
}

TEST_F(ScrollArbitration, PhasesStartContinueAndEndAPhasedScroll) {
  struct Step {
    Scroll scroll;
    bool posted;
    int postedPhase;  // with page swipe set, the event carries its phase
    bool activeAfter;
  };
  // The steps share one injector and run in order, so each starts from the phase state the step
  // before it left. Reordering them changes the expected results.
  const Step steps[] = {
      // Phase 4 without a phased scroll: discarded.
      {{.y = 5, .phase = 4, .pageswipe = true}, false, 0, false},
      // Phase 2 without one starts it, as phase 1.
      {{.y = 5, .phase = 2, .pageswipe = true}, true, 1, true},
      // Phase 1 while one is active continues it, as phase 2.
      {{.y = 5, .phase = 1, .pageswipe = true}, true, 2, true},
      // Below one pixel (with the remainder) a phased event posts nothing.
      {{.y = 0.4, .phase = 2, .pageswipe = true}, false, 0, true},
      // Phase 4 without motion is still posted, and ends it.
      {{.phase = 4, .pageswipe = true}, true, 4, false},
      // Without page swipe the phase does not show.
      {{.y = 5, .phase = 1}, true, 0, true},
  };
  for (const auto& step : steps) {
    // Comparing with the count before the step also catches an event posted for a step that should
    // be silent.
    const size_t before = logger.scrolls.size();
    scroll(step.scroll);
    ASSERT_EQ(logger.scrolls.size(), before + (step.posted ? 1 : 0)) << step.scroll.phase;
    if (step.posted) {
      EXPECT_EQ(logger.scrolls.back().scrollPhase, step.postedPhase);
    }
    EXPECT_EQ(shared->phasedScrollActive, step.activeAfter);
  }
}

TEST_F(ScrollArbitration, UnphasedScrollEndsAPhasedScrollFirst) {
  scroll({.y = 5, .phase = 1, .pageswipe = true});
  ASSERT_TRUE(shared->phasedScrollActive);
  scroll({.y = 20, .yInches = 0.05});
  // The three events are the phased start, the end that the injector inserts itself, and the wheel
  // scroll. The end has to come before the wheel motion, so the positions are checked too.
  ASSERT_EQ(logger.scrolls.size(), 3u);
  EXPECT_EQ(logger.scrolls[1].pointDelta1, 0) << "the phased scroll's end, without motion";
  EXPECT_EQ(logger.scrolls[2].pointDelta1, 20);
  EXPECT_FALSE(shared->phasedScrollActive);
}

TEST_F(ScrollArbitration, UnphasedScrollEndsAnApplicationSwipe) {
  swipe(false, false, true, 5, 0);
  ASSERT_TRUE(shared->appswipeActive);
  // Drops the events of the swipe's start, so that what follows was caused by the scroll alone.
  gestures->posted.clear();
  scroll({.y = 20, .yInches = 0.05});
  EXPECT_FALSE(shared->appswipeActive);
  // This is the same pair of events that an explicit end of a swipe posts, both in state 4.
  ASSERT_EQ(gestures->posted.size(), 2u);
  EXPECT_EQ(gestures->posted[0].begend, 62);
  EXPECT_EQ(gestures->posted[0].state, 4);
  EXPECT_EQ(gestures->posted[1].begend, 0);
  EXPECT_EQ(gestures->posted[1].state, 4);
  EXPECT_EQ(logger.scrolls.size(), 1u) << "the scroll itself goes on";
}

TEST_F(ScrollArbitration, UnphasedScrollDuringMomentumIsDiscarded) {
  // Inertia 1 opens the momentum phase, 2 continues it and 3 closes it. While it is open, an event
  // with neither phase nor inertia is dropped without a record.
  scroll({.y = 30, .phase = 0, .inertia = 1, .pageswipe = true});
  ASSERT_TRUE(shared->inInertiaPhase);
  scroll({.y = 30, .phase = 0, .inertia = 0});
  EXPECT_EQ(logger.scrolls.size(), 1u);
  scroll({.y = 30, .phase = 0, .inertia = 2});
  EXPECT_EQ(logger.scrolls.size(), 2u);
  scroll({.y = 30, .phase = 0, .inertia = 3});
  EXPECT_FALSE(shared->inInertiaPhase);
  scroll({.y = 30, .phase = 0, .inertia = 0});
  // Four events are recorded: inertia 1, 2 and 3, and this last wheel scroll, which is accepted
  // again because the momentum phase is over.
  EXPECT_EQ(logger.scrolls.size(), 4u);
}

TEST_F(ScrollArbitration, LineStepsFollowAccumulatedMotionAndDirection) {
  struct Step {
    double y, yInches;
    int32_t lineDelta;
    double fixedDelta;
  };
  // Ten pixels make a line. The five small events add up to 0.056 inches after the fourth and
  // 0.070 after the fifth, which passes 0.06 and releases 30 pixels as 3 lines. A step also uses
  // up what it was made from: with -3 left over, the last row would hold -27 pixels and its fixed
  // delta would round to -3.
  const Step steps[] = {
      // Small inches: no step yet, the motion accumulates.
      {2, 0.01, 0, 0},
      // Three pixels accumulated and enough inches: step 0.3 gives the direction.
      {1, 0.02, 1, 0},
      // Accumulated inches above 0.06 take the step even with small events.
      {6, 0.014, 0, 0},
      {6, 0.014, 0, 0},
      {6, 0.014, 0, 0},
      {6, 0.014, 0, 0},
      {6, 0.014, 3, 3},
      // A reversal clears what was accumulated: -3 alone, step -0.3.
      {4, 0.01, 0, 0},
      {-3, 0.02, -1, 0},
      // 24 pixels: 2 lines (2.4 rounds to 2).
      {-24, 0.05, -2, -2},
  };
  for (const auto& step : steps) {
    const size_t before = logger.scrolls.size();
    scroll({.y = step.y, .yInches = step.yInches});
    ASSERT_EQ(logger.scrolls.size(), before + 1);
    EXPECT_EQ(logger.scrolls.back().lineDelta1, step.lineDelta) << step.y;
    EXPECT_EQ(logger.scrolls.back().fixedDelta1, step.fixedDelta) << step.y;
  }
}

TEST_F(ScrollArbitration, FixedLineFactorScalesTheVerticalFixedDelta) {
  // Vertically, 20 pixels are 2 lines, and the factor 0.5 makes that 1.0. Horizontally, x is
  // negated to 20 and keeps its 2.0, as the factor does not apply there.
  injector.InjectScrollXYXInchesYInchesScrollphaseInertiaTimestampPageswipeApplyHysteresisYFixedLineFactor(
      -20, 20, 0.05, 0.05, 0, 0, 1, false, false, 0.5);
  ASSERT_EQ(logger.scrolls.size(), 1u);
  EXPECT_EQ(logger.scrolls[0].fixedDelta1, 1.0);
  EXPECT_EQ(logger.scrolls[0].fixedDelta2, 2.0);
}

TEST_F(ScrollArbitration, PixelFractionsCarryToTheNextEvent) {
  // Dropping the fraction of each event would lose the motion entirely; carried over, 4 x 0.5
  // gives 2 pixels. Only the sum is checked, so it stays open which events carry the whole pixels.
  for (int i = 0; i < 4; ++i) scroll({.y = 0.5, .yInches = 0.01});
  int32_t total = 0;
  for (const auto& event : logger.scrolls) total += event.pointDelta1;
  EXPECT_EQ(total, 2);
}

TEST_F(ScrollArbitration, SilentInjectorComputesButPostsNothing) {
  injector.setSilent(true);
  scroll({.y = 25, .yInches = 0.05});
  // Silence acts behind the computation: the logger still receives the event, while no line
  // reaches the device queue.
  EXPECT_EQ(logger.scrolls.size(), 1u);
  EXPECT_TRUE(evdev().empty());
}

TEST_F(ScrollArbitration, HysteresisKeepsPhasedAndUnphasedScrollingApart) {
  // Swipe progress puts the switch on its first side (4 times the weight).
  swipe(false, false, true, 5, 0, 0.1, 0);
  ASSERT_TRUE(shared->hysteresisSwitchPhasedUnphased.doingFirst());
  gestures->posted.clear();
  // Unphased wheel scrolling is discarded while it has less than twice the evidence.
  scroll({.y = 10, .yInches = 0.2, .hysteresis = true});
  EXPECT_TRUE(logger.scrolls.empty());
  EXPECT_TRUE(gestures->posted.empty()) << "the swipe is not ended by a discarded scroll";
  // Enough wheel travel takes over, ends the swipe and scrolls.
  scroll({.y = 10, .yInches = 1.0, .hysteresis = true});
  EXPECT_TRUE(shared->hysteresisSwitchPhasedUnphased.doingSecond());
  EXPECT_EQ(logger.scrolls.size(), 1u);
  EXPECT_FALSE(shared->appswipeActive);
  // Now phased scrolls and swipe steps are discarded...
  scroll({.y = 10, .phase = 1, .pageswipe = true, .hysteresis = true});
  EXPECT_EQ(logger.scrolls.size(), 1u);
  gestures->posted.clear();
  // With its weight of 4 this step counts as 0.2, far below twice the wheel's evidence of at least
  // 1.0, so the switch stays on its second side.
  swipe(false, false, true, 5, 0, 0.05, 0);
  EXPECT_TRUE(gestures->posted.empty());
  // ...until the wheel's evidence has faded (time constant 0.3 s).
  clock.advance(3s);
  swipe(false, false, true, 5, 0, 0.05, 0);
  EXPECT_TRUE(shared->hysteresisSwitchPhasedUnphased.doingFirst());
  EXPECT_EQ(gestures->posted.size(), 3u) << "a new swipe starts";
}

TEST_F(ScrollArbitration, SharedStateSpansInjectors) {
  QBInjector other(0, 3, 3, nullptr, shared, *queue);
  // This injector has no logger, so its event is not recorded and the count below covers the
  // fixture's injector alone.
  other.InjectScrollXYXInchesYInchesScrollphaseInertiaTimestampPageswipeApplyHysteresis(0, 5, 0, 0, 1, 0, 1, true,
                                                                                        false);
  ASSERT_TRUE(shared->phasedScrollActive);
  // Phase 4 is discarded when no phased scroll is active, so this end is recorded only because the
  // start made by the other injector is visible here.
  scroll({.phase = 4, .pageswipe = true});
  EXPECT_FALSE(shared->phasedScrollActive);
  EXPECT_EQ(logger.scrolls.size(), 1u);
}

TEST_F(ScrollArbitration, ApplicationSwipeEvents) {
  struct Step {
    bool end, deliberateEnd;
    double dx, dy;
    std::vector<std::vector<double>> events;  // subtype, begend, state, mask, motion, dx, dy
  };
  // The rows form one sequence: rejected calls, start, progress, end. A start posts unit steps
  // whatever the distance, so 3 becomes -1. The mask follows the sign of the incoming dx, 8 above
  // zero and 4 below, and the end repeats the mask of the last step.
  const Step steps[] = {
      // Too small to start.
      {false, false, 0.05, 0.09, {}},
      // An end without a swipe.
      {true, false, 0, 0, {}},
      {true, true, 0, 0, {}},
      // Horizontal start: only dx counts, its sign negated.
      {false, false, 3, 2, {{0, 0, 1, 8, 1, -1, 0}, {6, 61, 1, 8, 1, -1, 0}, {6, 0, 1, 8, 1, -1, 0}}},
      // Progress: the raw values, dx negated.
      {false, false, 2.5, 1, {{6, 0, 2, 8, 1, -2.5, 1}}},
      {false, false, -2.5, 1, {{6, 0, 2, 4, 1, 2.5, 1}}},
      // End.
      {true, false, 0, 0, {{6, 62, 4, 4, 1, 0, 0}, {6, 0, 4, 4, 1, -0.0, 0}}},
  };
  for (const auto& step : steps) {
    gestures->posted.clear();
    swipe(step.end, step.deliberateEnd, true, step.dx, step.dy);
    ASSERT_EQ(gestures->posted.size(), step.events.size()) << step.dx;
    for (size_t i = 0; i < step.events.size(); ++i) {
      const GestureEvent& event = gestures->posted[i];
      const auto& expected = step.events[i];
      EXPECT_EQ(event.type, 29);
      EXPECT_EQ(event.subtype, expected[0]);
      EXPECT_EQ(event.begend, expected[1]);
      EXPECT_EQ(event.state, expected[2]);
      EXPECT_EQ(event.swipeMask, expected[3]);
      EXPECT_EQ(event.motion, expected[4]);
      // Compared by value, so -0.0 and 0 count as equal and the sign of a zero is not checked.
      EXPECT_EQ(event.dx, expected[5]);
      EXPECT_EQ(event.dy, expected[6]);
      EXPECT_EQ(event.actionTime, 2000u);
      EXPECT_EQ(event.fingerTime, 2000u);
    }
  }
  // A vertical swipe: only dy counts; mask 1 for dy > 0.
  gestures->posted.clear();
  // The larger dx of 4 is ignored, and dy = 0.5 is enough to start and is posted as 1. Unlike dx,
  // dy keeps its sign.
  swipe(false, false, false, 4, 0.5);
  ASSERT_EQ(gestures->posted.size(), 3u);
  EXPECT_EQ(gestures->posted[2].dx, -0.0);
  EXPECT_EQ(gestures->posted[2].dy, 1);
  EXPECT_EQ(gestures->posted[2].swipeMask, 1u);
  EXPECT_EQ(gestures->posted[2].motion, 2);
}

TEST_F(ScrollArbitration, TouchFrameEndPostsTheFingerCentreUnlessAGestureWasSent) {
  const TouchPoint fingers[] = {{0.2, 0.4}, {0.4, 0.8}};
  // frameStart() opens each frame, and the frame's end adds an event only if none was sent in
  // between. The centre is the mean of the fingers: (0.2 + 0.4) / 2 and (0.4 + 0.8) / 2.
  injector.frameStart();
  injector.frameEndTimeFingertimeUnitWidthHeightFingersFingercountLogger(10, 11, 0, 3, 3, fingers, 2, &logger);
  ASSERT_EQ(gestures->posted.size(), 1u);
  EXPECT_DOUBLE_EQ(gestures->posted[0].cx, 0.3);
  EXPECT_DOUBLE_EQ(gestures->posted[0].cy, 0.6);
  EXPECT_EQ(gestures->posted[0].actionTime, 10u);
  EXPECT_EQ(gestures->posted[0].fingerTime, 11u);
  // A frame without fingers keeps the last centre.
  injector.frameStart();
  injector.frameEndTimeFingertimeUnitWidthHeightFingersFingercountLogger(20, 21, 0, 3, 3, {}, 0, &logger);
  ASSERT_EQ(gestures->posted.size(), 2u);
  EXPECT_DOUBLE_EQ(gestures->posted[1].cx, 0.3);
  // A frame that sent a gesture event gets no extra one.
  injector.frameStart();
  injector.InjectSmartZoom();
  injector.frameEndTimeFingertimeUnitWidthHeightFingersFingercountLogger(30, 31, 0, 3, 3, fingers, 2, &logger);
  // The third event is the smart zoom itself; a centre event on top of it would make four.
  ASSERT_EQ(gestures->posted.size(), 3u);
  EXPECT_EQ(gestures->posted[2].subtype, 22);
}

TEST_F(ScrollArbitration, RelativeMotionCarriesFractionsAndPressesButtonsOfItsType) {
  // The first call sends 1 and keeps 0.5 and -0.5. The second then has 2.0 and -1.25, so it sends
  // 2 and -1. Axes without a whole unit produce no line, and the button press of type 1 follows
  // the motion of its call.
  injector.InjectMouseRelativeEventXYEventType(1.5, -0.5, 5);
  injector.InjectMouseRelativeEventXYEventType(1.5, -0.75, 1);
  injector.InjectMouseRelativeEventXYEventType(0, 0, 2);
  EXPECT_EQ(evdev(), (Lines{"ptr REL_X 1", "ptr REL_X 2", "ptr REL_Y -1", "ptr BTN_LEFT 1", "ptr BTN_LEFT 0"}));
  sink->clear();
  injector.setSilent(true);
  injector.InjectMouseRelativeEventXYEventType(10, 10, 5);
  EXPECT_TRUE(evdev().empty());
}

TEST_F(ScrollArbitration, KeyboardSequencesOfTheInjector) {
  NoDesktopCommands desktop;
  EXPECT_TRUE(QBInjector::InjectMoveToRightApplication(desktop, *queue));
  // Only the presses are out so far: running the loop until idle does not move the time, and the
  // releases wait for the 100 ms below.
  EXPECT_EQ(evdev(), (Lines{"kbd KEY_LEFTMETA 1", "kbd KEY_TAB 1"}));
  loop.advance(100ms);
  EXPECT_EQ(evdev(), (Lines{"kbd KEY_LEFTMETA 1", "kbd KEY_TAB 1", "kbd KEY_TAB 0", "kbd KEY_LEFTMETA 0"}));
  sink->clear();
  EXPECT_TRUE(injector.InjectDictionaryLookup());
  EXPECT_EQ(evdev(), (Lines{"kbd KEY_LEFTCTRL 1", "kbd KEY_LEFTMETA 1", "kbd KEY_D 1", "kbd KEY_D 0",
                            "kbd KEY_LEFTCTRL 0", "kbd KEY_LEFTMETA 0"}));
  sink->clear();
  injector.setSilent(true);
  // Unlike a silent scroll, which is still computed and logged, a silent lookup reports failure to
  // its caller.
  EXPECT_FALSE(injector.InjectDictionaryLookup());
  EXPECT_TRUE(evdev().empty());
}

TEST(HysteresisSwitch, EvidenceDecaysAndDecidesTheSide) {
  runloop::FakeClock clock;
  // The arguments are the ratio a side needs to take over, the time constant in seconds and the
  // weight of the first side, as the values below show.
  HysteresisSwitch hysteresis(2.0, 0.3, 4.0, [&] { return clock.now(); });
  EXPECT_FALSE(hysteresis.doingFirst());
  EXPECT_FALSE(hysteresis.doingSecond());
  hysteresis.progressSecond(1.0);
  EXPECT_TRUE(hysteresis.doingSecond());
  hysteresis.progressFirst(0.4);  // 1.6 < 2 x 1.0
  EXPECT_TRUE(hysteresis.doingSecond());
  EXPECT_DOUBLE_EQ(hysteresis.first(), 1.6);
  clock.advance(300ms);  // one time constant: both fade by e
  // Progress of zero adds no evidence, but it brings both sides up to the current time before they
  // are read.
  hysteresis.progressFirst(0.0);
  EXPECT_NEAR(hysteresis.second(), 1.0 / std::exp(1.0), 1e-9);
  EXPECT_NEAR(hysteresis.first(), 1.6 / std::exp(1.0), 1e-9);
  hysteresis.progressFirst(0.1);  // 0.589 + 0.4 = 0.989 >= 2 x 0.368
  EXPECT_TRUE(hysteresis.doingFirst());
  // Ending a side clears its evidence as well as its hold on the switch, so the other side can
  // take over with what it has left.
  hysteresis.endFirst();
  EXPECT_FALSE(hysteresis.doingFirst());
  EXPECT_EQ(hysteresis.first(), 0.0);
  hysteresis.progressSecond(0.0);  // 0.368 >= 2 x 0
  EXPECT_TRUE(hysteresis.doingSecond());
  hysteresis.endSecond();
  EXPECT_FALSE(hysteresis.doingSecond());
  EXPECT_EQ(hysteresis.second(), 0.0);
}

}  // namespace
}  // namespace input
