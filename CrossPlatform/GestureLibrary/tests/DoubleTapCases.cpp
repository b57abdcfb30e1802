/*
 * Plays timed finger frames into the double tap recognizers and checks, after each frame, what was
 * reported and which state was reached. The scripted cases are lists of Step values that RunScript
 * feeds to a fresh engine, so no script inherits state from another. Tests that must act between
 * frames, such as blocking, resuming or switching a property, hold an engine of their own. Many
 * step times lie exactly on a limit or one millisecond past it, so a change to a recognizer's
 * limits means working these times out again.
 */
#include <gtest/gtest.h>

#include <optional>

#include "CrossPlatform/GestureLibrary/OneFingerDoubleTap.h"
#include "CrossPlatform/GestureLibrary/OneFingerDoubleTapTouchPad.h"
#include "CrossPlatform/GestureLibrary/ThreeFingerDoubleTap.h"
#include "CrossPlatform/GestureLibrary/TwoFingerDoubleTap.h"
#include "CrossPlatform/GestureLibrary/tests/RecognizerHarness.h"

namespace gesture {
namespace {

using testing::Finger;
using testing::FrameFlags;
using testing::HarnessEngine;
using State = NFingersDoubleTap::eRecognizerState;

// What one frame must report: the record of the double tap's gesture or of a callback request.
struct Expect {
    // Also selects the record to look at: GestureEngineEvent means the callback request, any other
    // value the recognizer's own record.
    eGestureId gesture;
    eGestureStatus status;
    eGestureFailure failure = failureNone;
    // Compared even when left at 0, so a record with an unexpected delay fails the step. In these
    // scripts 400 goes with a counted tap and 320 with entering RequiresLiftOff.
    uint32_t callbackDelay = 0;
    uint32_t hint = 0;
    double confidence = 0.0;
};

// One frame and what must hold after it. The time is absolute within the script, so a duration is
// the difference of two steps: 20 and 101 are 81 ms apart.
struct Step {
    uint64_t t;
    std::vector<Finger> fingers;
    // Empty is a check too: neither the gesture nor a callback request may then appear.
    std::optional<Expect> expect;
    // The state after the frame. The ProcessFrame trace lines name the state before it, so the two
    // differ in a step that changes state.
    State state;
    // No flags unless a step gives them; {true, false, false} is a pressed button and {false,
    // true, false} a lifted mouse.
    FrameFlags flags = {};
};

// Both fingers at the same height, 0.20 apart, with their midpoint at 0.5. The cases about
// distance move one finger away from these places with literal numbers, so changing the values
// here changes those distances as well.
const std::vector<Finger> kTwo = {{1, 0.40, 0.5}, {2, 0.60, 0.5}};
const std::vector<Finger> kNone = {};

// Builds a new engine with a single recognizer, feeds the steps in order and hands out the trace
// text at the end if it is wanted. The new engine matters for the expected traces: frame numbers
// start at 0, so the step with index 2 is logged as frame 2.
template <class Recognizer>
void RunScript(const std::vector<Step>& steps, std::string* trace = nullptr) {
    HarnessEngine engine;
    auto tap = engine.Add<Recognizer>();
    engine.Install();
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        // The checks below are the same source lines for every step, so a failure needs the index
        // and time to be found.
        SCOPED_TRACE(::testing::Message() << "step " << i << " t=" << s.t);
        engine.Feed(s.t, s.fingers, s.flags);
        const GestureInfo* own = engine.Reported(tap->GestureId());
        const GestureInfo* callback = engine.Reported(GestureEngineEvent);
        if (s.expect) {
            const GestureInfo* r = s.expect->gesture == GestureEngineEvent ? callback : own;
            // A missing record leaves RunScript here, before the pointer is read. The function
            // then returns early and the caller's trace string stays as it was.
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->status, s.expect->status);
            EXPECT_EQ(r->failure, s.expect->failure);
            EXPECT_EQ(r->callbackDelay, s.expect->callbackDelay);
            EXPECT_EQ(r->hint, s.expect->hint);
            EXPECT_DOUBLE_EQ(r->confidence, s.expect->confidence);
        } else {
            EXPECT_EQ(own, nullptr);
            EXPECT_EQ(callback, nullptr);
        }
        // Checked whether or not something was reported, because a silent return to NoGesture
        // shows up only here.
        EXPECT_EQ(tap->State(), s.state);
    }
    if (trace) *trace = engine.TraceText();
}

// Adding the recognizers is enough: no Install and no frame comes before the checks.
TEST(DoubleTap, RegistersTheTablesOfTheThreeClasses) {
    HarnessEngine engine;
    engine.Add<OneFingerDoubleTap>();
    engine.Add<TwoFingerDoubleTap>();
    engine.Add<ThreeFingerDoubleTap>();
    testing::ExpectRegistered(engine, OneFingerDoubleTap::kProperties, Gesture1FingerDoubleTap);
    testing::ExpectRegistered(engine, TwoFingerDoubleTap::kProperties, Gesture2FingerDoubleTap);
    testing::ExpectRegistered(engine, ThreeFingerDoubleTap::kProperties, Gesture3FingerDoubleTap);
    EXPECT_TRUE(engine.Traced("TwoFingerDoubleTap::TwoFingerDoubleTap()\n"));
    EXPECT_TRUE(engine.Traced("NFingersDoubleTap::NFingersDoubleTap() initial state = NoGesture\n"));
}

// The taps last from 0 to 100 and from 150 to 200 ms. The second lift reports the start and
// already puts the state back to NoGesture, so the stop at 208 comes from a recognizer that looks
// idle but still owes a report. The frame at 216 shows that the stop is sent once.
TEST(DoubleTap, SuccessfulTwoFingerDoubleTapIsACandidateThenAStop) {
    // The first tap alone is no gesture yet; it yields only a callback request, recognisable by
    // its hint of 2.
    const Expect afterFirst{GestureEngineEvent, gestureCancelled, failureNone, 400, 2, 0.0};
    // The confidence is 1.0 in the very frame that starts the gesture. The delay is 400 again, but
    // this record carries no hint.
    const Expect started{Gesture2FingerDoubleTap, gestureStarted, failureNone, 400, 0, 1.0};
    // The fields left out must be at their defaults, so the stop has to come with delay 0 and
    // confidence 0.
    const Expect stopped{Gesture2FingerDoubleTap, gestureStopped};
    std::string trace;
    RunScript<TwoFingerDoubleTap>(
        {
            {0, kTwo, std::nullopt, State::AllFingersDownFirstTap},
            {50, kTwo, std::nullopt, State::AllFingersDownFirstTap},
            {100, kNone, afterFirst, State::AllFingersUp},
            {150, {{1, 0.41, 0.5}, {2, 0.61, 0.5}}, std::nullopt, State::AllFingersDownSecondTap},
            {200, kNone, started, State::NoGesture},
            {208, kNone, stopped, State::NoGesture},
            {216, kNone, std::nullopt, State::NoGesture},
        },
        &trace);
    // The trace names the status gestureTracking, while the records in the results show
    // gestureStarted and then gestureStopped.
    EXPECT_NE(trace.find("   - reporting 2 fingers double tap as gestureTracking\n"), std::string::npos);
}

// The frames at 200 and 208 hold no fingers, so the position has to be remembered from the second
// tap. It is the mean of the two fingers: x = (0.42 + 0.62) / 2 = 0.52 and y = (0.30 + 0.50) / 2 =
// 0.40. The first tap's mean is 0.5 on both axes, so a mix-up of the taps would show.
TEST(DoubleTap, StopCarriesThePositionOfTheSecondTap) {
    HarnessEngine engine;
    auto tap = engine.Add<TwoFingerDoubleTap>();
    engine.Install();
    engine.Feed(0, kTwo);
    engine.Feed(100, kNone);
    // Finger 1 lands 0.20 away in y, yet this is accepted because the first tap had a single frame
    // with fingers and recorded no positions to compare with. Another frame before the lift would
    // bring the distance check into play.
    engine.Feed(150, {{1, 0.42, 0.30}, {2, 0.62, 0.50}});
    engine.Feed(200, kNone);
    const GestureInfo* started = engine.Reported(Gesture2FingerDoubleTap);
    ASSERT_NE(started, nullptr);
    EXPECT_NEAR(started->x, 0.52, 1e-12);
    EXPECT_NEAR(started->y, 0.40, 1e-12);
    engine.Feed(208, kNone);
    const GestureInfo* stopped = engine.Reported(Gesture2FingerDoubleTap);
    ASSERT_NE(stopped, nullptr);
    EXPECT_EQ(stopped->status, gestureStopped);
    EXPECT_NEAR(stopped->x, 0.52, 1e-12);
    EXPECT_NEAR(stopped->y, 0.40, 1e-12);
}

// Each failing case leaves the successful path at one point, in one of three ways: a gestureFailed
// record, a callback request on the way to RequiresLiftOff, or a silent change of state. Some
// cases stay on the accepted side as a counterpart: 200 ms beside 201 for the tap, 80 ms beside 81
// for putting fingers down, and 0.0399 beside 0.04 for the travel.
TEST(DoubleTap, FailurePaths) {
    // Goes together with RequiresLiftOff: the touch is given up without a gestureFailed record,
    // and a callback is requested with a delay of 320.
    const Expect swallow{GestureEngineEvent, gestureCancelled, failureNone, 320};
    // Marks a first tap that counted. A tap of 31 ms is too short, 50 and 200 ms count, and 201 ms
    // is too long. The pause is measured from the lift: after a lift at 50, landing at 81 is 31 ms
    // and too early, landing at 251 is 201 ms and too late, and both landings are taken as a new
    // first tap.
    const Expect afterFirst{GestureEngineEvent, gestureCancelled, failureNone, 400, 2};
    // The slow cases measure from the first change in the finger count to the one that completes
    // it: 20 to 101, 100 to 181 and 120 to 201 are 81 ms each, one more than allowed. The taps
    // lifted too slowly last 101 ms in all, well within 200, so the transition is the only
    // possible cause.
    const struct {
        const char* name;
        // Travel is noticed in a frame during the tap but judged at the lift, which is why those
        // cases have a middle step. The comparison between the taps needs positions from the first
        // one: with an extra frame at 20 ms, finger 2 landing at 0.70 instead of 0.60 fails, while
        // without that frame the same landing is accepted.
        std::vector<Step> steps;
        // The text includes the limits and measured times, so a changed limit must be changed here
        // too. Null skips the check.
        const char* trace = nullptr;  // a line the path must write
    } cases[] = {
        {"one finger lifted and put back during the first tap: invalid count",
         {{0, kTwo, std::nullopt, State::AllFingersDownFirstTap},
          {20, {{1, 0.4, 0.5}}, std::nullopt, State::AllFingersDownFirstTap},
          {40, kTwo, swallow, State::RequiresLiftOff}},
         "   -- AllFingersDownFirstTap: invalid transition (frame 2) during 2 finger double tap. New state = "
         "RequiresLiftOff\n"},
        {"one finger put down and lifted again between the taps: invalid count",
         {{0, kTwo, std::nullopt, State::AllFingersDownFirstTap},
          {50, kNone, afterFirst, State::AllFingersUp},
          {100, {{1, 0.4, 0.5}}, std::nullopt, State::AllFingersUp},
          {110, kNone, swallow, State::RequiresLiftOff}},
         "   -- AllFingersUp: invalid transition (frame 3) during 2 finger double tap. New state = RequiresLiftOff\n"},
        {"one finger lifted and put back during the second tap: invalid count",
         {{0, kTwo, std::nullopt, State::AllFingersDownFirstTap},
          {50, kNone, afterFirst, State::AllFingersUp},
          {100, kTwo, std::nullopt, State::AllFingersDownSecondTap},
          {110, {{1, 0.4, 0.5}}, std::nullopt, State::AllFingersDownSecondTap},
          {120, kTwo, swallow, State::RequiresLiftOff}},
         "   -- AllFingersDownSecondTap: invalid transition (frame 4) during 2 finger double tap. New state = "
         "RequiresLiftOff\n"},
        {"first tap lifted one finger after the other, too slowly: failed, nothing left to swallow",
         {{0, kTwo, std::nullopt, State::AllFingersDownFirstTap},
          {20, {{1, 0.4, 0.5}}, std::nullopt, State::AllFingersDownFirstTap},
          {101, kNone, Expect{Gesture2FingerDoubleTap, gestureFailed, transitionTooSlow}, State::NoGesture}},
         "TwoFingerDoubleTap::ProcessFrame(AllFingersDownFirstTap, 0 fingers): took too long (81 ms) to lift fingers "
         "(maximum: 80 ms).\n    new state = NoGesture.\n"},
        {"second tap put down one finger after the other, too slowly",
         {{0, kTwo, std::nullopt, State::AllFingersDownFirstTap},
          {50, kNone, afterFirst, State::AllFingersUp},
          {100, {{1, 0.4, 0.5}}, std::nullopt, State::AllFingersUp},
          {181, kTwo, Expect{Gesture2FingerDoubleTap, gestureFailed, transitionTooSlow, 320}, State::RequiresLiftOff}},
         "TwoFingerDoubleTap::ProcessFrame(AllFingersUp, 2 fingers): took too long to put fingers down (maximum: 80 "
         "ms). New state = RequiresLiftOff\n"},
        {"second tap lifted one finger after the other, too slowly",
         {{0, kTwo, std::nullopt, State::AllFingersDownFirstTap},
          {50, kNone, afterFirst, State::AllFingersUp},
          {100, kTwo, std::nullopt, State::AllFingersDownSecondTap},
          {120, {{1, 0.4, 0.5}}, std::nullopt, State::AllFingersDownSecondTap},
          {201, kNone, Expect{Gesture2FingerDoubleTap, gestureFailed, transitionTooSlow, 320}, State::RequiresLiftOff}},
         "TwoFingerDoubleTap::ProcessFrame(AllFingersDownSecondTap, 0 fingers): took too long to lift fingers "
         "(maximum: 80 ms). New state = RequiresLiftOff\n"},
        {"first tap lifted exactly at the maximum down time counts",
         {{0, kTwo, std::nullopt, State::AllFingersDownFirstTap},
          {200, kNone, afterFirst, State::AllFingersUp}}},
        {"first tap lifted at 201 ms: silently back to NoGesture",
         {{0, kTwo, std::nullopt, State::AllFingersDownFirstTap},
          {201, kNone, std::nullopt, State::NoGesture}}},
        {"first tap too short",
         {{0, kTwo, std::nullopt, State::AllFingersDownFirstTap},
          {31, kNone, std::nullopt, State::NoGesture}}},
        {"fingers still down after the maximum down time",
         {{0, kTwo, std::nullopt, State::AllFingersDownFirstTap},
          {201, kTwo, swallow, State::RequiresLiftOff}}},
        {"first tap travelled 0.04",
         {{0, {{1, 0.50, 0.5}, {2, 0.70, 0.5}}, std::nullopt, State::AllFingersDownFirstTap},
          {40, {{1, 0.54, 0.5}, {2, 0.70, 0.5}}, std::nullopt, State::AllFingersDownFirstTap},
          {80, kNone, Expect{Gesture2FingerDoubleTap, gestureFailed, distanceTooHigh}, State::NoGesture}}},
        {"first tap travelled 0.0399",
         {{0, {{1, 0.50, 0.5}, {2, 0.70, 0.5}}, std::nullopt, State::AllFingersDownFirstTap},
          {40, {{1, 0.5399, 0.5}, {2, 0.70, 0.5}}, std::nullopt, State::AllFingersDownFirstTap},
          {80, kNone, afterFirst, State::AllFingersUp}}},
        {"fingers up too long",
         {{0, kTwo, std::nullopt, State::AllFingersDownFirstTap},
          {50, kNone, afterFirst, State::AllFingersUp},
          {251, kNone, std::nullopt, State::NoGesture}}},
        {"fingers landing 201 ms after the lift restart as a first tap",
         {{0, kTwo, std::nullopt, State::AllFingersDownFirstTap},
          {50, kNone, afterFirst, State::AllFingersUp},
          {251, kTwo, std::nullopt, State::AllFingersDownFirstTap}}},
        {"second tap too early",
         {{0, kTwo, std::nullopt, State::AllFingersDownFirstTap},
          {50, kNone, afterFirst, State::AllFingersUp},
          {81, kTwo, std::nullopt, State::AllFingersDownFirstTap}}},
        {"second tap far from the first",
         {{0, kTwo, std::nullopt, State::AllFingersDownFirstTap},
          {20, kTwo, std::nullopt, State::AllFingersDownFirstTap},
          {50, kNone, afterFirst, State::AllFingersUp},
          {100, {{1, 0.40, 0.5}, {2, 0.70, 0.5}},
           Expect{Gesture2FingerDoubleTap, gestureFailed, distanceTooHigh, 320}, State::RequiresLiftOff}}},
        {"second tap far, but the first tap recorded no positions",
         {{0, kTwo, std::nullopt, State::AllFingersDownFirstTap},
          {50, kNone, afterFirst, State::AllFingersUp},
          {100, {{1, 0.40, 0.5}, {2, 0.70, 0.5}}, std::nullopt, State::AllFingersDownSecondTap}}},
        {"second tap travelled too far: back to NoGesture without a report",
         {{0, kTwo, std::nullopt, State::AllFingersDownFirstTap},
          {50, kNone, afterFirst, State::AllFingersUp},
          {100, kTwo, std::nullopt, State::AllFingersDownSecondTap},
          {120, {{1, 0.45, 0.5}, {2, 0.60, 0.5}}, std::nullopt, State::AllFingersDownSecondTap},
          {140, kNone, std::nullopt, State::NoGesture}}},
        {"second tap held too long",
         {{0, kTwo, std::nullopt, State::AllFingersDownFirstTap},
          {50, kNone, afterFirst, State::AllFingersUp},
          {100, kTwo, std::nullopt, State::AllFingersDownSecondTap},
          {301, kTwo, swallow, State::RequiresLiftOff}}},
        {"a third finger in the second tap",
         {{0, kTwo, std::nullopt, State::AllFingersDownFirstTap},
          {50, kNone, afterFirst, State::AllFingersUp},
          {100, kTwo, std::nullopt, State::AllFingersDownSecondTap},
          {110, {{1, 0.4, 0.5}, {2, 0.6, 0.5}, {3, 0.8, 0.5}}, swallow, State::RequiresLiftOff}}},
        {"fingers put down too slowly",
         {{0, {{1, 0.4, 0.5}}, std::nullopt, State::NoGesture},
          {81, kTwo, Expect{Gesture2FingerDoubleTap, gestureFailed, transitionTooSlow, 320}, State::RequiresLiftOff}},
         "TwoFingerDoubleTap::ProcessFrame(NoGesture, 2 fingers): took too long to put fingers down (maximum: 80 ms). "
         "New state = RequiresLiftOff\n"},
        {"fingers put down within the slope limit",
         {{0, {{1, 0.4, 0.5}}, std::nullopt, State::NoGesture},
          {80, kTwo, std::nullopt, State::AllFingersDownFirstTap}}},
        {"button pressed during the first tap",
         {{0, kTwo, std::nullopt, State::AllFingersDownFirstTap},
          {20, kTwo, swallow, State::RequiresLiftOff, {true, false, false}}}},
        {"button pressed while the fingers are up is no bad condition",
         {{0, kTwo, std::nullopt, State::AllFingersDownFirstTap},
          {50, kNone, afterFirst, State::AllFingersUp},
          {60, kNone, std::nullopt, State::AllFingersUp, {true, false, false}}}},
        {"mouse lifted while the fingers are up",
         {{0, kTwo, std::nullopt, State::AllFingersDownFirstTap},
          {50, kNone, afterFirst, State::AllFingersUp},
          {60, kNone, swallow, State::RequiresLiftOff, {false, true, false}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string trace;
        RunScript<TwoFingerDoubleTap>(c.steps, &trace);
        // If RunScript gave up at a missing record, the trace is still empty and this reports a
        // second failure for the same cause.
        if (c.trace != nullptr) {
            EXPECT_NE(trace.find(c.trace), std::string::npos) << trace;
        }
    }
}

// The swallow time of 320 ms runs from the entry into RequiresLiftOff at 201 and so ends at 521.
// At 301, 100 ms have passed and 220 are requested; at 515 only 6 are left and the request is
// raised to 12; at 521 the wait is over and nothing is requested.
TEST(DoubleTap, RequiresLiftOffSwallowsThenWaitsForLiftOff) {
    const Expect swallow{GestureEngineEvent, gestureCancelled, failureNone, 320};
    RunScript<TwoFingerDoubleTap>({
        {0, kTwo, std::nullopt, State::AllFingersDownFirstTap},
        {201, kTwo, swallow, State::RequiresLiftOff},
        // No points: the remaining swallow time is asked for.
        {301, kNone, Expect{GestureEngineEvent, gestureCancelled, failureNone, 220}, State::RequiresLiftOff},
        // Never shorter than one and a half sampling periods (8 ms).
        {515, kNone, Expect{GestureEngineEvent, gestureCancelled, failureNone, 12}, State::RequiresLiftOff},
        {521, kNone, std::nullopt, State::NoGesture},
    });
    // Both conditions must be met to leave the state. At 600 the time is up, 399 ms after entry,
    // but the fingers hold the state; the lift at 610 then ends it at once.
    RunScript<TwoFingerDoubleTap>({
        {0, kTwo, std::nullopt, State::AllFingersDownFirstTap},
        {201, kTwo, swallow, State::RequiresLiftOff},
        // Fingers still down after the swallow time: wait for them.
        {600, kTwo, std::nullopt, State::RequiresLiftOff},
        {610, kNone, std::nullopt, State::NoGesture},
    });
}

// Blocking does not freeze RequiresLiftOff: the frame at 600 has no fingers and comes 399 ms after
// entry, so the wait ends even while blocked. From NoGesture, however, the landing at 610 starts
// nothing, where an unblocked recognizer would enter AllFingersDownFirstTap.
TEST(DoubleTap, BlockedRunsOnlyItsLiftOffWait) {
    HarnessEngine engine;
    auto tap = engine.Add<TwoFingerDoubleTap>();
    engine.Install();
    engine.Feed(0, kTwo);
    engine.Feed(201, kTwo);
    ASSERT_EQ(tap->State(), State::RequiresLiftOff);
    tap->Block();
    engine.Feed(600, kNone);
    EXPECT_EQ(tap->State(), State::NoGesture);
    engine.Feed(610, kTwo);
    EXPECT_EQ(tap->State(), State::NoGesture);
    EXPECT_TRUE(engine.Traced("TwoFingerDoubleTap::ProcessFrame(): we are blocked.\n"));
    // Resume with fingers down waits for their lift; without fingers returns to NoGesture.
    tap->Resume(engine.CurrentFrame());
    EXPECT_EQ(tap->State(), State::RequiresLiftOff);
    // Blocked once more to try the other branch of Resume, which decides by the frame it is given:
    // the one at 620 is empty.
    tap->Block();
    engine.Feed(620, kNone);
    tap->Resume(engine.CurrentFrame());
    EXPECT_EQ(tap->State(), State::NoGesture);
}

// The second tap of the one-finger script uses finger id 2 after id 1, so the taps are not matched
// by id.
TEST(DoubleTap, OneAndThreeFingerVariantsCountTheirFingers) {
    // Serves the three-finger script too, since delay and hint do not depend on the number of
    // fingers.
    const Expect afterFirst1{GestureEngineEvent, gestureCancelled, failureNone, 400, 2};
    RunScript<OneFingerDoubleTap>({
        {0, {{1, 0.5, 0.5}}, std::nullopt, State::AllFingersDownFirstTap},
        {60, kNone, afterFirst1, State::AllFingersUp},
        {120, {{2, 0.5, 0.5}}, std::nullopt, State::AllFingersDownSecondTap},
        {180, kNone, Expect{Gesture1FingerDoubleTap, gestureStarted, failureNone, 400, 0, 1.0}, State::NoGesture},
    });
    // Two fingers are not a tap for the three-finger class, so the state stays NoGesture, but the
    // time allowed for the third finger is already running.
    const std::vector<Finger> three = {{1, 0.3, 0.5}, {2, 0.5, 0.5}, {3, 0.7, 0.5}};
    RunScript<ThreeFingerDoubleTap>({
        {0, {{1, 0.3, 0.5}, {2, 0.5, 0.5}}, std::nullopt, State::NoGesture},
        // 41 ms to reach three fingers is beyond the three-finger slope limit of 40.
        {41, three, Expect{Gesture3FingerDoubleTap, gestureFailed, transitionTooSlow, 320}, State::RequiresLiftOff},
    });
    RunScript<ThreeFingerDoubleTap>({
        {0, three, std::nullopt, State::AllFingersDownFirstTap},
        {60, kNone, afterFirst1, State::AllFingersUp},
    });
}

// Fingers still down at 500 ms are past the 200 ms maximum and would bring a swallow request if
// the gesture were enabled. Switched off by its property, the recognizer does not even change
// state, so it keeps the one from the frame at 0.
TEST(DoubleTap, DisabledKeepsItsStateAndReportsNothing) {
    HarnessEngine engine;
    auto tap = engine.Add<TwoFingerDoubleTap>();
    engine.Install();
    engine.Feed(0, kTwo);
    engine.SetProperty<bool>(TwoFingerDoubleTap::TWO_FINGER_DOUBLETAP_GESTURE_ENABLE, false);
    engine.Feed(500, kTwo);
    EXPECT_EQ(engine.results.gestureCount, 0u);
    EXPECT_EQ(tap->State(), State::AllFingersDownFirstTap);
}

// The same two frames leave the touch pad class in NoGesture and give OneFingerDoubleTap a first
// tap. The last script is the counterpart: after an empty frame the total grows from 0 to 1, and
// the touch pad class accepts the finger.
TEST(DoubleTap, TouchPadVariantNeedsAFingerReallyAdded) {
    // A resting finger kept aside by the rejectors becomes accepted: the total count does not grow.
    RunScript<OneFingerDoubleTapTouchPad>({
        {0, {{1, 0.5, 0.5, false, true}}, std::nullopt, State::NoGesture},
        {10, {{1, 0.5, 0.5}}, std::nullopt, State::NoGesture},
    });
    RunScript<OneFingerDoubleTap>({
        {0, {{1, 0.5, 0.5, false, true}}, std::nullopt, State::NoGesture},
        {10, {{1, 0.5, 0.5}}, std::nullopt, State::AllFingersDownFirstTap},
    });
    RunScript<OneFingerDoubleTapTouchPad>({
        {0, kNone, std::nullopt, State::NoGesture},
        {10, {{1, 0.5, 0.5}}, std::nullopt, State::AllFingersDownFirstTap},
    });
}

} // namespace
} // namespace gesture
