/*
 * Runs the two-finger scroll recognizer in a harness engine, one synthetic frame at a time, and
 * follows a scroll from the first contact to its stop. Parallel motion of both fingers builds
 * confidence; confidence and elapsed time together decide when the scroll starts. After that the
 * tests change the number of fingers, let other gestures step in or block the recognizer, and
 * check the reported record and the internal state. Frames come every 10 ms unless a test skips
 * ahead, and positions are computed from the frame number, so a test can continue a motion exactly
 * where the starting helper left it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CrossPlatform/GestureLibrary/TwoFingerScrollRecognizer.h"
#include "CrossPlatform/GestureLibrary/tests/RecognizerHarness.h"
#include "CrossPlatform/GestureLibrary/tests/ScriptedRecognizer.h"

namespace gesture {
namespace {

using testing::Finger;
using testing::HarnessEngine;
using testing::ScriptedRecognizer;
using Scroll = TwoFingerScrollRecognizer;
using State = TwoFingerScrollRecognizer::eRecognizerState;

class ScrollRecognizer : public ::testing::Test {
protected:
    // Recognizers are added first and installed afterwards; tests that add another one later
    // install again.
    ScrollRecognizer() {
        scroll = engine.Add<Scroll>();
        engine.Install();
    }
    // Two fingers side by side, moved together by (dx, dy) per frame.
    std::vector<Finger> Pair(double dx, double dy, int k) const {
        return {{1, 0.40 + dx * k, 0.5 + dy * k}, {2, 0.60 + dx * k, 0.5 + dy * k}};
    }
    const GestureInfo* Result() const { return engine.Reported(GesturePanScroll); }
    // Feeds frames every 10 ms until the scroll starts; the time it started, or 0.
    uint64_t RunUntilStarted(double dx, double dy, int frames) {
        // Feeding ends with the frame that starts the scroll. After a start at 50 ms the last
        // index was 5, so the tests go on with index 6 at 60 ms.
        for (int k = 0; k < frames; ++k) {
            engine.Feed(static_cast<uint64_t>(10 * k), Pair(dx, dy, k));
            if (Result() && Result()->status == gestureStarted) return static_cast<uint64_t>(10 * k);
        }
        return 0;
    }

    HarnessEngine engine;
    std::shared_ptr<Scroll> scroll;
};

TEST_F(ScrollRecognizer, RegistersItsTable) {
    testing::ExpectRegistered(engine, Scroll::kProperties, GesturePanScroll);
    EXPECT_TRUE(engine.Traced("TwoFingerScrollRecognizer::TwoFingerScrollRecognizer() initial state = NoGesture\n"));
}

TEST_F(ScrollRecognizer, StartWaitsFiftyMillisecondsNoMatterWhat) {
    // 0.005 per frame: the confidence passes 0.02 early, the start waits for 50 ms.
    EXPECT_EQ(RunUntilStarted(0.0, 0.005, 20), 50u);
    // The frame at 40 ms is the last one refused; the one at 50 ms passes because the minimum
    // itself is enough.
    EXPECT_TRUE(engine.Traced(
        "TwoFingerScrollRecognizer::ReportGesture() tracking for 40 ms, need at least 50 ms, no matter what.\n"));
}

// Gains begin with index 2, so index 14 has 13 * 0.0015 = 0.0195, just too little, and index 15
// has 0.021.
TEST_F(ScrollRecognizer, SlowStartWaitsUntilTheConfidenceReachesTheNoMinimumTimeValue) {
    // 0.0015 per frame: the angle is first measured in the second moving frame, then
    // every frame adds its distance; 0.02 is passed at 150 ms, before the 200 ms rule.
    EXPECT_EQ(RunUntilStarted(0.0, 0.0015, 30), 150u);
    EXPECT_TRUE(engine.Traced("need at least 200 ms when confidence below 0.020000\n"));
}

// At 200 ms the confidence is about 19 * 0.0006 = 0.0114, still below 0.02, so here the time rule
// alone lets the scroll start.
TEST_F(ScrollRecognizer, VerySlowStartWaitsTwoHundredMilliseconds) {
    EXPECT_EQ(RunUntilStarted(0.0, 0.0006, 40), 200u);
}

TEST_F(ScrollRecognizer, ConfidenceGainsOnlyForParallelMotionOfBothFingers) {
    const struct {
        const char* name;
        double dx1, dy1, dx2, dy2;
        bool gains;
    } cases[] = {
        {"parallel", 0.0, 0.004, 0.0, 0.004, true},
        {"zoom: opposite directions", -0.004, 0.0, 0.004, 0.0, false},
        {"one finger still", 0.0, 0.004, 0.0, 0.0, false},
        {"one finger barely moving", 0.0, 0.004, 0.0, 0.001, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own engine, so neither confidence nor touching fingers carry over
        // from the case before.
        HarnessEngine local;
        auto s = local.Add<Scroll>();
        local.Install();
        for (int k = 0; k < 4; ++k) {
            local.Feed(static_cast<uint64_t>(10 * k),
                       {{1, 0.4 + c.dx1 * k, 0.5 + c.dy1 * k}, {2, 0.6 + c.dx2 * k, 0.5 + c.dy2 * k}});
        }
        EXPECT_EQ(s->Confidence() > 0.0, c.gains) << s->Confidence();
    }
}

TEST_F(ScrollRecognizer, RejectedFingerBetweenTheScrollingFingersAddsNothing) {
    for (int k = 0; k < 4; ++k) {
        engine.Feed(static_cast<uint64_t>(10 * k),
                    {{1, 0.40, 0.5 + 0.004 * k}, {3, 0.5, 0.3, true, true}, {2, 0.60, 0.5 + 0.004 * k}});
    }
    // The rejected contact at x 0.5 lies between the fingers at 0.4 and 0.6, so their parallel
    // motion earns nothing. It does not count as a third finger either: tracking goes on without a
    // demand for lift-off.
    EXPECT_DOUBLE_EQ(scroll->Confidence(), 0.0);
    EXPECT_EQ(scroll->State(), State::TrackingTwoFingerScroll);
    HarnessEngine local;
    auto s = local.Add<Scroll>();
    local.Install();
    for (int k = 0; k < 4; ++k) {
        local.Feed(static_cast<uint64_t>(10 * k),
                   {{1, 0.40, 0.5 + 0.004 * k}, {3, 0.9, 0.3, true, true}, {2, 0.60, 0.5 + 0.004 * k}});
    }
    EXPECT_GT(s->Confidence(), 0.0);  // the rejected finger is outside
}

TEST_F(ScrollRecognizer, HorizontalDisabledIgnoresHorizontalMotion) {
    engine.SetProperty<bool>(Scroll::SCROLL_GESTURE_HORZ_ENABLE, false);
    for (int k = 0; k < 6; ++k) engine.Feed(static_cast<uint64_t>(10 * k), Pair(0.005, 0.0, k));
    EXPECT_DOUBLE_EQ(scroll->Confidence(), 0.0);
    // A record is still reported while tracking; the disabled axis shows up as a zero delta and as
    // missing confidence.
    ASSERT_NE(Result(), nullptr);
    EXPECT_DOUBLE_EQ(Result()->deltaX, 0.0);
}

TEST_F(ScrollRecognizer, TooManyFingersWaitForLiftOff) {
    engine.Feed(0, Pair(0, 0, 0));
    engine.Feed(10, {{1, 0.4, 0.5}, {2, 0.6, 0.5}, {3, 0.8, 0.5}});
    EXPECT_EQ(scroll->State(), State::RequiresLiftOff);
    // Going back to two fingers is not enough: the state holds until a frame without any contact
    // arrives.
    engine.Feed(20, Pair(0, 0, 0));
    EXPECT_EQ(scroll->State(), State::RequiresLiftOff);
    engine.Feed(30, {});
    EXPECT_EQ(scroll->State(), State::NoGesture);
    // In extra fingers mode up to the maximum is fine.
    engine.SetProperty<bool>(Scroll::SCROLL_EXTRA_FINGERS_MODE, true);
    engine.Feed(40, {{1, 0.4, 0.5}, {2, 0.6, 0.5}, {3, 0.8, 0.5}});
    EXPECT_EQ(scroll->State(), State::TrackingTwoFingerScroll);
    // Three fingers were accepted in this mode, so the fourth is the first one too many.
    engine.Feed(50, {{1, 0.4, 0.5}, {2, 0.6, 0.5}, {3, 0.8, 0.5}, {4, 0.9, 0.5}});
    EXPECT_EQ(scroll->State(), State::RequiresLiftOff);
}

TEST_F(ScrollRecognizer, VerticalSpanTooLargeResetsTheConfidence) {
    for (int k = 0; k < 4; ++k) {
        // The fingers are 0.6 - 0.2 = 0.4 apart vertically, above the limit of 0.33. Three moves
        // of 0.004 would add up to 0.012 without the resets, so the bound below allows one gain at
        // most.
        engine.Feed(static_cast<uint64_t>(10 * k), {{1, 0.40, 0.2 + 0.004 * k}, {2, 0.60, 0.6 + 0.004 * k}});
    }
    // Reset in every such frame before that frame's own gain is added.
    EXPECT_LT(scroll->Confidence(), 0.0041);
    EXPECT_TRUE(engine.Traced("Actual span 0.400000 exceeds maximum allowed (0.330000). Resetting confidence.\n"));
}

TEST_F(ScrollRecognizer, OneFingerLiftedStopsAndTracksAgainInTheSameRecord) {
    ASSERT_EQ(RunUntilStarted(0.0, 0.005, 20), 50u);
    engine.Feed(60, Pair(0.0, 0.005, 6));
    ASSERT_EQ(Result()->status, gestureOngoing);
    EXPECT_EQ(Result()->initialDirection, directionUp);
    // Finger 1 continues its path (0.5 + 7 * 0.005 = 0.535) and only finger 2 is gone. One record
    // then carries both the stop and the renewed tracking, and a consumer must read the two fields
    // separately.
    engine.Feed(70, {{1, 0.40, 0.535}});
    ASSERT_NE(Result(), nullptr);
    EXPECT_EQ(Result()->status, gestureStopped);
    EXPECT_TRUE(Result()->tracking);
    EXPECT_EQ(scroll->State(), State::TrackingTwoFingerScroll);
}

TEST_F(ScrollRecognizer, OneFingerModeKeepsScrolling) {
    engine.SetProperty<bool>(Scroll::SCROLL_GESTURE_ONE_FINGER_MODE, true);
    ASSERT_EQ(RunUntilStarted(0.0, 0.005, 20), 50u);
    // The remaining finger is where index 6 puts it, so only the finger count changes.
    engine.Feed(60, {{1, 0.40, 0.53}});
    EXPECT_EQ(Result()->status, gestureOngoing);
    EXPECT_EQ(scroll->State(), State::InProgress);
}

TEST_F(ScrollRecognizer, StopAfterLiftingAllFingersCarriesTheLastSnappedVelocity) {
    // The sideways part is a fifth of the vertical one, small enough to be snapped away.
    ASSERT_EQ(RunUntilStarted(0.001, 0.005, 20), 50u);
    engine.Feed(60, Pair(0.001, 0.005, 6));
    const double vy = Result()->velocityY;
    EXPECT_GT(vy, 0.0);
    EXPECT_DOUBLE_EQ(Result()->velocityX, 0.0);  // snapped to the vertical axis
    engine.Feed(70, {});
    ASSERT_NE(Result(), nullptr);
    EXPECT_EQ(Result()->status, gestureStopped);
    // An empty frame has no motion to measure, so the stop repeats the velocity of the last moving
    // frame, after snapping.
    EXPECT_DOUBLE_EQ(Result()->velocityY, vy);
    EXPECT_DOUBLE_EQ(Result()->velocityX, 0.0);
    EXPECT_EQ(scroll->State(), State::NoGesture);
}

TEST_F(ScrollRecognizer, AFlickStopsTheScrollInItsOwnFrame) {
    auto flick = engine.Add<ScriptedRecognizer>(GestureFlick);
    engine.Install();
    ASSERT_EQ(RunUntilStarted(0.0, 0.005, 20), 50u);
    engine.Feed(60, Pair(0.0, 0.005, 6));
    // The scripted flick stays silent until the scroll is running, so the stop can only come from
    // its report in the next frame.
    flick->report = true;
    flick->confidence = kNonExclusiveConfidence;
    engine.Feed(70, Pair(0.0, 0.005, 7));
    // The flick may have its own record in the same results, so the scroll's stop is searched by
    // id and status instead of by position.
    const GestureInfo* stop = nullptr;
    for (uint64_t i = 0; i < engine.results.gestureCount; ++i) {
        if (engine.results.gestures[i].gestureId == GesturePanScroll &&
            engine.results.gestures[i].status == gestureStopped) {
            stop = &engine.results.gestures[i];
        }
    }
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(scroll->State(), State::NoGesture);
    EXPECT_TRUE(engine.Traced("TwoFingerScrollRecognizer::OnGestureEvent(): a flick has started\n"));
}

TEST_F(ScrollRecognizer, ThirdFingerTapInProgressIsLeftOutOfTheDelta) {
    auto tap = engine.Add<ScriptedRecognizer>(Gesture2Fingers3rdFingerTap);
    engine.Install();
    // The scroll reads the tap's confidence through this property. The scripted tap does not bring
    // it along, so the test registers it before setting a value.
    engine.RegisterProperty<double>("THIRDFINGERTAP_CONFIDENCE", 404, 0.0, 0.0, 0.2, "", Gesture2Fingers3rdFingerTap,
                                    true, true);
    ASSERT_EQ(RunUntilStarted(0.0, 0.005, 20), 50u);
    engine.Feed(60, {{1, 0.40, 0.53}, {2, 0.60, 0.53}, {3, 0.8, 0.2}});
    engine.SetProperty<double>(404, 0.01);
    // The two scrolling fingers move 0.001 and the third 0.1. Even averaged over three fingers
    // that would be (0.001 + 0.001 + 0.1) / 3 = 0.034, well above the bound below.
    engine.Feed(70, {{1, 0.40, 0.531}, {2, 0.60, 0.531}, {3, 0.8, 0.3}});
    ASSERT_NE(Result(), nullptr);
    EXPECT_EQ(Result()->status, gestureOngoing);
    EXPECT_LT(std::fabs(Result()->deltaY), 0.01);  // the third finger's 0.1 is not in it
    EXPECT_TRUE(engine.Traced("A 3rd finger tap is being detected. Ignoring this finger.\n"));
}

TEST_F(ScrollRecognizer, AllowedListAndResume) {
    ASSERT_EQ(RunUntilStarted(0.0, 0.005, 20), 50u);
    std::vector<eGestureId> allowed;
    EXPECT_TRUE(scroll->IsExclusive(allowed));
    EXPECT_EQ(allowed, (std::vector<eGestureId>{Gesture2Fingers3rdFingerTap, Gesture3Fingers4thFingerTap,
                                                Gesture3FingerHorizontalSwipe, Gesture3FingerVerticalSwipe,
                                                Gesture4FingerSpreadPinch}));
    // Index 15 at 150 ms keeps the same speed across the gap. By now the scroll has run for 100 ms
    // and tolerates two other gestures instead of five.
    engine.Feed(150, Pair(0.0, 0.005, 15));
    // Emptied so that the size counts only what this call puts in.
    allowed.clear();
    EXPECT_TRUE(scroll->IsExclusive(allowed));
    EXPECT_EQ(allowed.size(), 2u);
    scroll->Block();
    engine.Feed(160, Pair(0.0, 0.005, 16));
    EXPECT_EQ(Result(), nullptr);
    // Resuming looks at the current frame: two fingers down start tracking anew, while the single
    // finger further below leads to no gesture.
    scroll->Resume(engine.CurrentFrame());
    EXPECT_EQ(scroll->State(), State::TrackingTwoFingerScroll);
    scroll->Block();
    engine.Feed(170, {{1, 0.4, 0.5}});
    scroll->Resume(engine.CurrentFrame());
    EXPECT_EQ(scroll->State(), State::NoGesture);
}

} // namespace
} // namespace gesture
