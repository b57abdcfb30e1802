/*
 * Feeds timed finger frames to the tap recognizers and checks the report and the state after every
 * frame. The three-finger cases are tables of steps that RunScript plays through a fresh engine,
 * so each case starts from NoGesture with its own clock. What a step expects depends on the steps
 * before it: landing, lift and the wait with no finger down are measured from one timestamp to the
 * next. The two-finger class is checked for its property table and for blocking.
 */
#include <gtest/gtest.h>

#include <optional>

#include "CrossPlatform/GestureLibrary/ThreeFingerSingleTap.h"
#include "CrossPlatform/GestureLibrary/TwoFingerSingleTap.h"
#include "CrossPlatform/GestureLibrary/tests/RecognizerHarness.h"

namespace gesture {
namespace {

using testing::Finger;
using testing::FrameFlags;
using testing::HarnessEngine;
using State = NFingersSingleTap::eRecognizerState;

// The defaults let a row name the status alone: Expect{gestureStopped} also demands confidence 0
// and no callback delay.
struct Expect {
    eGestureStatus status;
    double confidence = 0.0;
    uint32_t callbackDelay = 0;
};

struct Step {
    uint64_t t;
    std::vector<Finger> fingers;
    // Empty means that nothing may be reported for the frame, which is different from a report
    // with status gestureStopped.
    std::optional<Expect> expect;
    State state;
    // Last and defaulted, so that only the click row has to spell it out.
    FrameFlags flags = {};
};

// The centroid is ((0.3 + 0.5 + 0.7) / 3, (0.4 + 0.5 + 0.6) / 3) = (0.5, 0.5), the position
// RunScript expects in each report. Moving these points means changing that check too.
const std::vector<Finger> kThree = {{1, 0.3, 0.4}, {2, 0.5, 0.5}, {3, 0.7, 0.6}};
const std::vector<Finger> kNone = {};

void RunScript(const std::vector<Step>& steps, int maximumUp = 300) {
    HarnessEngine engine;
    auto tap = engine.Add<ThreeFingerSingleTap>();
    engine.Install();
    engine.SetProperty<int>(ThreeFingerSingleTap::THREE_FINGER_SINGLETAP_MAXIMUM_FINGER_UP_DURATION, maximumUp);
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE(::testing::Message() << "step " << i << " t=" << s.t);
        engine.Feed(s.t, s.fingers, s.flags);
        const GestureInfo* r = engine.Reported(Gesture3FingerSingleTap);
        if (s.expect) {
            EXPECT_NE(r, nullptr);
            // EXPECT_NE does not end the function, so this guards the reads below; the state check
            // and the remaining steps still run after a missing report.
            if (r) {
                EXPECT_EQ(r->status, s.expect->status);
                EXPECT_DOUBLE_EQ(r->confidence, s.expect->confidence);
                EXPECT_EQ(r->callbackDelay, s.expect->callbackDelay);
                // Reported where the fingers were when the third one landed.
                EXPECT_DOUBLE_EQ(r->x, 0.5);
                EXPECT_DOUBLE_EQ(r->y, 0.5);
            }
        } else {
            EXPECT_EQ(r, nullptr);
        }
        EXPECT_EQ(tap->State(), s.state);
    }
}

TEST(SingleTap, RegistersTheTablesOfBothClasses) {
    HarnessEngine engine;
    engine.Add<TwoFingerSingleTap>();
    engine.Add<ThreeFingerSingleTap>();
    testing::ExpectRegistered(engine, TwoFingerSingleTap::kProperties, Gesture2FingerSingleTap);
    testing::ExpectRegistered(engine, ThreeFingerSingleTap::kProperties, Gesture3FingerSingleTap);
    EXPECT_TRUE(engine.Traced("ThreeFingerSingleTap::ThreeFingerSingleTap()\n"));
}

// In the first case the lift at 100 with a maximum of 300 puts the decision at 400. The reports
// while waiting carry the time left as callback delay: 300 at 100, then 200 at 200. The tap starts
// at 400, one gestureStopped report follows at 408, and then there is silence. With a maximum of 0
// the delay is 8 instead; the touch at 108 suppresses the report but not the tap, which starts at
// 116.
TEST(SingleTap, Scripts) {
    const struct {
        const char* name;
        int maximumUp;
        // Refusals come at different moments. A fourth finger, a click or a hold of 201 ms moves
        // to RequiresLiftOff while fingers are still down, and an empty frame is then needed to
        // get back to NoGesture. Travel of 0.04 leaves the state at tracking and only shows at the
        // lift, which goes straight to NoGesture without a report.
        std::vector<Step> steps;
    } cases[] = {
        {"a tap is reported once the fingers stayed up for the maximum up time", 300,
         {{0, kThree, std::nullopt, State::TrackingNFingersSingleTap},
          {100, kNone, Expect{gestureStopped, 0.0, 300}, State::AllFingersUp},
          {200, kNone, Expect{gestureStopped, 0.0, 200}, State::AllFingersUp},
          {400, kNone, Expect{gestureStarted, 1.0, 200}, State::NoGesture},
          {408, kNone, Expect{gestureStopped}, State::NoGesture},
          {416, kNone, std::nullopt, State::NoGesture}}},
        {"a touch during the wait", 300,
         {{0, kThree, std::nullopt, State::TrackingNFingersSingleTap},
          {100, kNone, Expect{gestureStopped, 0.0, 300}, State::AllFingersUp},
          {300, {{4, 0.5, 0.5}}, std::nullopt, State::RequiresLiftOff},
          {700, kNone, std::nullopt, State::NoGesture}}},
        {"maximum up time 0: one sampling period, a touch changes nothing", 0,
         {{0, kThree, std::nullopt, State::TrackingNFingersSingleTap},
          {100, kNone, Expect{gestureStopped, 0.0, 8}, State::AllFingersUp},
          {108, {{4, 0.5, 0.5}}, std::nullopt, State::AllFingersUp},
          {116, kNone, Expect{gestureStarted, 1.0, 200}, State::NoGesture}}},
        {"held too long with fingers down", 300,
         {{0, kThree, std::nullopt, State::TrackingNFingersSingleTap},
          {201, kThree, std::nullopt, State::RequiresLiftOff},
          {210, kNone, std::nullopt, State::NoGesture}}},
        {"lifted at 201 ms", 300,
         {{0, kThree, std::nullopt, State::TrackingNFingersSingleTap},
          {201, kNone, std::nullopt, State::NoGesture}}},
        {"lifted after 29 ms", 300,
         {{0, kThree, std::nullopt, State::TrackingNFingersSingleTap},
          {29, kNone, std::nullopt, State::NoGesture}}},
        {"travelled 0.04", 300,
         {{0, kThree, std::nullopt, State::TrackingNFingersSingleTap},
          {50, {{1, 0.34, 0.4}, {2, 0.5, 0.5}, {3, 0.7, 0.6}}, std::nullopt, State::TrackingNFingersSingleTap},
          {100, kNone, std::nullopt, State::NoGesture}}},
        {"a fourth finger", 300,
         {{0, kThree, std::nullopt, State::TrackingNFingersSingleTap},
          {50, {{1, 0.3, 0.4}, {2, 0.5, 0.5}, {3, 0.7, 0.6}, {4, 0.9, 0.6}}, std::nullopt, State::RequiresLiftOff},
          {60, kNone, std::nullopt, State::NoGesture}}},
        {"the arrival brought a rejected point too", 300,
         {{0, {{1, 0.3, 0.4}, {2, 0.5, 0.5}, {3, 0.7, 0.6}, {4, 0.1, 0.1, false, true}}, std::nullopt,
           State::NoGesture}}},
        {"fingers arriving over two frames", 300,
         {{0, {{1, 0.3, 0.4}, {2, 0.5, 0.5}}, std::nullopt, State::NoGesture},
          {20, kThree, std::nullopt, State::TrackingNFingersSingleTap},
          {120, kNone, Expect{gestureStopped, 0.0, 300}, State::AllFingersUp}}},
        {"a click", 300,
         {{0, kThree, std::nullopt, State::TrackingNFingersSingleTap},
          {50, kThree, std::nullopt, State::RequiresLiftOff, {true, false, false}},
          {60, kNone, std::nullopt, State::NoGesture}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunScript(c.steps, c.maximumUp);
    }
}

// A blocked recognizer ignores a landing, but it still has to notice the lift, or it would stay in
// RequiresLiftOff after the fingers are gone.
TEST(SingleTap, BlockedOnlyLeavesItsLiftOffWait) {
    HarnessEngine engine;
    auto tap = engine.Add<TwoFingerSingleTap>();
    engine.Install();
    tap->Block();
    engine.Feed(0, {{1, 0.3, 0.4}, {2, 0.5, 0.5}});
    EXPECT_EQ(tap->State(), State::NoGesture);
    // The current frame still holds two fingers whose landing was not tracked, so they cannot
    // become a tap and must lift first.
    tap->Resume(engine.CurrentFrame());
    EXPECT_EQ(tap->State(), State::RequiresLiftOff);
    tap->Block();
    engine.Feed(10, kNone);
    EXPECT_EQ(tap->State(), State::NoGesture);
}

} // namespace
} // namespace gesture
