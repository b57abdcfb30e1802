/*
 * Checks what the three and four finger swipes add to the shared recognizer: their property
 * tables, a minimum tracking time before a start, a limit on the vertical span, giving way to the
 * three finger drag, and a switch that turns flicks off while a swipe runs. Tests feed rows of
 * fingers through a HarnessEngine, or call StartGesture() directly where a refusal is wanted
 * without building up confidence first. The flick switch is an engine property that the
 * recognizers only write, so the tests that read it register it themselves after Install().
 */
#include <gtest/gtest.h>

#include <vector>

#include "CrossPlatform/GestureLibrary/FourFingerHorzSwipeRecognizer.h"
#include "CrossPlatform/GestureLibrary/FourFingerHorzSwipeRecognizerTouchPad.h"
#include "CrossPlatform/GestureLibrary/FourFingerVertSwipeRecognizer.h"
#include "CrossPlatform/GestureLibrary/ThreeFingerHorzSwipeRecognizer.h"
#include "CrossPlatform/GestureLibrary/ThreeFingerHorzSwipeRecognizerWindows.h"
#include "CrossPlatform/GestureLibrary/ThreeFingerVertSwipeRecognizer.h"
#include "CrossPlatform/GestureLibrary/ThreeFingerVertSwipeRecognizerWindows.h"
#include "CrossPlatform/GestureLibrary/tests/RecognizerHarness.h"

namespace gesture {
namespace {

using testing::Finger;
using testing::HarnessEngine;
using Swipe = NFingerSwipeRecognizer;

// Has to match the id the recognizers write to, as the tests read the switch back through it.
constexpr uint32_t kFlickTemporaryDisable = 1309;

std::vector<Finger> Row(int n, double x, double y) {
    std::vector<Finger> fingers;
    // Ids start at 1 and are the same in each row, so a longer row keeps fingers 1 to n and adds
    // new ones.
    for (int i = 0; i < n; ++i) fingers.push_back({i + 1, x + 0.1 * i, y});
    return fingers;
}

// `value` is the state before the swipe. Passing true lets a test see whether a refused start
// wrongly turns flicks back on.
void RegisterFlickSwitch(GestureEngineImpl& engine, bool value = false) {
    engine.RegisterProperty<bool>("FLICK_TEMPORARY_DISABLE", kFlickTemporaryDisable, value, false, true, "flick",
                                  GestureFlick, false, true);
}

// Moves a row of n fingers right by dx per 8 ms frame until the swipe runs or `frames` pass.
template <class R>
uint64_t SwipeRight(HarnessEngine& e, R& r, int n, double& x, double dx, int frames = 60, uint64_t t = 0) {
    // x and t move on after the starting frame too, so both are the next values to feed. If the
    // frames run out the loop ends quietly, and the caller has to check the state.
    for (int i = 0; i < frames && r.State() != Swipe::GESTURE_STATE_INPROGRESS; ++i, t += 8, x += dx) {
        e.Feed(t, Row(n, x, 0.5));
    }
    return t;
}

TEST(ThreeFingerSwipes, RegisterTheirTablesAndTraceTheirConstruction) {
    HarnessEngine e;
    e.Add<ThreeFingerHorzSwipeRecognizer>();
    e.Add<ThreeFingerVertSwipeRecognizerWindows>();
    e.Install();
    testing::ExpectRegistered(e, ThreeFingerHorzSwipeRecognizer::kProperties, Gesture3FingerHorizontalSwipe);
    // The Windows variant derives from the plain vertical swipe, so its construction must register
    // the inherited table as well as its own.
    testing::ExpectRegistered(e, ThreeFingerVertSwipeRecognizer::kProperties, Gesture3FingerVerticalSwipe);
    testing::ExpectRegistered(e, ThreeFingerVertSwipeRecognizerWindows::kWindowsProperties,
                              Gesture3FingerVerticalSwipe);
    // The vertical name has no VERT in it and differs from the horizontal one just by HORZ. The
    // ids show that the two land in separate blocks, 600 and 500.
    EXPECT_EQ(e.FindProperty("3_FINGER_SWIPE_GESTURE_ENABLE")->id, 604u);
    EXPECT_EQ(e.FindProperty("3_FINGER_HORZ_SWIPE_GESTURE_ENABLE")->id, 504u);
    EXPECT_TRUE(e.Traced("ThreeFingerHorzSwipeRecognizer::ThreeFingerHorzSwipeRecognizer()\n"));
    // One unbroken string, so it also checks the order: the base constructor traces first, then
    // the derived one.
    EXPECT_TRUE(e.Traced("ThreeFingerVertSwipeRecognizer::ThreeFingerVertSwipeRecognizer()\n"
                         "ThreeFingerVertSwipeRecognizerWindows::ThreeFingerVertSwipeRecognizerWindows()\n"));
}

TEST(ThreeFingerSwipes, StartNeedsTheMinimumTrackingTimeSinceTheCountChanged) {
    struct Case {
        uint64_t after;
        bool starts;
    } cases[] = {{40, false}, {60, true}};
    for (const Case& c : cases) {
        HarnessEngine e;
        auto s = e.Add<ThreeFingerHorzSwipeRecognizer>();
        e.Install();
        // Two fingers start the clock at 0. Without the restart at 100, the try at 140 would count
        // 140 ms and be let through; with it, only 40 of the 50 ms needed have passed.
        e.Feed(0, Row(2, 0.2, 0.5));
        e.Feed(100, Row(3, 0.2, 0.5));  // the count changes: the clock restarts
        ASSERT_EQ(s->TrackingStartTime(), 100u);
        EXPECT_EQ(s->StartGesture(e.Push(100 + c.after, Row(3, 0.2, 0.5))), c.starts) << c.after;
        // A refused start leaves the swipe in tracking, so a later frame can try again.
        EXPECT_EQ(s->State(), c.starts ? Swipe::GESTURE_STATE_INPROGRESS : Swipe::GESTURE_STATE_TRACKING);
        if (!c.starts) {
            EXPECT_TRUE(e.Traced("ThreeFingerHorzSwipeRecognizer::StartGesture(). Actual tracking time is 40, but we "
                                 "need at least 50. Not starting gesture.\n"));
        }
    }
}

TEST(ThreeFingerSwipes, AWideVerticalSpanResetsTheConfidence) {
    HarnessEngine e;
    auto s = e.Add<ThreeFingerHorzSwipeRecognizer>();
    e.Install();
    // Takes the angle factor out, so the confidence grows from the first movement and there is
    // something to reset.
    e.SetProperty<double>(s->PropertyId(kHorizontalSwipeAxis.offsets.worstAngle), -1.0);
    std::vector<Finger> fingers = {{1, 0.2, 0.3}, {2, 0.3, 0.5}, {3, 0.4, 0.7}};  // span 0.4: allowed
    for (int i = 0; i < 3; ++i) {
        for (Finger& f : fingers) f.x += 0.002;
        e.Feed(8 * i, fingers);
    }
    EXPECT_GT(s->Confidence(), 0.0);
    // Moves one finger in y and none in x. The span becomes 0.8 - 0.3 = 0.5, above the 0.4
    // allowed, while the first frames sat right at the limit.
    fingers[2].y = 0.8;  // span 0.5
    e.Feed(24, fingers);
    ASSERT_NE(e.Reported(Gesture3FingerHorizontalSwipe), nullptr);
    EXPECT_DOUBLE_EQ(e.Reported(Gesture3FingerHorizontalSwipe)->confidence, 0.0);
    EXPECT_TRUE(e.Traced("ThreeFingerHorzSwipeRecognizer::EnsureVerticalSpan(). Actual span 0.500000 exceeds maximum "
                         "allowed (0.400000). Resetting confidence.\n"));
}

TEST(ThreeFingerSwipes, ThreeFingerDragSilencesThemButNotTheWindowsVariants) {
    struct Case {
        bool dragRegistered;
        bool dragEnabled;
        bool windows;
        bool tracks;
    } cases[] = {
        {true, true, false, false},   // Doltra with the drag on
        {true, false, false, true},   // Doltra with the drag off
        {false, false, false, true},  // Ravik: no drag, the property reads false
        {true, true, true, true},     // the Windows variants ignore it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dragRegistered << c.dragEnabled << c.windows);
        HarnessEngine e;
        // Held by the common base, so one set of checks serves both the plain and the Windows
        // types.
        std::shared_ptr<Swipe> horz;
        std::shared_ptr<Swipe> vert;
        if (c.windows) {
            horz = e.Add<ThreeFingerHorzSwipeRecognizerWindows>();
            vert = e.Add<ThreeFingerVertSwipeRecognizerWindows>();
        } else {
            horz = e.Add<ThreeFingerHorzSwipeRecognizer>();
            vert = e.Add<ThreeFingerVertSwipeRecognizer>();
        }
        e.Install();
        if (c.dragRegistered) {
            // Registered before the first frame, since the swipes read the drag property while
            // they process one.
            e.RegisterProperty<bool>("THREE_FINGER_DRAG_ENABLE", ThreeFingerSwipeRecognizer::THREE_FINGER_DRAG_ENABLE,
                                     c.dragEnabled, false, true, "drag", Gesture3FingerDrag, true, true);
        }
        e.Feed(0, Row(3, 0.2, 0.5));
        EXPECT_EQ(horz->State() == Swipe::GESTURE_STATE_TRACKING, c.tracks);
        EXPECT_EQ(vert->State() == Swipe::GESTURE_STATE_TRACKING, c.tracks);
        // A silenced swipe does not just stay out of tracking, it reports no result at all.
        EXPECT_EQ(e.Reported(Gesture3FingerHorizontalSwipe) != nullptr, c.tracks);
    }
}

TEST(FourFingerSwipes, FlicksAreOffWhileTheSwipeRunsAndOnAfterEitherEnd) {
    struct Case {
        // 0.001 per 8 ms frame is too slow and short to complete and is cancelled on lifting;
        // 0.005 for 60 more frames is stopped. Both ends have to release the switch, or flicks
        // would stay off after the gesture.
        double dx;
        int frames;
        eGestureStatus end;
    } cases[] = {{0.001, 1, gestureCancelled}, {0.005, 60, gestureStopped}};
    for (const Case& c : cases) {
        HarnessEngine e;
        auto s = e.Add<FourFingerHorzSwipeRecognizer>();
        e.Install();
        RegisterFlickSwitch(e);
        double x = 0.05;
        uint64_t t = SwipeRight(e, *s, 4, x, c.dx);
        ASSERT_EQ(s->State(), Swipe::GESTURE_STATE_INPROGRESS);
        EXPECT_TRUE(e.GetProperty<bool>(kFlickTemporaryDisable));
        for (int i = 0; i < c.frames; ++i, t += 8, x += c.dx) e.Feed(t, Row(4, x, 0.5));
        e.Feed(t, {});
        ASSERT_NE(e.Reported(Gesture4FingerHorizontalSwipe), nullptr);
        EXPECT_EQ(e.Reported(Gesture4FingerHorizontalSwipe)->status, c.end);
        EXPECT_FALSE(e.GetProperty<bool>(kFlickTemporaryDisable));
    }
}

TEST(FourFingerSwipes, ARefusedStartLeavesTheFlickSwitchAsItWas) {
    HarnessEngine e;
    auto s = e.Add<FourFingerVertSwipeRecognizer>();
    e.Install();
    RegisterFlickSwitch(e);
    // No frame was fed, so the swipe is still in NONE and the start is refused. The switch may be
    // set only once a start has succeeded, because no end would follow to clear it.
    EXPECT_FALSE(s->StartGesture(e.Push(0, Row(4, 0.2, 0.5))));  // not tracking
    EXPECT_FALSE(e.GetProperty<bool>(kFlickTemporaryDisable));
}

TEST(FourFingerSwipes, TouchPadSwipeStartedWithFiveEndsAtOneFinger) {
    HarnessEngine e;
    auto s = e.Add<FourFingerHorzSwipeRecognizerTouchPad>();
    e.Install();
    RegisterFlickSwitch(e);
    // Without this, five fingers are too many for a four finger swipe and it would not begin to
    // track.
    e.SetProperty<bool>(s->PropertyId(kHorizontalSwipeAxis.offsets.extraFingers), true);
    double x = 0.05;
    uint64_t t = SwipeRight(e, *s, 5, x, 0.005);
    ASSERT_EQ(s->State(), Swipe::GESTURE_STATE_INPROGRESS);
    EXPECT_TRUE(e.Traced("FourFingerHorzSwipeRecognizerTouchPad::StartGesture(): 5 fingers down. Should finish the "
                         "gesture when finger count drops to 1.\n"));
    // Goes from five fingers straight to one. That one is still down, so the end comes from the
    // count and not from a full lift.
    e.Feed(t, Row(1, x, 0.5));
    ASSERT_NE(e.Reported(Gesture4FingerHorizontalSwipe), nullptr);
    const eGestureStatus end = e.Reported(Gesture4FingerHorizontalSwipe)->status;
    // How the swipe ends is left open; what matters is that it ends and gives flicks back.
    EXPECT_TRUE(end == gestureStopped || end == gestureCancelled) << end;
    EXPECT_EQ(s->State(), Swipe::GESTURE_STATE_NONE);
    EXPECT_FALSE(e.GetProperty<bool>(kFlickTemporaryDisable));
}

// A start the tracking time refuses leaves the flick switch as it was, on or off.
TEST(ThreeFingerWindowsSwipes, ARefusedStartLeavesTheFlickSwitchAsItWas) {
    for (bool before : {false, true}) {
        for (bool vertical : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "flicks off before " << before << ", vertical " << vertical);
            HarnessEngine e;
            std::shared_ptr<Swipe> s;
            if (vertical) {
                s = e.Add<ThreeFingerVertSwipeRecognizerWindows>();
            } else {
                s = e.Add<ThreeFingerHorzSwipeRecognizerWindows>();
            }
            e.Install();
            RegisterFlickSwitch(e, before);
            e.Feed(0, Row(3, 0.2, 0.3));
            ASSERT_EQ(s->State(), Swipe::GESTURE_STATE_TRACKING);
            EXPECT_FALSE(s->StartGesture(e.Push(10, Row(3, 0.21, 0.3))));  // 10 ms of the 50 needed
            EXPECT_EQ(e.GetProperty<bool>(kFlickTemporaryDisable), before);
            // The switch was not touched at all, rather than set and then put back.
            EXPECT_FALSE(e.Traced("disabling flicks"));
        }
    }
}

TEST(ThreeFingerWindowsSwipes, VerticalKeepsFlicksWhenItsPropertySaysSo) {
    for (bool flicksEnabled : {false, true}) {
        HarnessEngine e;
        auto s = e.Add<ThreeFingerVertSwipeRecognizerWindows>();
        e.Install();
        RegisterFlickSwitch(e);
        // This id is a constant of the class itself, not an offset in the axis table, so it is
        // used without PropertyId().
        e.SetProperty<bool>(ThreeFingerVertSwipeRecognizerWindows::THREE_FINGER_VERT_SWIPE_FLICKS_ENABLED,
                            flicksEnabled);
        uint64_t t = 0;
        double y = 0.3;
        for (int i = 0; i < 60 && s->State() != Swipe::GESTURE_STATE_INPROGRESS; ++i, t += 8, y += 0.005) {
            e.Feed(t, Row(3, 0.2, y));
        }
        ASSERT_EQ(s->State(), Swipe::GESTURE_STATE_INPROGRESS);
        // The property is read at the start: with flicks enabled the switch stays false, otherwise
        // the start sets it to true.
        EXPECT_EQ(e.GetProperty<bool>(kFlickTemporaryDisable), !flicksEnabled);
        e.Feed(t, {});
        // Holds for both cases: the lift clears the switch if the start had set it, and leaves it
        // false if not.
        EXPECT_FALSE(e.GetProperty<bool>(kFlickTemporaryDisable));
    }
}

} // namespace
} // namespace gesture
