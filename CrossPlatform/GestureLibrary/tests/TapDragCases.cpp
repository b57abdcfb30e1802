/*
 * Drives the tap-drag recognizer with hand-timed touch frames and checks its state, its reports
 * and its published confidence. The fixture pairs it with a scripted tap recognizer, so a test
 * decides in which frame a tap is seen; two tests use the real tap recognizer instead. A usual run
 * reports a tap, puts a finger down inside a short window, holds it until the drag starts, then
 * lifts, blocks, clicks or adds fingers. Times are in milliseconds, and many tests step right up
 * to a limit, so moving a frame by 1 ms can change the result.
 */
#include <gtest/gtest.h>

#include <optional>

#include "CrossPlatform/GestureLibrary/OneFingerTap.h"
#include "CrossPlatform/GestureLibrary/OneFingerTapDrag.h"
#include "CrossPlatform/GestureLibrary/tests/RecognizerHarness.h"
#include "CrossPlatform/GestureLibrary/tests/ScriptedRecognizer.h"

namespace gesture {
namespace {

using testing::Finger;
using testing::FrameFlags;
using testing::HarnessEngine;
using testing::ScriptedRecognizer;
using Drag = OneFingerTapDrag;
using State = OneFingerTapDrag::eRecognizerState;

// A tap recognizer stand-in whose tap the test triggers, and the tap-drag recognizer.
class TapDrag : public ::testing::Test {
protected:
    // Both recognizers are added before Install, and the tap's confidence is set to the
    // non-exclusive level that the tests with a scripted tap share.
    TapDrag() {
        tap = engine.Add<ScriptedRecognizer>(GestureTapClick);
        drag = engine.Add<Drag>();
        engine.Install();
        tap->confidence = kNonExclusiveConfidence;
    }
    // An empty frame in which the tap is reported (and started).
    void Tap(uint64_t t) {
        // The flag is up for a single frame, so the following frames do not report a second tap
        // and restart the up window.
        tap->report = true;
        engine.Feed(t, {});
        tap->report = false;
    }
    // Tap at 0, finger down at 100 and held still until the engine starts the drag.
    void StartDrag() {
        engine.Feed(0, {});
        Tap(10);
        // The finger lands at 110, 100 ms after the tap reported at 10 and so inside the up
        // window. The last frame, at 310, completes the 200 ms hold. A failed ASSERT below leaves
        // only this helper, not the calling test.
        for (uint64_t t = 110; t <= 310; t += 10) engine.Feed(t, {{1, 0.5, 0.3}});
        ASSERT_EQ(drag->State(), State::InProgressOneFingerTapDrag);
    }
    // Null when the latest frame brought no tap-drag report. Tests call it again after each Feed
    // instead of keeping the pointer.
    const GestureInfo* Result() const { return engine.Reported(GestureTapDrag); }

    HarnessEngine engine;
    std::shared_ptr<ScriptedRecognizer> tap;
    std::shared_ptr<Drag> drag;
};

TEST_F(TapDrag, RegistersItsTable) {
    testing::ExpectRegistered(engine, Drag::kProperties, GestureTapDrag);
    EXPECT_TRUE(engine.Traced("OneFingerTapDrag::OneFingerTapDrag() initial state = NoGesture\n"));
}

// The window runs from the frame that reports the tap, here at 1000. Its lower limit is excluded
// and its upper one included: 50 ms is too early and 201 ms too late, while 51 and 200 keep the
// attempt alive.
TEST_F(TapDrag, FingerDownAgainWithinTheUpWindow) {
    const struct {
        uint64_t up;
        State state;
    } cases[] = {{50, State::NoGesture}, {51, State::FingerUp}, {200, State::FingerUp}, {201, State::NoGesture}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.up);
        // A fresh engine for each case, so that no state or tap from the case before leaks in.
        HarnessEngine local;
        auto t = local.Add<ScriptedRecognizer>(GestureTapClick);
        auto d = local.Add<Drag>();
        local.Install();
        t->confidence = kNonExclusiveConfidence;
        t->report = true;
        local.Feed(1000, {});
        t->report = false;
        EXPECT_EQ(d->State(), State::FingerUp);
        local.Feed(1000 + c.up, {{1, 0.5, 0.3}});
        EXPECT_EQ(d->State(), c.state);
    }
}

// Uses TEST with its own suite name, because googletest does not allow TEST and TEST_F in one
// suite.
TEST(TapDragWithTap, HoldBuildsConfidenceThenStartsAtTheHoldTime) {
    // With the real tap recognizer competing, as on the Doltra and Vunel touchpads.
    HarnessEngine engine;
    auto tap = engine.Add<OneFingerTap>();
    auto drag = engine.Add<Drag>();
    engine.Install();
    engine.Feed(0, {});
    engine.Feed(100, {{1, 0.5, 0.3}});
    engine.Feed(150, {});
    ASSERT_EQ(drag->State(), State::FingerUp);
    // Down again 100 ms after the lift at 150, under a new finger id. The hold time counts from
    // this frame, so the drag is due at 250 + 200 = 450.
    engine.Feed(250, {{2, 0.5, 0.3}});
    engine.Feed(300, {{2, 0.5, 0.3}});
    const GestureInfo* r = engine.Reported(GestureTapDrag);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->tracking);
    // The finger has not moved since 250, so the recognizer is tracking but has gathered no
    // confidence yet.
    EXPECT_DOUBLE_EQ(r->confidence, 0.0);
    engine.Feed(310, {{2, 0.501, 0.3}});
    r = engine.Reported(GestureTapDrag);
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(r->confidence, 0.001, 1e-12);  // grows with the finger's motion
    // 199 ms of holding, one short of the hold time, so the state must not change yet.
    engine.Feed(449, {{2, 0.501, 0.3}});
    EXPECT_EQ(drag->State(), State::FingerUp);
    engine.Feed(450, {{2, 0.501, 0.3}});
    r = engine.Reported(GestureTapDrag);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->status, gestureStarted);
    // Starting lifts the confidence by 0.5 over the 0.001 gathered from the motion, and the
    // property below must show the same value.
    EXPECT_NEAR(r->confidence, 0.501, 1e-12);
    EXPECT_NEAR(engine.GetProperty<double>(Drag::ONE_FINGER_TAPDRAG_CONFIDENCE), 0.501, 1e-12);
    EXPECT_EQ(drag->State(), State::InProgressOneFingerTapDrag);
}

TEST_F(TapDrag, BlockedReportsNothingAndResumeAbandonsTheAttempt) {
    engine.Feed(0, {});
    Tap(10);
    engine.Feed(100, {{1, 0.5, 0.3}});
    ASSERT_EQ(drag->State(), State::FingerUp);
    drag->Block();
    // While blocked, a frame neither reports nor moves the state machine; the attempt is given up
    // only in Resume.
    engine.Feed(110, {{1, 0.5, 0.3}});
    EXPECT_EQ(Result(), nullptr);
    EXPECT_EQ(drag->State(), State::FingerUp);
    EXPECT_TRUE(engine.Traced("OneFingerTapDrag::ProcessFrame(): we are blocked.\n"));
    drag->Resume(engine.Push(120, {{1, 0.5, 0.3}}));
    EXPECT_EQ(drag->State(), State::NoGesture);
    EXPECT_FALSE(drag->IsBlocked());
    EXPECT_TRUE(engine.Traced("OneFingerTapDrag::Resume(): new state = NoGesture\n"));
}

// Resume resets the state only when a block came before it, so a stray call must not cut off a
// running drag.
TEST_F(TapDrag, ResumeWithoutABlockKeepsTheDrag) {
    StartDrag();
    drag->Resume(engine.Push(320, {{1, 0.5, 0.3}}));
    EXPECT_EQ(drag->State(), State::InProgressOneFingerTapDrag);
}

TEST_F(TapDrag, TwoFingersAfterTheTapAbandonIt) {
    engine.Feed(0, {});
    Tap(10);
    engine.Feed(100, {{1, 0.5, 0.3}});
    // The second finger comes while the hold is still being timed, which drops the attempt and
    // clears the published confidence.
    engine.Feed(110, {{1, 0.5, 0.3}, {2, 0.7, 0.3}});
    EXPECT_EQ(drag->State(), State::NoGesture);
    EXPECT_DOUBLE_EQ(engine.GetProperty<double>(Drag::ONE_FINGER_TAPDRAG_CONFIDENCE), 0.0);
}

TEST_F(TapDrag, ShortLiftsContinueTheDragWithoutDragLock) {
    StartDrag();
    engine.Feed(320, {{1, 0.52, 0.3}});
    EXPECT_EQ(Result()->status, gestureOngoing);
    EXPECT_NEAR(Result()->deltaX, 0.02, 1e-12);
    // The lift at 330 opens a 150 ms grace period and asks for a callback at its end. At 400, 70
    // ms are used up and 80 remain; a finger back at 479, after 149 ms, still continues the drag.
    engine.Feed(330, {});
    EXPECT_EQ(Result()->status, gestureOngoing);
    EXPECT_EQ(Result()->callbackDelay, 150u);
    EXPECT_EQ(drag->State(), State::FingerUpWhileDragging);
    engine.Feed(400, {});
    EXPECT_EQ(Result()->status, gesturePaused);
    EXPECT_EQ(Result()->callbackDelay, 80u);
    engine.Feed(479, {{1, 0.52, 0.3}});
    EXPECT_EQ(drag->State(), State::InProgressOneFingerTapDrag);
    engine.Feed(490, {});
    // Exactly 150 ms after the lift at 490 already counts as expired, and the stop is reported in
    // that frame.
    engine.Feed(640, {});
    ASSERT_NE(Result(), nullptr);
    EXPECT_EQ(Result()->status, gestureStopped);
    EXPECT_EQ(drag->State(), State::NoGesture);
    EXPECT_DOUBLE_EQ(engine.GetProperty<double>(Drag::ONE_FINGER_TAPDRAG_CONFIDENCE), 0.0);
}

TEST_F(TapDrag, DragLockKeepsTheDragUntilAShortTap) {
    engine.SetProperty<bool>(Drag::ONE_FINGER_TAPDRAG_DRAGLOCK, true);
    StartDrag();
    engine.Feed(320, {});
    EXPECT_EQ(drag->State(), State::FingerUpWhileDragging);
    // Under drag lock the 150 ms limit does not apply: 4680 ms after the lift the drag is only
    // paused.
    engine.Feed(5000, {});
    EXPECT_EQ(Result()->status, gesturePaused);
    engine.Feed(5010, {{1, 0.5, 0.3}});
    EXPECT_EQ(drag->State(), State::FingerDownWhileDragLock);
    engine.Feed(5100, {{1, 0.5, 0.3}});
    EXPECT_EQ(drag->State(), State::FingerDownWhileDragLock);
    engine.Feed(5210, {});  // down for 200 ms: a tap
    EXPECT_EQ(Result()->status, gestureStopped);
    EXPECT_EQ(drag->State(), State::NoGesture);
}

TEST_F(TapDrag, DragLockHoldingLongerResumesDragging) {
    engine.SetProperty<bool>(Drag::ONE_FINGER_TAPDRAG_DRAGLOCK, true);
    StartDrag();
    engine.Feed(320, {});
    engine.Feed(400, {{1, 0.5, 0.3}});
    // 201 ms after the finger came back at 400, just past the 200 ms that still pass for a tap, so
    // the drag goes on without a lift.
    engine.Feed(601, {{1, 0.5, 0.3}});
    EXPECT_EQ(drag->State(), State::InProgressOneFingerTapDrag);
    EXPECT_EQ(Result()->status, gestureOngoing);
}

TEST_F(TapDrag, ButtonEndsTheDragOnlyUnderDragLock) {
    StartDrag();
    engine.Feed(320, {{1, 0.5, 0.3}}, FrameFlags{true});
    EXPECT_EQ(drag->State(), State::InProgressOneFingerTapDrag);
    // The lock is switched on in the middle of the drag and counts from the next frame, where the
    // same pressed button now ends it.
    engine.SetProperty<bool>(Drag::ONE_FINGER_TAPDRAG_DRAGLOCK, true);
    engine.Feed(330, {{1, 0.5, 0.3}}, FrameFlags{true});
    EXPECT_EQ(Result()->status, gestureStopped);
    EXPECT_EQ(drag->State(), State::NoGesture);
}

TEST_F(TapDrag, SecondFingerEndsTheDragWhileLifted) {
    StartDrag();
    engine.Feed(320, {});
    // Only 10 ms after the lift, so one finger would have continued the drag; the second one is
    // what ends it.
    engine.Feed(330, {{1, 0.5, 0.3}, {2, 0.6, 0.3}});
    EXPECT_EQ(Result()->status, gestureStopped);
    EXPECT_EQ(drag->State(), State::NoGesture);
}

TEST_F(TapDrag, LeavingOverAnEdgeHoldsATemporaryDragLock) {
    StartDrag();
    // Fast towards the right edge, lifted there.
    double x = 0.90;
    // The finger goes from 0.915 to 0.975 in steps of 0.015 per 10 ms, and is still moving fast
    // when it is lifted near the edge.
    for (uint64_t t = 320; t <= 360; t += 10) engine.Feed(t, {{1, x += 0.015, 0.3}});
    engine.Feed(370, {});
    EXPECT_TRUE(engine.GetProperty<bool>(Drag::ONE_FINGER_TAPDRAG_TEMPORARY_DRAGLOCK));
    EXPECT_EQ(Result()->callbackDelay, 1000u);
    EXPECT_EQ(drag->State(), State::FingerUpWhileDragging);
    // 530 ms after the lift at 370, which leaves 1000 - 530 = 470 ms of the temporary lock.
    engine.Feed(900, {});
    EXPECT_EQ(Result()->status, gesturePaused);
    EXPECT_EQ(Result()->callbackDelay, 470u);
    // Back on the pad: the temporary lock goes and dragging resumes.
    engine.Feed(1000, {{1, 0.9, 0.3}});
    EXPECT_EQ(drag->State(), State::FingerDownWhileDragLock);
    // 10 ms on the pad are enough here, whereas the lasting drag lock waits for more than 200 ms
    // before it resumes.
    engine.Feed(1010, {{1, 0.9, 0.3}});
    EXPECT_FALSE(engine.GetProperty<bool>(Drag::ONE_FINGER_TAPDRAG_TEMPORARY_DRAGLOCK));
    EXPECT_EQ(drag->State(), State::InProgressOneFingerTapDrag);
}

TEST_F(TapDrag, TemporaryDragLockExpires) {
    StartDrag();
    double x = 0.90;
    for (uint64_t t = 320; t <= 360; t += 10) engine.Feed(t, {{1, x += 0.015, 0.3}});
    engine.Feed(370, {});
    // 999 ms after the lift the lock still holds; the next frame, at 1000 ms, clears it and stops
    // the drag.
    engine.Feed(1369, {});
    EXPECT_EQ(Result()->status, gesturePaused);
    engine.Feed(1370, {});
    EXPECT_FALSE(engine.GetProperty<bool>(Drag::ONE_FINGER_TAPDRAG_TEMPORARY_DRAGLOCK));
    EXPECT_EQ(Result()->status, gestureStopped);
    EXPECT_EQ(drag->State(), State::NoGesture);
}

TEST_F(TapDrag, WaitingTapOfTheTapRecognizerCountsAsATap) {
    // The real tap with a wait before reporting: its waiting report (hint 1) already arms the drag.
    HarnessEngine local;
    auto realTap = local.Add<OneFingerTap>();
    auto d = local.Add<Drag>();
    local.Install();
    // The drag is expected to be armed in the very frame of the lift, without sitting out these
    // 150 ms.
    local.SetProperty<int>(OneFingerTap::ONEFINGERTAP_TIME_BEFORE_REPORTING, 150);
    local.Feed(0, {});
    local.Feed(100, {{1, 0.5, 0.3}});
    local.Feed(150, {});
    EXPECT_EQ(d->State(), State::FingerUp);
}

} // namespace
} // namespace gesture
