/*
 * Feeds scripted strokes to a OneFingerPanScroll and checks when it starts, what motion it
 * reports, and what stops, blocks or resets it. Most tests move one finger by kStep every 10 ms,
 * then compare the pan's state, the reported GestureInfo and the engine's trace text. The fixture
 * holds one engine and one pan, and confidence builds up from frame to frame, so the order and
 * times of the frames decide each outcome. Property ids are kBase plus an offset from the Pan
 * class.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CrossPlatform/GestureLibrary/OneFingerPanScroll.h"
#include "CrossPlatform/GestureLibrary/tests/RecognizerHarness.h"
#include "CrossPlatform/GestureLibrary/tests/ScriptedRecognizer.h"

namespace gesture {
namespace {

using testing::Finger;
using testing::FrameFlags;
using testing::HarnessEngine;
using testing::ScriptedRecognizer;
using Pan = OneFingerPanScroll;
using State = OneFingerPanScroll::eRecognizerState;

constexpr uint32_t kBase = 3300;
constexpr double kStep = 0.0078125;  // exact in binary, so path and net displacement compare exactly

class PanScroll : public ::testing::Test {
protected:
    PanScroll() {
        pan = engine.Add<Pan>(Gesture1FingerPanScroll, "PANSCROLL", kBase);
        engine.Install();
    }
    // One finger stroke of `frames` frames every 10 ms from t0 in the direction (ux, uy).
    uint64_t Stroke(double ux, double uy, int frames, uint64_t t0 = 0, double x0 = 0.5, double y0 = 0.3,
                    FrameFlags flags = {}) {
        for (int k = 0; k < frames; ++k) {
            engine.Feed(t0 + 10 * k, {{1, x0 + ux * kStep * k, y0 + uy * kStep * k}}, flags);
        }
        // The returned time is that of the next frame, so strokes can be chained without a gap.
        // Stroke(0, 1, 3) feeds frames at 0, 10 and 20, moves two steps, and returns 30.
        return t0 + 10 * frames;
    }
    const GestureInfo* Result() const { return engine.Reported(Gesture1FingerPanScroll); }

    HarnessEngine engine;
    std::shared_ptr<Pan> pan;
};

TEST_F(PanScroll, RegistersItsFamilyUnderTheNameWordAndIdBase) {
    testing::ExpectRegistered(engine, Pan::kProperties, Gesture1FingerPanScroll, kBase, "PANSCROLL");
    EXPECT_NE(engine.FindProperty("ONE_FINGER_PANSCROLL_GESTURE_ENABLE"), nullptr);
    EXPECT_EQ(engine.FindProperty("ONE_FINGER_PANSCROLL_THRESHOLD_FILTER")->id, 3313u);
}

TEST_F(PanScroll, ThresholdFilterStartsAt0Point1UntilItsPropertyIsSet) {
    EXPECT_DOUBLE_EQ(pan->ThresholdFilterValue(), 0.1);
    engine.SetProperty<double>(std::string("ONE_FINGER_PANSCROLL_THRESHOLD_FILTER"), 0.0005);
    // Read through the recognizer and not the engine, which shows that the property change has
    // reached the pan itself.
    EXPECT_DOUBLE_EQ(pan->ThresholdFilterValue(), 0.0005);
    EXPECT_TRUE(engine.Traced("ONE_FINGER_PANSCROLL_THRESHOLD_FILTER set to 0.0005\n"));
}

TEST_F(PanScroll, StraightStrokeStartsOnceThePathReachesTheThreshold) {
    uint64_t started = 0;
    // Zero doubles as "not started yet", which works because the frame at time 0 has no motion to
    // start on. Six steps give 0.0469, still under 0.05, so the frame at 60 must not start the
    // pan.
    for (int k = 0; k < 12 && !started; ++k) {
        engine.Feed(10 * k, {{1, 0.5, 0.3 + kStep * k}});
        if (Result() && Result()->status == gestureStarted) started = 10 * k;
    }
    EXPECT_EQ(started, 70u);  // 7 steps: 0.0547 >= 0.05
    EXPECT_EQ(Result()->initialDirection, directionUp);
    engine.Feed(80, {{1, 0.5, 0.3 + kStep * 8}});
    EXPECT_EQ(Result()->status, gestureOngoing);
    // Below the 0.1 threshold filter only the first small motion (while tracking) passed; these count as 0.
    EXPECT_DOUBLE_EQ(Result()->deltaY, 0.0);
    // An empty frame means the finger has lifted: the pan reports its stop in that frame and
    // returns to NoGesture.
    engine.Feed(90, {});
    EXPECT_EQ(Result()->status, gestureStopped);
    EXPECT_EQ(pan->State(), State::NoGesture);
}

TEST_F(PanScroll, BadConditionsResetTheConfidence) {
    for (const FrameFlags flags : {FrameFlags{false, false, true}, FrameFlags{true, false, false},
                                   FrameFlags{false, true, false}}) {
        // Each flag gets a fresh engine, so neither confidence nor the wait after a click carries
        // over from the case before.
        HarnessEngine local;
        auto p = local.Add<Pan>(Gesture1FingerPanScroll, "PANSCROLL", kBase);
        local.Install();
        // Eleven steps cover 0.086, well past the 0.05 that starts a pan in good conditions, so
        // the flag alone keeps it tracking.
        for (int k = 0; k < 12; ++k) local.Feed(10 * k, {{1, 0.5, 0.3 + kStep * k}}, flags);
        EXPECT_EQ(p->State(), State::TrackingOneFingerPanScroll);
        EXPECT_DOUBLE_EQ(p->ConfidenceValue(), 0.0);
    }
    // Within 100 ms after a click ends the conditions stay bad.
    engine.Feed(0, {{1, 0.5, 0.3}});
    engine.Feed(10, {{1, 0.5, 0.3 + kStep}}, FrameFlags{true});
    // This frame comes 99 ms after the clicking frame at 10, one millisecond inside the window.
    engine.Feed(109, {{1, 0.5, 0.3 + 2 * kStep}});
    EXPECT_TRUE(engine.Traced("bad conditions (move | click | lift). Resetting confidence.\n"));
    EXPECT_DOUBLE_EQ(pan->ConfidenceValue(), 0.0);
}

TEST_F(PanScroll, WithASmallThresholdFilterEveryMotionIsReported) {
    // The filter now lies below one step (0.0005 against 0.0078), so steps that the default 0.1
    // would turn into 0 come through as deltas and velocity.
    engine.SetProperty<double>(std::string("ONE_FINGER_PANSCROLL_THRESHOLD_FILTER"), 0.0005);
    for (int k = 0; k < 9; ++k) engine.Feed(10 * k, {{1, 0.5, 0.3 + kStep * k}});
    ASSERT_EQ(Result()->status, gestureOngoing);
    EXPECT_GT(Result()->deltaY, 0.0);
    EXPECT_DOUBLE_EQ(Result()->deltaX, 0.0);
    EXPECT_GT(Result()->velocityY, 0.0);
}

TEST_F(PanScroll, JitterResetsTheConfidence) {
    engine.Feed(0, {{1, 0.5, 0.3}});
    engine.Feed(10, {{1, 0.5, 0.3 + 0.003}});
    EXPECT_GT(pan->ConfidenceValue(), 0.0);
    // Going back to the starting point makes the path 0.006 long but leaves a net displacement of
    // 0. Confidence falls to 0 because the path is not matched by real progress.
    engine.Feed(20, {{1, 0.5, 0.3}});
    EXPECT_DOUBLE_EQ(pan->ConfidenceValue(), 0.0);
    EXPECT_TRUE(engine.Traced("accumulated displacement not enough. Resetting confidence.\n"));
}

TEST_F(PanScroll, SwipeModeStopsAfterEachHorizontalStroke) {
    engine.SetProperty<bool>(kBase + Pan::SwipeModeHorizontal, true);
    uint64_t t = 0;
    // Eight frames make seven steps, so the swipe starts in the last one, at 70, and t is left at
    // 80 for the next frame. One ongoing frame follows at 80 and the stop comes at 90, with the
    // finger still down.
    for (int k = 0; k < 8; ++k, t += 10) engine.Feed(t, {{1, 0.3 + kStep * k, 0.3}});
    ASSERT_EQ(Result()->status, gestureStarted);
    EXPECT_EQ(Result()->initialDirection, directionRight);
    engine.Feed(t, {{1, 0.3 + kStep * 8, 0.3}});
    t += 10;
    EXPECT_EQ(Result()->status, gestureOngoing);
    engine.Feed(t, {{1, 0.3 + kStep * 9, 0.3}});
    t += 10;
    EXPECT_EQ(Result()->status, gestureStopped);
    // The stop resumes every recognizer; the pan's own resume sees the finger and tracks again.
    EXPECT_EQ(pan->State(), State::TrackingOneFingerPanScroll);
    // The same direction again is prohibited until the finger lifts.
    for (int k = 10; k < 22; ++k, t += 10) engine.Feed(t, {{1, 0.3 + kStep * k, 0.3}});
    EXPECT_TRUE(engine.Traced("   -- one finger pan: trying to swipe into same direction (directionRight).\n"));
    EXPECT_NE(pan->State(), State::InProgress);
}

TEST_F(PanScroll, HorizontalDisabledRefusesHorizontalStrokes) {
    engine.SetProperty<bool>(kBase + Pan::Horizontal, false);
    for (int k = 0; k < 12; ++k) engine.Feed(10 * k, {{1, 0.3 + kStep * k, 0.3}});
    EXPECT_NE(pan->State(), State::InProgress);
    // The pan still reports while it tracks a refused direction, but the sideways motion is held
    // at 0.
    ASSERT_NE(Result(), nullptr);
    EXPECT_DOUBLE_EQ(Result()->deltaX, 0.0);
}

TEST_F(PanScroll, AFlickStopsThePanInItsOwnFrame) {
    auto flick = engine.Add<ScriptedRecognizer>(GestureFlick);
    // The fixture has already installed the engine, so it is installed again after the flick
    // recognizer joins.
    engine.Install();
    uint64_t t = 0;
    for (int k = 0; k < 9; ++k, t += 10) engine.Feed(t, {{1, 0.5, 0.3 + kStep * k}});
    ASSERT_EQ(pan->State(), State::InProgress);
    flick->report = true;
    flick->confidence = kNonExclusiveConfidence;
    engine.Feed(t, {{1, 0.5, 0.3 + kStep * 9}});
    const GestureInfo* stop = nullptr;
    // The frame's results are searched for a stopped entry, because Result() hands back a single
    // entry and would not show whether a stop was among several.
    for (uint64_t i = 0; i < engine.results.gestureCount; ++i) {
        if (engine.results.gestures[i].gestureId == Gesture1FingerPanScroll &&
            engine.results.gestures[i].status == gestureStopped) {
            stop = &engine.results.gestures[i];
        }
    }
    ASSERT_NE(stop, nullptr);
    EXPECT_DOUBLE_EQ(stop->confidence, 0.0);
    EXPECT_NE(pan->State(), State::InProgress);
    EXPECT_TRUE(engine.Traced("OneFingerPanScroll::OnGestureEvent(): a flick has started\n"));
}

TEST_F(PanScroll, FingerLandingDuringThePanIsJudgedByTheRejectorsFromItsSecondFrame) {
    uint64_t t = 0;
    for (int k = 0; k < 9; ++k, t += 10) engine.Feed(t, {{1, 0.5, 0.3 + kStep * k}});
    ASSERT_EQ(pan->State(), State::InProgress);
    // The panning finger marked rejected by the rejectors stays accepted; a landing finger in the
    // margin counts in its first frame and is rejected from its second.
    engine.Feed(t, {{1, 0.5, 0.3 + kStep * 9, false, false, 5, 5, true}, {2, 0.95, 0.3, false, false, 5, 5, true}});
    EXPECT_TRUE(engine.Traced("OneFingerPanScroll::RejectFingers(): finger 2 has just landed. Will be rejected if in "
                              "the margins.\n"));
    EXPECT_FALSE(engine.Traced("finger id: 1 has been rejected"));
    // Dropping the first frame's messages makes the checks below speak for the second frame alone.
    engine.ClearTrace();
    engine.Feed(t + 10,
                {{1, 0.5, 0.3 + kStep * 10, false, false, 5, 5, true}, {2, 0.95, 0.3, false, false, 5, 5, true}});
    EXPECT_TRUE(engine.Traced("OneFingerPanScroll::RejectFingers(): finger id: 2 has been rejected\n"));
    EXPECT_FALSE(engine.Traced("finger id: 1 has been rejected"));
    EXPECT_EQ(pan->State(), State::InProgress);
}

TEST_F(PanScroll, BlockedReportsNothingAndResumeFollowsTheFingersAfterRejection) {
    Stroke(0, 1, 3);
    ASSERT_EQ(pan->State(), State::TrackingOneFingerPanScroll);
    pan->Block();
    engine.Feed(30, {{1, 0.5, 0.3 + 3 * kStep}});
    EXPECT_EQ(Result(), nullptr);
    EXPECT_EQ(pan->State(), State::TrackingOneFingerPanScroll);
    EXPECT_TRUE(engine.Traced("OneFingerPanScroll::ProcessFrame(): we are blocked.\n"));
    const struct {
        std::vector<Finger> fingers;
        bool extraFingers;
        State state;
    } cases[] = {
        {{}, false, State::NoGesture},
        {{{1, 0.5, 0.3}}, false, State::TrackingOneFingerPanScroll},
        {{{1, 0.5, 0.3}, {2, 0.6, 0.3}}, false, State::NoGesture},
        {{{1, 0.5, 0.3}, {2, 0.6, 0.3}}, true, State::TrackingOneFingerPanScroll},
        // A finger the rejectors set aside does not count.
        {{{1, 0.5, 0.3}, {2, 0.6, 0.3, false, true}}, false, State::TrackingOneFingerPanScroll},
    };
    // Each row sets the mode and blocks the pan again, since the Resume of the row before has
    // unblocked it. This keeps the rows independent of their order.
    for (const auto& c : cases) {
        engine.SetProperty<bool>(std::string("ONE_FINGER_PANSCROLL_EXTRA_FINGERS_MODE"), c.extraFingers);
        pan->Block();
        pan->Resume(engine.Push(100, c.fingers));
        EXPECT_EQ(pan->State(), c.state) << c.fingers.size() << " fingers, extra " << c.extraFingers;
        EXPECT_FALSE(pan->IsBlocked());
    }
    // Resuming while not blocked sets the state from the frame all the same.
    pan->Resume(engine.Push(110, {}));
    EXPECT_EQ(pan->State(), State::NoGesture);
}

} // namespace
} // namespace gesture
