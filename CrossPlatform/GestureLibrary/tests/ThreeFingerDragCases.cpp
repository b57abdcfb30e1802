/*
 * Checks how the three-finger drag starts, survives lifted fingers and ends, with and without its
 * drag lock. Rows of evenly spaced fingers are fed every 8 ms and shifted sideways until the
 * recognizer reports a running drag; the tests then vary what follows the lift. Table-driven tests
 * build an engine for each case, while the others share the fixture's engine and its start helper.
 * The feature is off by default, so it has to be enabled before the first frame that should count.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "CrossPlatform/GestureLibrary/ThreeFingerDrag.h"
#include "CrossPlatform/GestureLibrary/tests/RecognizerHarness.h"

namespace gesture {
namespace {

using testing::Finger;
using testing::FrameFlags;
using testing::HarnessEngine;
using D = ThreeFingerDrag;
using State = D::eRecognizerState;

// Fingers get ids 1 to n and stand 0.1 apart, so Row(3, 0.1) puts them at x = 0.1, 0.2 and 0.3.
// Shifting x between frames moves the whole row in parallel, and n = 0 gives an empty frame.
std::vector<Finger> Row(int n, double x, double y = 0.5) {
    std::vector<Finger> fingers;
    for (int i = 0; i < n; ++i) fingers.push_back({i + 1, x + 0.1 * i, y});
    return fingers;
}

class Drag : public ::testing::Test {
protected:
    Drag() {
        drag = engine.Add<ThreeFingerDrag>();
        engine.Install();
        // Without this the recognizer ignores even three fingers, as the table test below shows.
        engine.SetProperty<bool>(D::THREE_FINGER_DRAG_ENABLE, true);
    }
    const GestureInfo* Result() const { return engine.Reported(Gesture3FingerDrag); }
    // Three fingers moving right by 0.005 per 8 ms frame until the drag runs; returns the next time.
    uint64_t DragUntilStarted(bool lock) {
        // Set before the first frame, so that the whole drag, including the lift that follows,
        // runs under the chosen lock mode.
        engine.SetProperty<bool>(D::THREE_FINGER_DRAG_LOCK_ENABLED, lock);
        uint64_t t = 0;
        // Gives up after 30 frames, which is t = 240, so callers have to check the state
        // themselves. The step runs after the starting frame too, which puts the returned time 8
        // ms past the last frame fed.
        for (int i = 0; i < 30 && drag->State() != State::InProgressThreeFingerDrag; ++i, t += 8) {
            engine.Feed(t, Row(3, 0.1 + 0.005 * i));
            // Remembers where the last row stood, so a test can go on from there without a jump.
            x = 0.1 + 0.005 * i;
        }
        return t;
    }
    // An empty optional means the frame brought no report, which keeps a missing report apart from
    // a wrong status in a failed comparison.
    std::optional<eGestureStatus> Step(uint64_t t, const std::vector<Finger>& fingers, FrameFlags flags = {}) {
        engine.Feed(t, fingers, flags);
        const GestureInfo* info = Result();
        return info ? std::optional<eGestureStatus>(info->status) : std::nullopt;
    }

    HarnessEngine engine;
    std::shared_ptr<ThreeFingerDrag> drag;
    double x = 0.0;
};

TEST(ThreeFingerDragTable, RegistersItsTableAndIsOffByDefault) {
    HarnessEngine e;
    auto d = e.Add<ThreeFingerDrag>();
    e.Install();
    testing::ExpectRegistered(e, D::kProperties, Gesture3FingerDrag);
    EXPECT_TRUE(e.Traced("ThreeFingerDrag::ThreeFingerDrag() initial state = NoGesture\n"));
    e.Feed(0, Row(3, 0.1));
    EXPECT_EQ(e.Reported(Gesture3FingerDrag), nullptr);
    EXPECT_EQ(d->State(), State::NoGesture);
}

TEST_F(Drag, StartsWithThreeFingersOnceTheAngleIsKnown) {
    // Two fingers are already enough for a report that carries the threshold and the win factor,
    // although the drag is not running yet.
    engine.Feed(0, Row(2, 0.1));
    ASSERT_NE(Result(), nullptr);
    EXPECT_DOUBLE_EQ(Result()->startThreshold, 1.0);
    EXPECT_DOUBLE_EQ(Result()->winFactor, 1.05);
    const uint64_t t = DragUntilStarted(false);
    ASSERT_EQ(drag->State(), State::InProgressThreeFingerDrag);
    EXPECT_LT(t, 240u);
    // Before the fingers have moved far enough the angle counts as 180 degrees. Its factor is 0,
    // so such a frame adds nothing to the confidence.
    EXPECT_TRUE(engine.Traced("  -- 3 F drag angle = 180.000000 deg, angle factor = 0.000000\n"));
    std::vector<eGestureId> allowed;
    EXPECT_TRUE(drag->IsExclusive(allowed));
    EXPECT_EQ(allowed, (std::vector<eGestureId>{Gesture4FingerVerticalSwipe, Gesture4FingerHorizontalSwipe,
                                                Gesture4FingerSpreadPinch}));
    // The drag started in the last frame fed, at t - 8, so t + 92 is 100 ms later. From then on no
    // other gesture is allowed beside it; the vector still holds three ids when passed in, so the
    // call must also empty it.
    engine.Feed(t + 92, Row(3, x + 0.005));  // 100 ms after the start
    EXPECT_TRUE(drag->IsExclusive(allowed));
    EXPECT_TRUE(allowed.empty());
}

TEST_F(Drag, TwoFingersCountLessAfterTheirLimit) {
    // A limit this large keeps the angle factor near 1, so the first frame, with its angle still
    // unknown, counts almost fully instead of being dropped.
    engine.SetProperty<double>(D::THREE_FINGER_DRAG_WORST_ANGLE_BETWEEN_MOTION_VECTORS, 100.0);
    engine.Feed(0, Row(2, 0.1));
    double expected = 0.0;
    // The angle tracker answers pi until both fingers moved 0.002: factor (100 - pi) / 100.
    for (int i = 1; i <= 5; ++i) {
        // From a travel of 0.02 on, two fingers count at 0.3. The five frames add 0.00484, 0.005,
        // 0.005, 0.0015 and 0.0015, about 0.01784 in all. The 1e-12 makes the fourth frame count
        // as having reached the limit despite rounding.
        engine.Feed(8 * i, Row(2, 0.1 + 0.005 * i));
        const double travel = 0.005 * i;
        const double angle = i == 1 ? kPi : 0.0;
        expected += 0.005 * (travel >= 0.02 - 1e-12 ? 0.3 : 1.0) * (100.0 - angle) / 100.0;
    }
    EXPECT_NEAR(drag->Confidence(), expected, 1e-9);
}

// Exactly 200 ms after the lift is already too late, and three fingers coming back at 250 cannot
// revive the drag. No frame is fed at 200 in that case, so the expiry has to be found from the
// time stamp of the late frame.
TEST_F(Drag, WithoutLockTheFingersMayBeUpForTheLiftTime) {
    struct Case {
        const char* name;
        uint64_t back;          // ms after the lift at which fingers come back
        std::vector<Finger> fingers;
        eGestureStatus status;
        State state;
    } cases[] = {
        {"three back within 200 ms", 150, Row(3, 0.3), gestureOngoing, State::InProgressThreeFingerDrag},
        {"three back after 250 ms", 250, Row(3, 0.3), gestureStopped, State::NoGesture},
        {"the callback after 200 ms", 200, {}, gestureStopped, State::NoGesture},
        {"one finger: a transition", 100, Row(1, 0.3), gestureOngoing, State::FingersDownTransition},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HarnessEngine e;
        auto d = e.Add<ThreeFingerDrag>();
        e.Install();
        e.SetProperty<bool>(D::THREE_FINGER_DRAG_ENABLE, true);
        uint64_t t = 0;
        for (int i = 0; i < 30 && d->State() != State::InProgressThreeFingerDrag; ++i, t += 8) {
            e.Feed(t, Row(3, 0.1 + 0.005 * i));
        }
        ASSERT_EQ(d->State(), State::InProgressThreeFingerDrag);
        e.Feed(t, {});
        ASSERT_NE(e.Reported(Gesture3FingerDrag), nullptr);
        EXPECT_EQ(e.Reported(Gesture3FingerDrag)->status, gestureOngoing);
        // The callback lets the drag end on time even if no finger touches the pad again.
        EXPECT_EQ(e.Reported(Gesture3FingerDrag)->callbackDelay, 200u);
        EXPECT_EQ(d->State(), State::FingersUpWhileDragging);
        e.Feed(t + c.back, c.fingers);
        ASSERT_NE(e.Reported(Gesture3FingerDrag), nullptr);
        EXPECT_EQ(e.Reported(Gesture3FingerDrag)->status, c.status);
        EXPECT_EQ(d->State(), c.state);
    }
}

TEST_F(Drag, FingersComingBackOneByOne) {
    uint64_t t = DragUntilStarted(false);
    engine.Feed(t, {});
    const uint64_t lift = t;
    // A single finger does not resume the drag but starts a transition with a limit of its own,
    // counted from this finger and not from the lift.
    EXPECT_EQ(Step(lift + 20, Row(1, 0.3)), gestureOngoing);   // first finger: transition
    EXPECT_EQ(Step(lift + 50, Row(2, 0.3)), gestureOngoing);   // 30 ms after the first
    EXPECT_EQ(drag->State(), State::FingersDownTransition);
    // Only 80 ms after the lift, so well inside the 200 ms lift time; the transition alone runs
    // out.
    EXPECT_EQ(Step(lift + 80, Row(2, 0.3)), gestureStopped);   // 60 ms after the first: too long
    EXPECT_EQ(drag->State(), State::NoGesture);
    EXPECT_TRUE(engine.Traced("transition too long(60 ms). Terminating gesture.\n"));
}

TEST_F(Drag, DragLockHoldsUntilAClickATapOrAOneFingerMove) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::vector<Finger>, FrameFlags>> after;  // frames after the long lift, 8 ms apart
        // Needs one entry for each frame in after, because both are read with the same index.
        std::vector<eGestureStatus> statuses;
        State state;
    } cases[] = {
        {"three fingers after seconds continue", {{Row(3, 0.3), {}}}, {gestureOngoing},
         State::InProgressThreeFingerDrag},
        {"a one-finger tap ends it", {{Row(1, 0.3), {}}, {{}, {}}}, {gestureOngoing, gestureStopped}, State::NoGesture},
        {"one finger moving 0.002 ends it",
         {{Row(1, 0.3), {}}, {Row(1, 0.3005), {}}, {Row(1, 0.3025), {}}},
         {gestureOngoing, gestureOngoing, gestureStopped},
         State::NoGesture},
        {"a click ends it", {{{}, FrameFlags{true, false, false}}}, {gestureStopped}, State::NoGesture},
        {"one then a second finger: a transition", {{Row(1, 0.3), {}}, {Row(2, 0.3), {}}},
         {gestureOngoing, gestureOngoing}, State::FingersDownTransition},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HarnessEngine e;
        auto d = e.Add<ThreeFingerDrag>();
        e.Install();
        e.SetProperty<bool>(D::THREE_FINGER_DRAG_ENABLE, true);
        e.SetProperty<bool>(D::THREE_FINGER_DRAG_LOCK_ENABLED, true);
        uint64_t t = 0;
        for (int i = 0; i < 30 && d->State() != State::InProgressThreeFingerDrag; ++i, t += 8) {
            e.Feed(t, Row(3, 0.1 + 0.005 * i));
        }
        ASSERT_EQ(d->State(), State::InProgressThreeFingerDrag);
        e.Feed(t, {});
        // A delay of 0 asks for no callback: under the lock nothing runs out, and the drag is
        // still waiting 2000 ms after the lift.
        EXPECT_EQ(e.Reported(Gesture3FingerDrag)->callbackDelay, 0u);
        e.Feed(t + 1000, {});
        e.Feed(t + 2000, {});
        EXPECT_EQ(d->State(), State::FingersUpWhileDragging);
        // The case's frames begin three seconds after the lift. In the one-finger case the moves
        // are measured from the touch at 0.3: 0.0005 is still tolerated, 0.0025 ends the drag.
        t += 3000;
        for (size_t i = 0; i < c.after.size(); ++i, t += 8) {
            e.Feed(t, c.after[i].first, c.after[i].second);
            const GestureInfo* info = e.Reported(Gesture3FingerDrag);
            ASSERT_NE(info, nullptr) << i;
            EXPECT_EQ(info->status, c.statuses[i]) << i;
        }
        EXPECT_EQ(d->State(), c.state);
    }
}

TEST_F(Drag, SmallDisplacementComponentsAreReportedAsZero) {
    uint64_t t = DragUntilStarted(false);
    std::vector<Finger> fingers = Row(3, x);
    for (Finger& f : fingers) {
        // Each axis is judged by itself: 0.0004 in x is reported as 0 for both delta and velocity,
        // while 0.003 in y passes. Over the 8 ms since the last frame that is 0.003 / 0.008 =
        // 0.375 per second.
        f.x += 0.0004;
        f.y += 0.003;
    }
    engine.Feed(t, fingers);
    ASSERT_NE(Result(), nullptr);
    EXPECT_DOUBLE_EQ(Result()->deltaX, 0.0);
    EXPECT_DOUBLE_EQ(Result()->velocityX, 0.0);
    EXPECT_NEAR(Result()->deltaY, 0.003, 1e-12);
    EXPECT_NEAR(Result()->velocityY, 0.003 / 0.008, 1e-9);
}

} // namespace
} // namespace gesture
