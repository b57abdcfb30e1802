/*
 * Puts the horizontal and vertical two-finger swipe recognizers through scripted touch frames and
 * checks what they register, reject, report and trace. Each test builds its own engine, adds its
 * recognizers and calls Install before any frame goes in. Feed passes a frame through the engine,
 * and its effect is read with State, Reported or Traced; Push only yields a frame, which the test
 * then hands to a recognizer method itself. Coordinates are fractions of the surface and times are
 * milliseconds.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"
#include "CrossPlatform/GestureLibrary/TwoFingerHorzSwipeRecognizer.h"
#include "CrossPlatform/GestureLibrary/TwoFingerVertSwipeRecognizer.h"
#include "CrossPlatform/GestureLibrary/tests/RecognizerHarness.h"

namespace gesture {
namespace {

using testing::Finger;
using testing::FrameFlags;
using testing::HarnessEngine;
using Swipe = NFingerSwipeRecognizer;

TEST(TwoFingerSwipes, RegisterTheirTablesAndSetTheirSignificantMotion) {
    HarnessEngine e;
    e.Add<TwoFingerHorzSwipeRecognizer>();
    e.Add<TwoFingerVertSwipeRecognizer>();
    e.Install();
    testing::ExpectRegistered(e, TwoFingerHorzSwipeRecognizer::kOwnProperties, Gesture2FingerHorizontalSwipe);
    testing::ExpectRegistered(e, TwoFingerVertSwipeRecognizer::kOwnProperties, Gesture2FingerVerticalSwipe);
    EXPECT_DOUBLE_EQ(e.GetProperty<double>(3210), 0.002);  // 2_FINGER_HORZ_SWIPE_MINIMUM_SIGNIFICANT_MOTION
    EXPECT_DOUBLE_EQ(e.GetProperty<double>(3111), 0.002);  // 2_FINGER_VERT_SWIPE_MINIMUM_SIGNIFICANT_MOTION
    EXPECT_TRUE(e.Traced("TwoFingerHorzSwipeRecognizer::TwoFingerHorzSwipeRecognizer()\n"));
    EXPECT_TRUE(e.Traced("TwoFingerVertSwipeRecognizer::TwoFingerVertSwipeRecognizer()\n"));
}

TEST(TwoFingerSwipes, AClickWithinItsHoldIsABadCondition) {
    struct Case {
        bool noTrackingProperty;
        // Counted from the release frame at 10, so 80 puts the last frame at 90, still inside the
        // hold, and 120 puts it at 130, past it. With the property off, 80 is tracked as well.
        uint64_t afterClick;
        bool tracked;
    } cases[] = {{true, 80, false}, {true, 120, true}, {false, 80, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.noTrackingProperty << " " << c.afterClick);
        HarnessEngine e;
        auto s = e.Add<TwoFingerVertSwipeRecognizer>();
        e.Install();
        e.SetProperty<bool>(TwoFingerVertSwipeRecognizer::TWO_FINGER_VERT_SWIPE_NOTRACKING_BADCONDITIONS,
                            c.noTrackingProperty);
        e.Feed(0, {{1, 0.4, 0.3}, {2, 0.5, 0.3}});
        ASSERT_EQ(s->State(), Swipe::GESTURE_STATE_TRACKING);
        e.Feed(5, {{1, 0.4, 0.3}, {2, 0.5, 0.3}}, FrameFlags{true, false, false});
        e.Feed(10, {{1, 0.4, 0.3}, {2, 0.5, 0.3}});  // released: the hold counts from here
        // Dropped so that the bad-conditions text checked below can only come from the last frame,
        // not from the click frames.
        e.ClearTrace();
        e.Feed(10 + c.afterClick, {{1, 0.4, 0.31}, {2, 0.5, 0.31}});
        EXPECT_EQ(e.Reported(Gesture2FingerVerticalSwipe) != nullptr, c.tracked);
        EXPECT_EQ(e.Traced("bad conditions (move | click | lift)"), !c.tracked);
    }
}

TEST(TwoFingerSwipes, HorizontalRejectsFingersTooFarApartForTheSurface) {
    HarnessEngine e;
    e.SetTouchDeviceInfo({1500, 1000, 500, 500, 1, -1, -1});  // x spans 1.5 times y: limit 0.75
    auto s = e.Add<TwoFingerHorzSwipeRecognizer>();
    e.Install();
    // The spacing of 0.7 is under the limit and both points stay; the 0.8 of the next frame
    // exceeds it and empties the result.
    EXPECT_EQ(s->RejectFingers(e.Push(0, {{1, 0.1, 0.3}, {2, 0.8, 0.3}}))->PointCount(), 2);
    EXPECT_EQ(s->RejectFingers(e.Push(8, {{1, 0.1, 0.3}, {2, 0.9, 0.3}}))->PointCount(), 0);
    // Four fingers whose two lowest are rejected keep the upper two.
    const TouchFramePtr four = e.Push(16, {{1, 0.1, 0.9}, {2, 0.3, 0.8}, {3, 0.5, 0.1}, {4, 0.7, 0.2}});
    // The two that remain are 0.2 apart in x, so the spacing check has no reason to drop them too.
    four->SetRejectedFinger(3, true);
    four->SetRejectedFinger(4, true);
    const TouchFramePtr kept = s->RejectFingers(four);
    EXPECT_EQ(kept->PointCount(), 2);
    EXPECT_TRUE(kept->HasFingerId(1));
    EXPECT_TRUE(kept->HasFingerId(2));
    EXPECT_EQ(four->PointCount(), 4);  // the frame itself is not changed
}

TEST(TwoFingerSwipes, VerticalVelocityFilterZeroesRunsOfSmallDisplacements) {
    HarnessEngine e;
    auto s = e.Add<TwoFingerVertSwipeRecognizer>();
    e.Install();
    ASSERT_DOUBLE_EQ(s->ThresholdFilter(), 0.1);
    // Reported displacement lengths 0.05, 0.05, 0.2 (one finger, the delta filter's first samples averaged).
    TouchFramePtr previous = e.Push(0, {{1, 0.5, 0.1}});
    const double ys[] = {0.15, 0.2, 0.55};
    // The first small displacement still passes although it is below 0.1; only the second in a row
    // is zeroed, and a large one passes again.
    const bool kept[] = {true, false, true};
    for (int i = 0; i < 3; ++i) {
        const TouchFramePtr current = e.Push(8 * (i + 1), {{1, 0.5, ys[i]}});
        GestureInfo info;
        s->ReportGesture(current, previous, info, gestureOngoing);
        EXPECT_EQ(info.velocityY != 0.0, kept[i]) << i << " delta " << info.deltaY;
        previous = current;
    }
    e.SetProperty<double>(TwoFingerVertSwipeRecognizer::TWO_FINGER_VERT_SWIPE_THRESHOLD_FILTER, 0.0005);
    EXPECT_DOUBLE_EQ(s->ThresholdFilter(), 0.0005);
}

TEST(TwoFingerSwipes, VerticalStopsWhenAFlickStarts) {
    HarnessEngine e;
    auto s = e.Add<TwoFingerVertSwipeRecognizer>();
    e.Install();
    e.SetProperty<bool>(TwoFingerVertSwipeRecognizer::TWO_FINGER_VERT_SWIPE_NOTRACKING_BADCONDITIONS, false);
    uint64_t t = 0;
    double y = 0.2;
    // Both fingers rise 0.01 per frame until the swipe runs. If it never does, the loop ends after
    // 40 frames and the assertion below fails.
    for (int i = 0; i < 40 && s->State() != Swipe::GESTURE_STATE_INPROGRESS; ++i, t += 8, y += 0.01) {
        e.Feed(t, {{1, 0.4, y}, {2, 0.5, y}});
    }
    ASSERT_EQ(s->State(), Swipe::GESTURE_STATE_INPROGRESS);
    GestureInfo flick;
    flick.gestureId = GestureFlick;
    flick.status = gestureOngoing;
    std::shared_ptr<GestureInfo> extra;
    // The flick is handed over directly instead of being produced by frames. `extra` is the out
    // parameter through which the swipe returns its own stopped report.
    s->OnGestureEvent(e.CurrentFrame(), flick, extra);
    EXPECT_EQ(extra, nullptr);  // only a starting flick counts
    flick.status = gestureStarted;
    s->OnGestureEvent(e.CurrentFrame(), flick, extra);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->gestureId, Gesture2FingerVerticalSwipe);
    EXPECT_EQ(extra->status, gestureStopped);
    EXPECT_EQ(s->State(), Swipe::GESTURE_STATE_NONE);
    EXPECT_DOUBLE_EQ(s->Confidence(), 0.0);
}

} // namespace
} // namespace gesture
