/*
 * Plays scripted touch frames to the last-finger tap recognizers and checks state, report and
 * trace text after them. Table-driven tests hand rows of Step to RunScript, which feeds them in
 * order to a fresh HarnessEngine holding one recognizer. Tests that must switch inertia, block or
 * read a property between frames feed the engine by hand instead. The recognizer carries its state
 * from frame to frame and judges taps by time differences, so the rows of a script depend on the
 * ones before them and cannot be reordered or retimed singly.
 */
#include <gtest/gtest.h>

#include <optional>

#include "CrossPlatform/GestureLibrary/OneFingerTap.h"
#include "CrossPlatform/GestureLibrary/ThreeFingerGestureFourthFingerTap.h"
#include "CrossPlatform/GestureLibrary/TwoFingerGestureThirdFingerTap.h"
#include "CrossPlatform/GestureLibrary/tests/RecognizerHarness.h"

namespace gesture {
namespace {

using testing::Finger;
using testing::FrameFlags;
using testing::HarnessEngine;
using State = LastFingerTap::eRecognizerState;

// The defaults are compared as well: a row that names just gesture and status, as the
// gestureStopped rows do, also requires confidence, callbackDelay and hint to be zero.
struct Expect {
    eGestureId gesture;
    eGestureStatus status;
    double confidence = 0.0;
    uint32_t callbackDelay = 0;
    uint32_t hint = 0;
};

// One frame and what must hold right after it. An empty expect is itself a check: RunScript then
// demands that neither the recognizer's own gesture nor a GestureEngineEvent was reported.
struct Step {
    uint64_t t;
    std::vector<Finger> fingers;
    std::optional<Expect> expect;
    State state;
    // Applies to this one frame. A button held over several frames has to be given on each of
    // their rows, and the first row without it is the release.
    FrameFlags flags = {};
};

// Fingers 1 and 2 have the same ids and places in kTwo and kThree, so switching between the two
// changes nothing but finger 3: a landing one way, a lift the other.
const std::vector<Finger> kTwo = {{1, 0.3, 0.5}, {2, 0.5, 0.5}};
const std::vector<Finger> kThree = {{1, 0.3, 0.5}, {2, 0.5, 0.5}, {3, 0.7, 0.4}};
const std::vector<Finger> kNone = {};

// Runs the steps against a new engine and returns the collected trace, so callers can also check
// the reason for a transition. The optional setup runs after Install and before the first frame,
// so a property it sets holds for the whole script.
template <class Recognizer>
std::string RunScript(const std::vector<Step>& steps, void (*setup)(HarnessEngine&) = nullptr) {
    HarnessEngine engine;
    auto tap = engine.Add<Recognizer>();
    engine.Install();
    if (setup) setup(engine);
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        // The rows share the same EXPECT lines below, so a failure could not be tied to its frame
        // without the step index and time.
        SCOPED_TRACE(::testing::Message() << "step " << i << " t=" << s.t);
        engine.Feed(s.t, s.fingers, s.flags);
        const GestureInfo* own = engine.Reported(tap->GestureId());
        const GestureInfo* callback = engine.Reported(GestureEngineEvent);
        if (s.expect) {
            // A row that expects the engine event leaves the recognizer's own gesture unchecked,
            // and the other way round; just the rows without expect look at both.
            const GestureInfo* r = s.expect->gesture == GestureEngineEvent ? callback : own;
            // ASSERT_NE needs a function returning void, and this one returns the trace. The
            // failure is recorded here and the test goes on, so the following if must keep a null
            // r from being dereferenced.
            EXPECT_NE(r, nullptr);
            if (r) {
                EXPECT_EQ(r->status, s.expect->status);
                EXPECT_DOUBLE_EQ(r->confidence, s.expect->confidence);
                EXPECT_EQ(r->callbackDelay, s.expect->callbackDelay);
                EXPECT_EQ(r->hint, s.expect->hint);
            }
        } else {
            EXPECT_EQ(own, nullptr);
            EXPECT_EQ(callback, nullptr);
        }
        EXPECT_EQ(tap->State(), s.state);
    }
    return engine.TraceText();
}

// Install is not called here: the property tables, the first state and its trace line are checked
// as they stand after Add alone.
TEST(LastFingerTap, RegistersTheTablesOfTheThreeClasses) {
    HarnessEngine engine;
    auto one = engine.Add<OneFingerTap>();
    engine.Add<TwoFingerGestureThirdFingerTap>();
    engine.Add<ThreeFingerGestureFourthFingerTap>();
    testing::ExpectRegistered(engine, OneFingerTap::kProperties, GestureTapClick);
    testing::ExpectRegistered(engine, TwoFingerGestureThirdFingerTap::kProperties, Gesture2Fingers3rdFingerTap);
    testing::ExpectRegistered(engine, ThreeFingerGestureFourthFingerTap::kProperties, Gesture3Fingers4thFingerTap);
    EXPECT_EQ(one->State(), State::TrackingLastFingerTap);
    EXPECT_TRUE(engine.Traced("OneFingerTap::OneFingerTap() new state = TrackingLastFingerTap\n"));
}

// Finger 3 is down from 200 to 250, so the tap lasts 50 ms. The start holds for one frame: at 258
// the stop is reported although the fingers have not changed, and at 266 nothing is reported any
// more. The state is back in TrackingLastFingerTap from the start frame on.
TEST(LastFingerTap, ThirdFingerTapStartsAtOnceAndStopsAtTheNextFrame) {
    const std::string trace = RunScript<TwoFingerGestureThirdFingerTap>({
        {0, kTwo, std::nullopt, State::TrackingLastFingerTap},
        {200, kThree, std::nullopt, State::LastFingerDown},
        {230, kThree, std::nullopt, State::LastFingerDown},
        // Lifted after 50 ms: non-exclusive candidate, started by the engine in the same frame.
        {250, kTwo, Expect{Gesture2Fingers3rdFingerTap, gestureStarted, -0.01, 250}, State::TrackingLastFingerTap},
        {258, kTwo, Expect{Gesture2Fingers3rdFingerTap, gestureStopped}, State::TrackingLastFingerTap},
        {266, kTwo, std::nullopt, State::TrackingLastFingerTap},
    });
    // The row at 250 sees the state after the transition. This trace line shows that StartGesture
    // was called while the state was still LastFingerDown.
    EXPECT_NE(trace.find("TwoFingerGestureThirdFingerTap::StartGesture(LastFingerDown), setting m_bTapReported = true\n"),
              std::string::npos);
}

// Finger 3 is missing from the frames at 250 and 258, so its place (0.7, 0.4) in the stop report
// has to be remembered from the time it was down.
TEST(LastFingerTap, StopCarriesTheTapPosition) {
    HarnessEngine engine;
    auto tap = engine.Add<TwoFingerGestureThirdFingerTap>();
    engine.Install();
    engine.Feed(0, kTwo);
    engine.Feed(200, kThree);
    engine.Feed(250, kTwo);
    engine.Feed(258, kTwo);
    const GestureInfo* stop = engine.Reported(Gesture2Fingers3rdFingerTap);
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->status, gestureStopped);
    EXPECT_DOUBLE_EQ(stop->x, 0.7);
    EXPECT_DOUBLE_EQ(stop->y, 0.4);
    EXPECT_DOUBLE_EQ(stop->startThreshold, 0.0);
}

// Variations on the accepted tap, which lands at 200 and lifts at 250. A tap refused at the lift,
// for its duration, thickness or travel, returns to TrackingLastFingerTap, since the two resting
// fingers can take another one. Landing too early or a wrong number of fingers ends in NoGesture.
TEST(LastFingerTap, RefusedTaps) {
    // Finger 3 is where kThree has it and stays down for 50 ms, so neither distance nor time can
    // be the reason for the refusal. The finger is let into LastFingerDown first and refused at
    // the lift.
    const std::vector<Finger> thick = {{1, 0.3, 0.5}, {2, 0.5, 0.5}, {3, 0.7, 0.4, false, false, 7.5, 5}};
    // Finger 3 is 0.05 to the right of its landing place; the 50 ms it stays down would be fine.
    const std::vector<Finger> moved = {{1, 0.3, 0.5}, {2, 0.5, 0.5}, {3, 0.75, 0.4}};
    const struct {
        const char* name;
        std::vector<Step> steps;
        const char* line;
    } cases[] = {
        {"down 21 ms: too fast",
         {{0, kTwo, std::nullopt, State::TrackingLastFingerTap},
          {200, kThree, std::nullopt, State::LastFingerDown},
          {221, kTwo, std::nullopt, State::TrackingLastFingerTap}},
         "TwoFingerGestureThirdFingerTap::ProcessFrame(LastFingerDown, 3 => 2 fingers): tap too fast (21 ms), new "
         "state = TrackingLastFingerTap\n"},
        {"down 251 ms: too slow",
         {{0, kTwo, std::nullopt, State::TrackingLastFingerTap},
          {200, kThree, std::nullopt, State::LastFingerDown},
          {451, kTwo, std::nullopt, State::TrackingLastFingerTap}},
         "tap too slow (251 ms)"},
        {"third finger less than 200 ms after the two",
         {{0, kTwo, std::nullopt, State::TrackingLastFingerTap},
          {199, kThree, std::nullopt, State::NoGesture}},
         "TwoFingerGestureThirdFingerTap::ProcessFrame(TrackingLastFingerTap): last finger too soon (199 < 200), new "
         "state = NoGesture\n"},
        {"too thick",
         {{0, kTwo, std::nullopt, State::TrackingLastFingerTap},
          {200, thick, std::nullopt, State::LastFingerDown},
          {250, kTwo, std::nullopt, State::TrackingLastFingerTap}},
         "tapping finger too thick"},
        {"travelled 0.05",
         {{0, kTwo, std::nullopt, State::TrackingLastFingerTap},
          {200, kThree, std::nullopt, State::LastFingerDown},
          {220, moved, std::nullopt, State::LastFingerDown},
          {250, kTwo, std::nullopt, State::TrackingLastFingerTap}},
         "distance too high"},
        {"a fourth finger",
         {{0, kTwo, std::nullopt, State::TrackingLastFingerTap},
          {200, kThree, std::nullopt, State::LastFingerDown},
          {220, {{1, 0.3, 0.5}, {2, 0.5, 0.5}, {3, 0.7, 0.4}, {4, 0.9, 0.4}}, std::nullopt, State::NoGesture}},
         "TwoFingerGestureThirdFingerTap::ProcessFrame(LastFingerDown, > 3 fingers): new state = NoGesture\n"},
        {"losing the resting fingers",
         {{0, kTwo, std::nullopt, State::TrackingLastFingerTap},
          {200, kThree, std::nullopt, State::LastFingerDown},
          {220, {{3, 0.7, 0.4}}, std::nullopt, State::NoGesture}},
         "TwoFingerGestureThirdFingerTap::ProcessFrame(LastFingerDown, < 2 fingers): new state = NoGesture\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string trace = RunScript<TwoFingerGestureThirdFingerTap>(c.steps);
        // State and missing report would not tell the refusals apart, as four of the cases end in
        // the same state as an accepted tap. The trace gives the reason; some cases search for
        // just a part of the line.
        EXPECT_NE(trace.find(c.line), std::string::npos);
    }
}

// What counts is inertia at the moment of landing. It is off again before the lift, yet the 50 ms
// tap is not reported, and the state stays in LastFingerDown although two fingers are left. The
// frame at 260 with one finger ends it.
TEST(LastFingerTap, InertiaScrollingWhenTheFingerLandedIgnoresTheTap) {
    HarnessEngine engine;
    auto tap = engine.Add<TwoFingerGestureThirdFingerTap>();
    engine.Install();
    engine.Feed(0, kTwo);
    // Set after the frame at 0 and cleared before the one at 250, so the landing frame is the one
    // processed while it is on.
    engine.SetInertiaScrollingInProgress(true);
    engine.Feed(200, kThree);
    engine.SetInertiaScrollingInProgress(false);
    engine.Feed(250, kTwo);
    EXPECT_EQ(engine.Reported(Gesture2Fingers3rdFingerTap), nullptr);
    EXPECT_EQ(tap->State(), State::LastFingerDown);
    engine.Feed(260, {{1, 0.3, 0.5}});
    EXPECT_EQ(tap->State(), State::NoGesture);
}

// Each engine serves one device: another device scrolling on by inertia leaves this one's
// taps alone.
TEST(LastFingerTap, AnotherEnginesInertiaScrollingLeavesTheTapAlone) {
    HarnessEngine scrolling;
    // Stays on for the whole test. If the flag were shared between engines, the landing at 200
    // would be ignored as in the test above and nothing would be reported at 250.
    scrolling.SetInertiaScrollingInProgress(true);
    HarnessEngine engine;
    engine.Add<TwoFingerGestureThirdFingerTap>();
    engine.Install();
    engine.Feed(0, kTwo);
    engine.Feed(200, kThree);
    engine.Feed(250, kTwo);
    EXPECT_NE(engine.Reported(Gesture2Fingers3rdFingerTap), nullptr);
}

// While the finger is down the confidence equals its travel here: from 0.5 to 0.501 gives 0.001,
// below the threshold of 0.5. The lift adds 0.5, and 0.501 starts the tap. The differences are not
// exact in binary, hence EXPECT_NEAR.
TEST(LastFingerTap, OneFingerTapReportsItsConfidenceAgainstThreshold) {
    HarnessEngine engine;
    auto tap = engine.Add<OneFingerTap>();
    engine.Install();
    engine.Feed(0, kNone);
    engine.Feed(100, {{1, 0.5, 0.5}});
    ASSERT_EQ(tap->State(), State::LastFingerDown);
    // The landing frame only enters LastFingerDown.
    EXPECT_EQ(engine.Reported(GestureTapClick), nullptr);
    engine.Feed(120, {{1, 0.501, 0.5}});
    // Tracking while down: the running confidence and threshold 0.5.
    const GestureInfo* tracking = engine.Reported(GestureTapClick);
    ASSERT_NE(tracking, nullptr);
    EXPECT_EQ(tracking->status, gestureInactive);
    EXPECT_TRUE(tracking->tracking);
    EXPECT_DOUBLE_EQ(tracking->startThreshold, 0.5);
    EXPECT_NEAR(tracking->confidence, 0.001, 1e-12);
    engine.Feed(150, kNone);
    const GestureInfo* started = engine.Reported(GestureTapClick);
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(started->status, gestureStarted);
    EXPECT_NEAR(started->confidence, 0.501, 1e-12);
    EXPECT_EQ(started->callbackDelay, 250u);
    // The last place of the finger, not the landing place at 0.5; the lifting frame itself has no
    // finger.
    EXPECT_DOUBLE_EQ(started->x, 0.501);
    EXPECT_EQ(tap->State(), State::TrackingLastFingerTap);
    engine.Feed(158, kNone);
    ASSERT_NE(engine.Reported(GestureTapClick), nullptr);
    EXPECT_EQ(engine.Reported(GestureTapClick)->status, gestureStopped);
}

// A plain function, because RunScript takes its setup as a function pointer. With a wait set, the
// lift leads to LastFingerUp instead of starting the tap at once.
void WaitBeforeReporting(HarnessEngine& engine) {
    engine.SetProperty<int>(OneFingerTap::ONEFINGERTAP_TIME_BEFORE_REPORTING, 150);
}

// The wait of 150 ms runs from the lift at 150 and ends at 300. The frame at 200 asks for the
// rest, 150 - 50 = 100, without the hint of the first report. At 300 the tap starts with 0.5, all
// of it from the lift, as the finger did not move.
TEST(LastFingerTap, WaitBeforeReportingNeedsTheFingerToStayLifted) {
    RunScript<OneFingerTap>(
        {
            {0, kNone, std::nullopt, State::TrackingLastFingerTap},
            {100, {{1, 0.5, 0.5}}, std::nullopt, State::LastFingerDown},
            // The tap waits: tracking below its threshold, a callback after 150 ms, hint 1.
            {150, kNone, Expect{GestureTapClick, gestureInactive, 0.0, 150, 1}, State::LastFingerUp},
            {200, kNone, Expect{GestureTapClick, gestureInactive, 0.0, 100}, State::LastFingerUp},
            {300, kNone, Expect{GestureTapClick, gestureStarted, 0.5, 250}, State::TrackingLastFingerTap},
            {308, kNone, Expect{GestureTapClick, gestureStopped}, State::TrackingLastFingerTap},
        },
        WaitBeforeReporting);
    // Here the finger returns at 250, 50 ms before the wait is over. The tap is lost for good: the
    // lift at 270 leads back to tracking without a report.
    RunScript<OneFingerTap>(
        {
            {0, kNone, std::nullopt, State::TrackingLastFingerTap},
            {100, {{1, 0.5, 0.5}}, std::nullopt, State::LastFingerDown},
            {150, kNone, Expect{GestureTapClick, gestureInactive, 0.0, 150, 1}, State::LastFingerUp},
            // Back down within the wait: no tap; the swallow time counts as elapsed.
            {250, {{1, 0.5, 0.5}}, std::nullopt, State::RequiresLiftOff},
            {260, {{1, 0.5, 0.5}}, std::nullopt, State::RequiresLiftOff},
            {270, kNone, std::nullopt, State::TrackingLastFingerTap},
        },
        WaitBeforeReporting);
}

// While the swallow time runs, the recognizer asks for a callback through GestureEngineEvent. The
// release at 40 sets the end to 240. At 239 just 1 ms is left, but the delay asked for is 12. At
// 240 the time is over and no finger is down, so tracking resumes.
TEST(LastFingerTap, ButtonSendsItIntoRequiresLiftOff) {
    const FrameFlags click{true, false, false};
    // The release frame at 40 restarts the 200 ms, so at 60 there are 200 - 20 = 180 left.
    const Expect wait180{GestureEngineEvent, gestureCancelled, 0.0, 180};
    RunScript<OneFingerTap>({
        {0, {{1, 0.5, 0.5}}, Expect{GestureEngineEvent, gestureCancelled, 0.0, 200}, State::RequiresLiftOff, click},
        // Pressing again restarts the timer; the release frame does too.
        {20, {{1, 0.5, 0.5}}, Expect{GestureEngineEvent, gestureCancelled, 0.0, 200}, State::RequiresLiftOff, click},
        {40, {{1, 0.5, 0.5}}, Expect{GestureEngineEvent, gestureCancelled, 0.0, 200}, State::RequiresLiftOff},
        {60, kNone, wait180, State::RequiresLiftOff},
        {239, kNone, Expect{GestureEngineEvent, gestureCancelled, 0.0, 12}, State::RequiresLiftOff},
        {240, kNone, std::nullopt, State::TrackingLastFingerTap},
    });
    // With resting fingers the elapsed time is not enough. At 500 the 200 ms since the release are
    // over and no callback is asked for, but the state holds until the fingers lift at 510. It
    // then becomes NoGesture, because this recognizer tracks from two resting fingers, not from
    // none.
    RunScript<TwoFingerGestureThirdFingerTap>({
        {0, kTwo, std::nullopt, State::TrackingLastFingerTap},
        {10, kTwo, Expect{GestureEngineEvent, gestureCancelled, 0.0, 200}, State::RequiresLiftOff, click},
        // The release frame restarts the wait.
        {300, kTwo, Expect{GestureEngineEvent, gestureCancelled, 0.0, 200}, State::RequiresLiftOff},
        {500, kTwo, std::nullopt, State::RequiresLiftOff},
        {510, kNone, std::nullopt, State::NoGesture},
    });
}

TEST(LastFingerTap, ConfidencePropertyFollowsTheRunningConfidence) {
    HarnessEngine engine;
    auto tap = engine.Add<TwoFingerGestureThirdFingerTap>();
    engine.Install();
    engine.Feed(0, kTwo);
    engine.Feed(200, kThree);
    engine.Feed(220, {{1, 0.3, 0.5}, {2, 0.5, 0.5}, {3, 0.71, 0.4}});
    EXPECT_GT(engine.GetProperty<double>(TwoFingerGestureThirdFingerTap::THIRDFINGERTAP_CONFIDENCE), 0.0);
    EXPECT_DOUBLE_EQ(engine.GetProperty<double>(TwoFingerGestureThirdFingerTap::THIRDFINGERTAP_CONFIDENCE),
                     tap->Confidence());
    engine.Feed(230, kTwo);  // tap: +0.5
    engine.Feed(240, kTwo);  // tracking restarted by the start: 0
    EXPECT_DOUBLE_EQ(engine.GetProperty<double>(TwoFingerGestureThirdFingerTap::THIRDFINGERTAP_CONFIDENCE), 0.0);
}

// A blocked recognizer does not follow the fingers: three of them arrive and the state stays
// NoGesture. Resume then judges the frame it is handed, without a further Feed. Three fingers lead
// to tracking, two to NoGesture.
TEST(LastFingerTap, BlockedAndResumed) {
    HarnessEngine engine;
    auto tap = engine.Add<ThreeFingerGestureFourthFingerTap>();
    engine.Install();
    tap->Block();
    engine.Feed(0, {{1, 0.3, 0.5}, {2, 0.5, 0.5}, {3, 0.7, 0.5}});
    EXPECT_EQ(tap->State(), State::NoGesture);
    EXPECT_TRUE(engine.Traced("ThreeFingerGestureFourthFingerTap::ProcessFrame(): we are blocked.\n"));
    tap->Resume(engine.CurrentFrame());
    EXPECT_EQ(tap->State(), State::TrackingLastFingerTap);
    tap->Block();
    engine.Feed(10, kTwo);
    tap->Resume(engine.CurrentFrame());
    EXPECT_EQ(tap->State(), State::NoGesture);
    EXPECT_TRUE(engine.Traced("ThreeFingerGestureFourthFingerTap::Resume(! = 3 fingers): new state = NoGesture\n"));
    tap->Reset();
    EXPECT_EQ(tap->State(), State::NoGesture);
}

} // namespace
} // namespace gesture
