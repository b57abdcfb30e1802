/*
 * Drives the one-finger cursor recognizer through its states and checks reports, confidence and
 * traces. A finger is first tracked; its motion builds a confidence, which a start needs; a
 * running gesture then pauses when the motion is too small, locks while more fingers are down, or
 * ends on request. Several sequences are tables run by RunScript, which feeds whole frames through
 * the engine. Other tests call ProcessFrame and StartGesture themselves, which lets them look
 * between two calls that a fed frame runs together.
 */
#include <gtest/gtest.h>

#include <optional>

#include "CrossPlatform/GestureLibrary/OneFingerCursorRecognizer.h"
#include "CrossPlatform/GestureLibrary/tests/RecognizerHarness.h"

namespace gesture {
namespace {

using testing::Finger;
using testing::HarnessEngine;
using State = OneFingerCursorRecognizer::eRecognizerState;

// The flick switch by its number; the fixture registers it because its engine holds no flick
// recognizer.
constexpr uint32_t kFlickTemporaryDisable = 1309;

class CursorRecognizer : public ::testing::Test {
protected:
    CursorRecognizer() {
        cursor = engine.Add<OneFingerCursorRecognizer>();
        engine.Install();
        engine.RegisterProperty<bool>("FLICK_TEMPORARY_DISABLE", kFlickTemporaryDisable, false, false, true, "flick",
                                      GestureFlick, false, true);
    }
    // Null when the last frame brought no report for the cursor, which differs from a report with
    // status gestureInactive.
    const GestureInfo* Result() const { return engine.Reported(Gesture1FingerCursor); }

    HarnessEngine engine;
    std::shared_ptr<OneFingerCursorRecognizer> cursor;
};

TEST_F(CursorRecognizer, RegistersItsTable) {
    testing::ExpectRegistered(engine, OneFingerCursorRecognizer::kProperties, Gesture1FingerCursor);
    EXPECT_TRUE(engine.Traced("OneFingerCursorRecognizer::OneFingerCursorRecognizer() initial state = NoGesture\n"));
}

// One script: frame in, the cursor's reported status (none = nothing), state, confidence and delta out.
struct Step {
    uint64_t t;
    std::vector<Finger> fingers;
    std::optional<eGestureStatus> status;
    State state;
    double confidence;
    // Compared in steps that expect a report; steps without one skip it.
    double deltaX = 0.0;
};

// Steps share the recognizer's state, so their order matters and a script expects a fresh fixture.
// The confidence is compared twice, on the recognizer and in its published property, because both
// must carry the same value.
void RunScript(HarnessEngine& engine, const OneFingerCursorRecognizer& cursor, const std::vector<Step>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE(::testing::Message() << "step " << i << " t=" << s.t);
        engine.Feed(s.t, s.fingers);
        const GestureInfo* r = engine.Reported(Gesture1FingerCursor);
        if (s.status) {
            // Leaves RunScript at the first missing report; the calling test still goes on with
            // its own trace checks.
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->status, *s.status);
            EXPECT_NEAR(r->deltaX, s.deltaX, 1e-12);
        } else {
            EXPECT_EQ(r, nullptr);
        }
        EXPECT_EQ(cursor.State(), s.state);
        EXPECT_NEAR(cursor.Confidence(), s.confidence, 1e-12);
        EXPECT_NEAR(engine.GetProperty<double>(OneFingerCursorRecognizer::MOVE_CONFIDENCE), s.confidence, 1e-12);
    }
}

// The full cycle on one finger. Steps of 0.01 are above the pause limit of 0.002, while the step
// from 0.52 to 0.5215 is 0.0015 and below it. The confidence stays at 0.01 while the gesture runs:
// it comes from the move that started it, and later moves do not add to it.
TEST_F(CursorRecognizer, MovePauseAndMoveOn) {
    RunScript(engine, *cursor,
              {
                  // A still finger tracks with confidence 0 and every start is refused.
                  {100, {{1, 0.5, 0.5}}, gestureInactive, State::TrackingOneFingerCursor, 0.0},
                  {108, {{1, 0.5, 0.5}}, gestureInactive, State::TrackingOneFingerCursor, 0.0},
                  // Moving builds confidence; the engine starts the gesture in that frame.
                  {116, {{1, 0.51, 0.5}}, gestureStarted, State::InProgress, 0.01, 0.01},
                  {124, {{1, 0.52, 0.5}}, gestureOngoing, State::InProgress, 0.01, 0.01},
                  // 0.002 or less between two frames pauses: stopped, tracking again, confidence 0.
                  {132, {{1, 0.5215, 0.5}}, gestureStopped, State::TrackingOneFingerCursor, 0.0, 0.0015},
                  // Moving on starts a new gesture.
                  {140, {{1, 0.5315, 0.5}}, gestureStarted, State::InProgress, 0.01, 0.01},
                  {148, {{1, 0.5415, 0.5}}, gestureOngoing, State::InProgress, 0.01, 0.01},
                  // Lifting the finger (not locked) stops through the "not enough motion" path ...
                  {156, {}, gestureStopped, State::TrackingOneFingerCursor, 0.0},
                  // ... and the next empty frame ends tracking without a report.
                  {164, {}, std::nullopt, State::NoGesture, 0.0},
              });
    // Shows that a start was attempted on the still finger and refused for lack of confidence.
    EXPECT_TRUE(engine.Traced("OneFingerCursorRecognizer::StartGesture(1 fingers): cannot start with 0.0 confidence.\n"));
    EXPECT_TRUE(engine.Traced("OneFingerCursorRecognizer::ProcessFrame(InProgress, 0 fingers): not enough motion, new "
                              "state = TrackingOneFingerCursor\n"));
}

// Locking suspends the motion check. The check returns in the very frame that goes back to one
// finger, so a finger at rest at that moment ends the gesture. The delta of 0.03 comes from finger
// 2 going from 0.70 to 0.73 while finger 1 rests.
TEST_F(CursorRecognizer, SecondFingerLocksAndLiftingBackUnlocksAndChecksMotion) {
    RunScript(engine, *cursor,
              {
                  {100, {{1, 0.5, 0.5}}, gestureInactive, State::TrackingOneFingerCursor, 0.0},
                  {108, {{1, 0.51, 0.5}}, gestureStarted, State::InProgress, 0.01, 0.01},
                  // A second finger lands: locked, ongoing (no displacement against a frame with fewer points).
                  {116, {{1, 0.52, 0.5}, {2, 0.7, 0.5}}, gestureOngoing, State::InProgress, 0.01, 0.0},
                  // The finger that moved most gives the delta.
                  {124, {{1, 0.52, 0.5}, {2, 0.73, 0.5}}, gestureOngoing, State::InProgress, 0.01, 0.03},
                  // Locked: no motion check even though nothing moves.
                  {132, {{1, 0.52, 0.5}, {2, 0.73, 0.5}}, gestureOngoing, State::InProgress, 0.01, 0.0},
                  // Back to one finger: unlocked and checked in the same frame; it did not move.
                  {140, {{1, 0.52, 0.5}}, gestureStopped, State::TrackingOneFingerCursor, 0.0},
              });
    EXPECT_TRUE(engine.Traced("OneFingerCursorRecognizer::ProcessFrame(InProgress, 1 => 2 fingers): locking.\n"));
    EXPECT_TRUE(engine.Traced("OneFingerCursorRecognizer::ProcessFrame(InProgress, 2 = > 1 fingers): unlocking.\n"));
}

// A locked gesture that loses all its fingers goes straight to NoGesture. Unlocked, the same lift
// passes through TrackingOneFingerCursor and needs one more empty frame.
TEST_F(CursorRecognizer, LockedAndAllFingersLiftedStopsIntoNoGesture) {
    RunScript(engine, *cursor,
              {
                  {100, {{1, 0.5, 0.5}}, gestureInactive, State::TrackingOneFingerCursor, 0.0},
                  {108, {{1, 0.51, 0.5}}, gestureStarted, State::InProgress, 0.01, 0.01},
                  {116, {{1, 0.52, 0.5}, {2, 0.7, 0.5}, {3, 0.8, 0.5}}, gestureOngoing, State::InProgress, 0.01, 0.0},
                  {124, {}, gestureStopped, State::NoGesture, 0.0},
              });
}

// In the last step finger 2 moves 0.05 and the delta shows it, but with two fingers down the
// confidence stays 0, so no start can follow. In the step before, the delta is 0 because the
// previous frame had fewer fingers.
TEST_F(CursorRecognizer, TrackingWithTwoFingersAddsNoConfidence) {
    RunScript(engine, *cursor,
              {
                  {100, {{1, 0.5, 0.5}}, gestureInactive, State::TrackingOneFingerCursor, 0.0},
                  {108, {{1, 0.51, 0.5}, {2, 0.3, 0.3}}, gestureInactive, State::TrackingOneFingerCursor, 0.0},
                  {116, {{1, 0.52, 0.5}, {2, 0.35, 0.3}}, gestureInactive, State::TrackingOneFingerCursor, 0.0, 0.05},
              });
}

TEST_F(CursorRecognizer, StartWithMoreThanOneFingerFallsBackToNoGesture) {
    GestureInfo info;
    cursor->ProcessFrame(engine.Push(100, {{1, 0.5, 0.5}}), info);
    // The move of 0.02 builds confidence first, so the refusal below is due to the finger count
    // and not to a confidence of 0.
    cursor->ProcessFrame(engine.Push(108, {{1, 0.52, 0.5}}), info);
    EXPECT_FALSE(cursor->StartGesture(engine.Push(116, {{1, 0.52, 0.5}, {2, 0.3, 0.3}})));
    EXPECT_EQ(cursor->State(), State::NoGesture);
    EXPECT_TRUE(engine.Traced(
        "OneFingerCursorRecognizer::StartGesture(2 fingers): cannot start with >1 fingers. New state = NoGesture\n"));
}

TEST_F(CursorRecognizer, AllowedListFollowsTheNonExclusiveCountdown) {
    engine.Feed(100, {{1, 0.5, 0.5}});
    engine.Feed(108, {{1, 0.51, 0.5}});
    ASSERT_EQ(cursor->State(), State::InProgress);
    const std::vector<eGestureId> early = {Gesture2Fingers3rdFingerTap,   Gesture3Fingers4thFingerTap,
                                           Gesture4FingerHorizontalSwipe, Gesture4FingerVerticalSwipe,
                                           Gesture4FingerSpreadPinch,     Gesture2FingerSpreadPinch,
                                           GestureRotate,                 Gesture2FingerEdgeSwipe};
    // Starts with a gesture that is in neither expected list, which shows that the call replaces
    // the contents. The later calls reuse the vector, so entries left over from an earlier call
    // would show up too.
    std::vector<eGestureId> allowed = {GestureFlick};
    EXPECT_TRUE(cursor->IsExclusive(allowed));
    EXPECT_EQ(allowed, early);
    // The countdown runs from the start at 108: 158 is 50 ms on and 208 is 100 ms on, when the
    // list shrinks from eight gestures to the first two.
    engine.Feed(158, {{1, 0.52, 0.5}});  // 50 ms of 100 gone
    EXPECT_TRUE(cursor->IsExclusive(allowed));
    EXPECT_EQ(allowed, early);
    engine.Feed(208, {{1, 0.53, 0.5}});  // countdown at 0
    EXPECT_TRUE(cursor->IsExclusive(allowed));
    EXPECT_EQ(allowed, (std::vector<eGestureId>{Gesture2Fingers3rdFingerTap, Gesture3Fingers4thFingerTap}));
}

TEST_F(CursorRecognizer, FlickIsHeldOffWhileTheCursorRuns) {
    engine.Feed(100, {{1, 0.5, 0.5}});
    // Tracking alone does not set the switch; it goes on with the start at 108 and off again at
    // 116, where the finger has not moved.
    EXPECT_FALSE(engine.GetProperty<bool>(kFlickTemporaryDisable));
    engine.Feed(108, {{1, 0.51, 0.5}});
    EXPECT_TRUE(engine.GetProperty<bool>(kFlickTemporaryDisable));
    engine.Feed(116, {{1, 0.51, 0.5}});
    EXPECT_FALSE(engine.GetProperty<bool>(kFlickTemporaryDisable));
}

TEST_F(CursorRecognizer, StopRequestIsReportedAtTheNextFrame) {
    // A request must work both while tracking and while running, though IsActive is true in the
    // second case alone. In both, the next frame reports gestureStopped.
    for (const bool inProgress : {false, true}) {
        SCOPED_TRACE(inProgress);
        HarnessEngine local;
        auto c = local.Add<OneFingerCursorRecognizer>();
        local.Install();
        // Enough frames that the stop never ends a gesture started in the previous frame.
        local.Feed(90, {});
        local.Feed(92, {});
        local.Feed(100, {{1, 0.5, 0.5}});
        if (inProgress) {
            local.Feed(108, {{1, 0.51, 0.5}});
            local.Feed(112, {{1, 0.52, 0.5}});
        }
        EXPECT_EQ(c->IsActive(), inProgress);
        EXPECT_TRUE(c->RequestStopGesture());
        EXPECT_EQ(c->State(), State::StopRequested);
        // A second request before the next frame is accepted too and leaves the state as it is.
        EXPECT_TRUE(c->RequestStopGesture());
        EXPECT_EQ(c->State(), State::StopRequested);
        local.Feed(116, {{1, 0.52, 0.5}});
        const GestureInfo* r = local.Reported(Gesture1FingerCursor);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->status, gestureStopped);
        EXPECT_EQ(c->State(), State::NoGesture);
        const std::string trace = local.TraceText();
        const std::string line = "OneFingerCursorRecognizer::RequestStopGesture()\n.";
        size_t count = 0;
        for (size_t at = trace.find(line); at != std::string::npos; at = trace.find(line, at + 1)) ++count;
        EXPECT_EQ(count, 2u);  // every request is traced
        // The finger is still down, so the recognizer takes it up again from the start.
        local.Feed(124, {{1, 0.52, 0.5}});
        EXPECT_EQ(local.Reported(Gesture1FingerCursor)->status, gestureInactive);  // tracking again, no second stop
    }
}

TEST_F(CursorRecognizer, BlockedKeepsItsStateAndResumeFollowsTheFingerCount) {
    engine.Feed(100, {{1, 0.5, 0.5}});
    cursor->Block();
    // A jump of 0.1 is motion enough to start a gesture; blocked, the recognizer neither builds
    // confidence nor leaves its state.
    engine.Feed(108, {{1, 0.6, 0.5}});
    EXPECT_EQ(Result(), nullptr);
    EXPECT_EQ(cursor->State(), State::TrackingOneFingerCursor);
    EXPECT_DOUBLE_EQ(cursor->Confidence(), 0.0);
    // Resume picks the state from the frame it is given: one finger gives tracking, the empty
    // frame below gives NoGesture.
    cursor->Resume(engine.CurrentFrame());
    EXPECT_FALSE(cursor->IsBlocked());
    EXPECT_EQ(cursor->State(), State::TrackingOneFingerCursor);
    cursor->Block();
    engine.Feed(116, {});
    cursor->Resume(engine.CurrentFrame());
    EXPECT_EQ(cursor->State(), State::NoGesture);
    // Not blocked: Resume leaves the state alone.
    engine.Feed(124, {{1, 0.5, 0.5}});
    cursor->Resume(engine.CurrentFrame());
    EXPECT_EQ(cursor->State(), State::TrackingOneFingerCursor);
}

TEST_F(CursorRecognizer, ResetClearsOnlyATrackingConfidence) {
    // Driven directly, without the engine's start.
    GestureInfo info;
    // ProcessFrame builds confidence but does not start the gesture, so the state stays at
    // tracking with 0.03, where a Feed of the same frames would have gone on to InProgress.
    cursor->ProcessFrame(engine.Push(100, {{1, 0.5, 0.5}}), info);
    cursor->ProcessFrame(engine.Push(108, {{1, 0.53, 0.5}}), info);
    EXPECT_EQ(cursor->State(), State::TrackingOneFingerCursor);
    EXPECT_NEAR(cursor->Confidence(), 0.03, 1e-12);
    cursor->Reset();
    EXPECT_DOUBLE_EQ(cursor->Confidence(), 0.0);
    EXPECT_DOUBLE_EQ(engine.GetProperty<double>(OneFingerCursorRecognizer::MOVE_CONFIDENCE), 0.0);
    EXPECT_TRUE(engine.Traced("OneFingerCursorRecognizer::Reset(). Resetting confidence to 0.0\n"));
    // In progress a reset changes nothing.
    cursor->ProcessFrame(engine.Push(116, {{1, 0.55, 0.5}}), info);
    // The move from 0.53 to 0.55 has rebuilt a confidence after the reset; with 0 this start would
    // be refused.
    ASSERT_TRUE(cursor->StartGesture(engine.CurrentFrame()));
    const double before = cursor->Confidence();
    cursor->Reset();
    EXPECT_DOUBLE_EQ(cursor->Confidence(), before);
}

TEST_F(CursorRecognizer, DisabledDoesNothing) {
    // With the property off, even tracking does not begin, although the move of 0.1 is far above
    // what starts a gesture elsewhere.
    engine.SetProperty<bool>(OneFingerCursorRecognizer::MOVE_GESTURE_ENABLE, false);
    engine.Feed(100, {{1, 0.5, 0.5}});
    engine.Feed(108, {{1, 0.6, 0.5}});
    EXPECT_EQ(Result(), nullptr);
    EXPECT_EQ(cursor->State(), State::NoGesture);
}

TEST_F(CursorRecognizer, NegativeMaximumDistanceNeverPauses) {
    // No distance can be as low as -1, so the unchanged position at 116 does not count as a pause;
    // in the flick test above, the same three frames end the gesture.
    engine.SetProperty<double>(OneFingerCursorRecognizer::MOVE_MAXIMUM_DISTANCE_OUT, -1.0);
    engine.Feed(100, {{1, 0.5, 0.5}});
    engine.Feed(108, {{1, 0.51, 0.5}});
    engine.Feed(116, {{1, 0.51, 0.5}});
    ASSERT_NE(Result(), nullptr);
    EXPECT_EQ(Result()->status, gestureOngoing);
}

} // namespace
} // namespace gesture
