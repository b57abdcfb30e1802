/*
 * Checks the two-finger edge swipe from the first touch near the right edge to the stop after the
 * lift. Two fingers in the band put the recognizer into tracking, their motion to the left raises
 * the confidence, and once that is high enough the engine starts the gesture and the state becomes
 * Swiping. The expected numbers follow from the x values of the two fingers, so the frames of a
 * script depend on one another.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "CrossPlatform/GestureLibrary/TwoFingerHorzEdgeSwipeRecognizer.h"
#include "CrossPlatform/GestureLibrary/tests/RecognizerHarness.h"

namespace gesture {
namespace {

using testing::Finger;
using testing::HarnessEngine;
using E = TwoFingerHorzEdgeSwipeRecognizer;
using State = E::eRecognizerState;

// Built anew for each test, so every test begins with an idle recognizer already installed in its
// engine.
class EdgeSwipe : public ::testing::Test {
protected:
    EdgeSwipe() {
        swipe = engine.Add<TwoFingerHorzEdgeSwipeRecognizer>();
        engine.Install();
    }
    // Null when there is no record for the gesture, hence the ASSERT_NE before a record is first
    // read.
    const GestureInfo* Result() const { return engine.Reported(Gesture2FingerEdgeSwipe); }
    HarnessEngine engine;
    std::shared_ptr<TwoFingerHorzEdgeSwipeRecognizer> swipe;
};

// Ids and heights are fixed and only x varies, so these scripts contain purely horizontal motion.
std::vector<Finger> Two(double x0, double x1) { return {{1, x0, 0.5}, {2, x1, 0.3}}; }

TEST_F(EdgeSwipe, RegistersItsTable) {
    testing::ExpectRegistered(engine, E::kProperties, Gesture2FingerEdgeSwipe);
    EXPECT_TRUE(engine.Traced("TwoFingerHorzEdgeSwipeRecognizer::TwoFingerHorzEdgeSwipeRecognizer(...), initial State "
                              "= NoGesture.\n"));
}

// One script: frame in; reported status (none = nothing), confidence and state out.
struct Step {
    uint64_t t;
    std::vector<Finger> fingers;
    // Empty means no record at all, which differs from gestureInactive: that is a record whose
    // confidence has not started the gesture.
    std::optional<eGestureStatus> status;
    // Read from the recognizer itself, so it is checked in frames without a record too.
    double confidence;
    State state;
};

// In the second script finger 1 has moved 0.005 and finger 2 0.010 at 8 ms, which gives 0.3; at 16
// ms both have moved 0.015 from their start, which gives 1.0. Motion is thus counted from the
// first tracked frame, not from the previous one.
TEST_F(EdgeSwipe, ConfidenceStepsAndTheBand) {
    struct Script {
        const char* name;
        std::vector<Step> steps;
    } scripts[] = {
        {"outside the band nothing happens",
         {{0, Two(0.94, 0.80), std::nullopt, 0.0, State::NoGesture}}},
        {"one finger short of its left motion gives 0.3, both moved give 1.0 and the engine starts it",
         {{0, Two(0.97, 0.80), std::nullopt, 0.0, State::TrackingTwoFingerEdgeSwipe},
          {8, Two(0.965, 0.79), gestureInactive, 0.3, State::TrackingTwoFingerEdgeSwipe},
          {16, Two(0.955, 0.785), gestureStarted, 1.0, State::Swiping}}},
        {"fingers moving apart give 0.3",
         {{0, Two(0.97, 0.80), std::nullopt, 0.0, State::TrackingTwoFingerEdgeSwipe},
          {8, Two(0.98, 0.78), gestureInactive, 0.3, State::TrackingTwoFingerEdgeSwipe}}},
        {"a third finger ends tracking without a report",
         {{0, Two(0.97, 0.80), std::nullopt, 0.0, State::TrackingTwoFingerEdgeSwipe},
          {8, {{1, 0.96, 0.5}, {2, 0.79, 0.3}, {3, 0.5, 0.5}}, std::nullopt, 0.0, State::NoGesture}}},
    };
    // Each script gets a local engine instead of the fixture's, because the second one ends in
    // Swiping and would pass that state on.
    for (const auto& script : scripts) {
        SCOPED_TRACE(script.name);
        HarnessEngine e;
        auto s = e.Add<TwoFingerHorzEdgeSwipeRecognizer>();
        e.Install();
        for (const Step& step : script.steps) {
            SCOPED_TRACE(step.t);
            e.Feed(step.t, step.fingers);
            const GestureInfo* info = e.Reported(Gesture2FingerEdgeSwipe);
            if (step.status) {
                ASSERT_NE(info, nullptr);
                EXPECT_EQ(info->status, *step.status);
                // Explains the statuses in the scripts: 0.3 is below this threshold and stays
                // inactive, 1.0 is above it and starts.
                EXPECT_DOUBLE_EQ(info->startThreshold, 0.5);
                EXPECT_EQ(info->initialDirection, directionLeft);
            } else {
                EXPECT_EQ(info, nullptr);
            }
            EXPECT_NEAR(s->Confidence(), step.confidence, 1e-12);
            EXPECT_EQ(s->State(), step.state);
        }
    }
}

TEST_F(EdgeSwipe, SwipingReportsProgressAndADecayingVelocity) {
    engine.Feed(0, Two(0.97, 0.80));
    // Both fingers have moved 0.015, enough to start. Progress counts from this position, not from
    // the landing at 0.97.
    engine.Feed(10, Two(0.955, 0.785));
    ASSERT_EQ(swipe->State(), State::Swiping);
    // 0.02 left in 10 ms: -2 per second, taken at once.
    engine.Feed(20, Two(0.935, 0.765));
    ASSERT_NE(Result(), nullptr);
    EXPECT_EQ(Result()->status, gestureOngoing);
    // The mean x goes from 0.87 to 0.85, so -0.02 in 0.010 s. The velocity is unscaled, whereas
    // deltaX and progress carry the factor 1.5.
    EXPECT_NEAR(Result()->velocityX, -2.0, 1e-9);
    EXPECT_NEAR(Result()->deltaX, 1.5 * -0.02, 1e-12);
    EXPECT_NEAR(Result()->progress, 1.5 * -0.02, 1e-12);
    EXPECT_NEAR(Result()->x, 0.85, 1e-12);
    EXPECT_DOUBLE_EQ(Result()->y, 0.0);
    // A jitter-sized move: the velocity decays by (v + 9 last) / 10 instead of dropping.
    engine.Feed(30, Two(0.934, 0.764));
    // The move of 0.001 counts as v = 0: (0 + 9 * -2) / 10 = -1.8. Its real speed of -0.1 would
    // give -1.81.
    EXPECT_NEAR(Result()->velocityX, -1.8, 1e-9);
    // A third finger does not end the gesture.
    engine.Feed(40, {{1, 0.934, 0.5}, {2, 0.764, 0.3}, {3, 0.5, 0.5}});
    EXPECT_EQ(Result()->status, gestureOngoing);
    // All lifted: stopped with the last velocity and the final progress.
    engine.Feed(50, {});
    ASSERT_NE(Result(), nullptr);
    EXPECT_EQ(Result()->status, gestureStopped);
    EXPECT_NEAR(Result()->velocityX, -1.8, 1e-9);  // the three-finger frame measured nothing
    EXPECT_DOUBLE_EQ(Result()->deltaX, 0.0);
    // The small move left out of the velocity does count here: 0.955 to 0.934 is -0.021, times 1.5
    // is -0.0315.
    EXPECT_NEAR(Result()->progress, 1.5 * (-0.02 - 0.001), 1e-12);
    EXPECT_EQ(swipe->State(), State::NoGesture);
    EXPECT_DOUBLE_EQ(engine.GetProperty<double>(E::TWO_FINGER_EDGE_SWIPE_CONFIDENCE), 0.0);
}

// No frame was fed before StartGesture, and two fingers in the band are not enough for it to
// accept. Resume judges the frame it is given: 0.97 goes straight to tracking, while 0.9 lies
// outside the band and leads to NoGesture, even from the tracking state.
TEST_F(EdgeSwipe, ResumeAndRefusedStart) {
    EXPECT_FALSE(swipe->StartGesture(engine.Push(0, Two(0.97, 0.8))));
    swipe->Block();
    swipe->Resume(engine.Push(8, Two(0.97, 0.8)));
    EXPECT_EQ(swipe->State(), State::TrackingTwoFingerEdgeSwipe);
    swipe->Block();
    swipe->Resume(engine.Push(16, Two(0.9, 0.8)));
    EXPECT_EQ(swipe->State(), State::NoGesture);
    EXPECT_TRUE(engine.Traced("TwoFingerHorzEdgeSwipeRecognizer::Resume(!= 2 fingers): new state = NoGesture\n"));
}

} // namespace
} // namespace gesture
