/*
 * Runs several recognizers in one engine and checks what one gesture's start or end does to the
 * others: a flick stops a scroll, a moving cursor holds flicks off, a flick makes double taps
 * wait, and a four-finger mode keeps a mask of fingers. Much of this shows in the engine's
 * properties, which the tests read back after a frame. The mode tests register the rejector
 * switches first, then add and install the recognizers, then enter the mode with frames at 0, 10
 * and 20 ms, so their own frames start at 30.
 */
#include <gtest/gtest.h>

#include "CrossPlatform/GestureLibrary/FlickRecognizer.h"
#include "CrossPlatform/GestureLibrary/FlickRecognizerMouse.h"
#include "CrossPlatform/GestureLibrary/FourFingerCursorScrollRecognizer.h"
#include "CrossPlatform/GestureLibrary/OneFingerCursorRecognizer.h"
#include "CrossPlatform/GestureLibrary/OneFingerDoubleTapMouseWindows.h"
#include "CrossPlatform/GestureLibrary/OneFingerTap.h"
#include "CrossPlatform/GestureLibrary/OneFingerTapDrag.h"
#include "CrossPlatform/GestureLibrary/TwoFingerDoubleTapMouseWindows.h"
#include "CrossPlatform/GestureLibrary/TwoFingerScrollRecognizer.h"
#include "CrossPlatform/GestureLibrary/tests/RecognizerHarness.h"

namespace gesture {
namespace {

using testing::Finger;
using testing::HarnessEngine;

// Two fingers side by side at the same height, 0.15 apart; changing y from frame to frame moves
// both vertically as one.
std::vector<Finger> Pair(double y) { return {{1, 0.40, y}, {2, 0.55, y}}; }

// Three resting fingers, as the four-finger mode leaves them on the surface.
const std::vector<Finger> kThreeResting = {{1, 0.2, 0.2, true}, {2, 0.4, 0.2, true}, {3, 0.6, 0.2, true}};

// The touchpad rejectors' switches that the four-finger mode sets, as the product registers them.
void RegisterRestingRejectorSwitches(HarnessEngine& engine) {
    // The ids 10100 and 10102 are read back as plain numbers in the checks below, so both places
    // must change together.
    engine.RegisterProperty<bool>("TOUCHPAD_RESTING_FINGER_REJECTOR_ENABLED", 10100, false, false, true, "",
                                  GestureEngineEvent, false, true);
    engine.RegisterProperty<bool>("TOUCHPAD_THUMB_REJECTOR_LOCKED", 10101, false, false, true, "", GestureEngineEvent,
                                  false, true);
    engine.RegisterProperty<int>("TOUCHPAD_RESTING_FINGER_REJECTOR_FINGERMASK", 10102, 0, 0, 0x7fffffff, "",
                                 GestureEngineEvent, false, true);
}

// Four resting fingers, then one lifted: the four-finger mode starts.
void EnterRestingMode(HarnessEngine& engine) {
    std::vector<Finger> four = kThreeResting;
    four.push_back({4, 0.8, 0.5, true});
    engine.Feed(0, four);
    engine.Feed(10, four);
    engine.Feed(20, kThreeResting);
}

TEST(CrossRecognizer, FlickStopsTheScrollInTheFrameItStarts) {
    HarnessEngine engine;
    auto flick = engine.Add<FlickRecognizer>();
    auto scroll = engine.Add<TwoFingerScrollRecognizer>();
    engine.Install();
    double y = 0.2;
    uint64_t t = 0;
    // At 0.006 per 10 ms the motion becomes a scroll first, so that the flick has something to
    // stop.
    for (int k = 0; k < 12; ++k, t += 10, y += 0.006) engine.Feed(t, Pair(y));
    ASSERT_EQ(scroll->State(), TwoFingerScrollRecognizer::InProgress);
    // y grows after each feed, so the first of these frames still moves 0.006 (0.266 to 0.272) and
    // the next two move 0.03 each, five times the scroll's speed.
    for (int k = 0; k < 3; ++k, t += 10, y += 0.03) engine.Feed(t, Pair(y));
    engine.Feed(t, {});
    bool flickStarted = false, scrollStopped = false;
    for (uint64_t i = 0; i < engine.results.gestureCount; ++i) {
        const GestureInfo& g = engine.results.gestures[i];
        flickStarted |= g.gestureId == GestureFlick && g.status == gestureStarted;
        scrollStopped |= g.gestureId == GesturePanScroll && g.status == gestureStopped;
    }
    EXPECT_TRUE(flickStarted);
    EXPECT_TRUE(scrollStopped);
    EXPECT_EQ(scroll->State(), TwoFingerScrollRecognizer::NoGesture);
}

TEST(CrossRecognizer, CursorHoldsFlicksOff) {
    HarnessEngine engine;
    auto flick = engine.Add<FlickRecognizer>();
    auto cursor = engine.Add<OneFingerCursorRecognizer>();
    engine.Install();
    engine.Feed(0, {{1, 0.3, 0.3}});
    // A move of 0.02 starts the cursor; repeating the position in the next frame pauses it and
    // lets flicks through again.
    engine.Feed(10, {{1, 0.32, 0.3}});
    ASSERT_EQ(cursor->State(), OneFingerCursorRecognizer::InProgress);
    EXPECT_TRUE(engine.GetProperty<bool>(FlickRecognizer::FLICK_TEMPORARY_DISABLE));
    engine.Feed(20, {{1, 0.32, 0.3}});
    EXPECT_FALSE(engine.GetProperty<bool>(FlickRecognizer::FLICK_TEMPORARY_DISABLE));
}

TEST(CrossRecognizer, MouseFlickMakesBothDoubleTapsWaitForLiftOff) {
    HarnessEngine engine;
    auto flick = engine.Add<FlickRecognizerMouse>();
    auto one = engine.Add<OneFingerDoubleTapMouseWindows>();
    auto two = engine.Add<TwoFingerDoubleTapMouseWindows>();
    engine.Install();
    double y = 0.1;
    uint64_t t = 10000;
    // The fingers move 0.03 per 10 ms, from 0.1 to 0.22, and then lift, which yields the flick.
    for (int k = 0; k < 5; ++k, t += 10, y += 0.03) engine.Feed(t, Pair(y));
    engine.Feed(t, {});
    ASSERT_NE(engine.Reported(GestureFlick), nullptr);
    // The flick runs before the double taps (as the touch-mouse factories create them), which take the
    // request within the same frame and set it back.
    EXPECT_FALSE(engine.GetProperty<bool>(OneFingerDoubleTapMouseWindows::ONE_FINGER_DOUBLETAP_REQUIRES_LIFTOFF));
    EXPECT_FALSE(engine.GetProperty<bool>(TwoFingerDoubleTapMouseWindows::TWO_FINGER_DOUBLETAP_REQUIRES_LIFTOFF));
    // No finger is down, so the lift-off wait ends at once.
    EXPECT_EQ(one->State(), NFingersDoubleTap::NoGesture);
    EXPECT_EQ(two->State(), NFingersDoubleTap::NoGesture);
    // The switches read false whether they were set and taken back or never set at all; these
    // lines tell the two apart.
    EXPECT_TRUE(engine.Traced("OneFingerDoubleTapMouseWindows::ProcessFrame(). Someone requested lifting all fingers.\n"));
    EXPECT_TRUE(engine.Traced("TwoFingerDoubleTapMouseWindows::ProcessFrame(). Someone requested lifting all fingers.\n"));
}

TEST(CrossRecognizer, FourFingerModeMaskFollowsTheScroll) {
    HarnessEngine engine;
    RegisterRestingRejectorSwitches(engine);
    auto mode = engine.Add<FourFingerCursorScrollRecognizer>();
    auto cursor = engine.Add<OneFingerCursorRecognizer>();
    auto scroll = engine.Add<TwoFingerScrollRecognizer>();
    engine.Install();
    EnterRestingMode(engine);
    ASSERT_EQ(mode->State(), FourFingerCursorScrollRecognizer::ThreeFingersDownInProgress);
    // Entering the mode blocks the scroll and sets its finger limit for the extra mode to 5; once
    // all fingers are lifted the limit is 3, as the end of the test shows.
    EXPECT_TRUE(scroll->IsBlocked());
    EXPECT_TRUE(engine.GetProperty<bool>(TwoFingerScrollRecognizer::SCROLL_EXTRA_FINGERS_MODE));
    EXPECT_EQ(engine.GetProperty<int>(TwoFingerScrollRecognizer::SCROLL_MAXIMUM_FINGERS_EXTRA_MODE), 5);
    // A cursor with a new finger (the resting ones now kept aside) runs and ends: the scroll comes back.
    auto aside = [](std::vector<Finger> f) {
        // f is a copy, so the shared resting fingers stay unchanged for the next call.
        for (auto& x : f) x.rejected = true;
        return f;
    };
    std::vector<Finger> withMover = aside(kThreeResting);
    withMover.push_back({5, 0.5, 0.6});
    engine.Feed(30, withMover);
    withMover.back().x = 0.52;
    engine.Feed(40, withMover);
    ASSERT_EQ(cursor->State(), OneFingerCursorRecognizer::InProgress);
    // The mask has one bit per finger id: finger 5 gives 1 << 5 = 32.
    EXPECT_EQ(engine.GetProperty<int>(10102), 1 << 5);
    engine.Feed(50, aside(kThreeResting));
    EXPECT_FALSE(scroll->IsBlocked());
    // Two moving fingers scroll; when the scroll starts the mask holds exactly those fingers.
    std::vector<Finger> scrolling = aside(kThreeResting);
    scrolling.push_back({6, 0.45, 0.6});
    scrolling.push_back({7, 0.6, 0.6});
    uint64_t t = 60;
    // Ends with the frame in which the scroll starts, so the mask is read before later frames can
    // change it; 30 frames is the limit.
    for (int k = 0; k < 30 && scroll->State() != TwoFingerScrollRecognizer::InProgress; ++k, t += 10) {
        // Indexes 3 and 4 are fingers 6 and 7, which follow the three resting ones.
        scrolling[3].y += 0.006;
        scrolling[4].y += 0.006;
        engine.Feed(t, scrolling);
    }
    ASSERT_EQ(scroll->State(), TwoFingerScrollRecognizer::InProgress);
    // 64 | 128 = 192: neither the resting fingers 1 to 3 nor the cursor's finger 5 have a bit in
    // it.
    EXPECT_EQ(engine.GetProperty<int>(10102), (1 << 6) | (1 << 7));
    engine.Feed(t, {});
    EXPECT_FALSE(engine.GetProperty<bool>(TwoFingerScrollRecognizer::SCROLL_EXTRA_FINGERS_MODE));
    EXPECT_EQ(engine.GetProperty<int>(TwoFingerScrollRecognizer::SCROLL_MAXIMUM_FINGERS_EXTRA_MODE), 3);
    EXPECT_FALSE(engine.GetProperty<bool>(10100));
}

TEST(CrossRecognizer, FourFingerModeMaskFollowsTheTapDrag) {
    HarnessEngine engine;
    RegisterRestingRejectorSwitches(engine);
    auto mode = engine.Add<FourFingerCursorScrollRecognizer>();
    auto tap = engine.Add<OneFingerTap>();
    auto drag = engine.Add<OneFingerTapDrag>();
    engine.Install();
    EnterRestingMode(engine);
    ASSERT_EQ(mode->State(), FourFingerCursorScrollRecognizer::ThreeFingersDownInProgress);
    // The resting fingers are kept aside from now on; a new finger taps, comes back and holds.
    std::vector<Finger> rest = kThreeResting;
    for (auto& f : rest) f.rejected = true;
    std::vector<Finger> withTapper = rest;
    withTapper.push_back({5, 0.5, 0.6});
    engine.Feed(30, rest);
    // The finger is down from 100 to 150 and away until 250, a tap of 50 ms and a gap of 100 ms.
    // The lift leaves the drag in FingerUp, waiting for the finger's return.
    engine.Feed(100, withTapper);
    engine.Feed(150, rest);
    ASSERT_EQ(drag->State(), OneFingerTapDrag::FingerUp);
    uint64_t t = 250;
    // The returning finger holds still until the drag starts; however the loop ends, t is then the
    // next unused time.
    for (; t <= 460 && drag->State() != OneFingerTapDrag::InProgressOneFingerTapDrag; t += 10) {
        engine.Feed(t, withTapper);
    }
    ASSERT_EQ(drag->State(), OneFingerTapDrag::InProgressOneFingerTapDrag);
    EXPECT_EQ(engine.GetProperty<int>(10102), 1 << 5);
    EXPECT_TRUE(engine.Traced("FourFingerCursorScrollRecognizer::OnGestureEvent(): tap and drag started, setting mask to: 32\n"));
    // Dragging past the landing time of the finger: the mask stays the drag's.
    for (int k = 0; k < 30; ++k, t += 10) {
        withTapper.back().x += 0.004;
        engine.Feed(t, withTapper);
    }
    EXPECT_EQ(engine.GetProperty<int>(10102), 1 << 5);
    engine.Feed(t, rest);
    // The drag's end is checked after 150 ms without the finger, not in the frame of the lift.
    engine.Feed(t + 150, rest);
    EXPECT_EQ(drag->State(), OneFingerTapDrag::NoGesture);
    EXPECT_EQ(engine.GetProperty<int>(10102), 0);
    EXPECT_TRUE(engine.Traced("FourFingerCursorScrollRecognizer::OnGestureEvent(): tap and drag stopped, setting mask to: 0\n"));
    // The three resting fingers are still down, so the mode outlives the drag.
    EXPECT_TRUE(mode->SpecialRestingFingersModeInProgress());
}

} // namespace
} // namespace gesture
