#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "CrossPlatform/GestureLibrary/TwoFingerRotateRecognizer.h"
#include "CrossPlatform/GestureLibrary/tests/RecognizerHarness.h"

namespace gesture {
namespace {

using testing::Finger;
using testing::HarnessEngine;
using R = TwoFingerRotateRecognizer;
using State = R::eRecognizerState;

constexpr uint32_t kFlickTemporaryDisable = 1309;
constexpr double kRadius = 0.1;

// Two fingers on opposite ends of a circle about (0.5, 0.5), turned by angle
// (radians, counter-clockwise with y up).
std::vector<Finger> Turned(double angle) {
    return {{1, 0.5 - kRadius * std::cos(angle), 0.5 - kRadius * std::sin(angle)},
            {2, 0.5 + kRadius * std::cos(angle), 0.5 + kRadius * std::sin(angle)}};
}

class Rotate : public ::testing::Test {
protected:
    Rotate() {
        rotate = engine.Add<TwoFingerRotateRecognizer>();
        engine.Install();
        engine.RegisterProperty<bool>("FLICK_TEMPORARY_DISABLE", kFlickTemporaryDisable, false, false, true, "flick",
                                      GestureFlick, false, true);
    }
    const GestureInfo* Result() const { return engine.Reported(GestureRotate); }
    bool FlicksOff() const { return engine.GetProperty<bool>(kFlickTemporaryDisable); }

    HarnessEngine engine;
    std::shared_ptr<TwoFingerRotateRecognizer> rotate;
};

TEST_F(Rotate, RegistersItsTable) {
    testing::ExpectRegistered(engine, R::kProperties, GestureRotate);
    EXPECT_TRUE(engine.Traced("TwoFingerRotateRecognizer::TwoFingerRotateRecognizer() initial state = NoGesture\n"));
}

// Turning about the centroid by `step` per frame: every finger moves a chord of
// 2 r sin(step/2), the fingers move in opposite directions (f1 = sin 1) and
// each displacement deviates from the perpendicular of its radius by step/2.
double PerFrameConfidence(double step) {
    const double chord = 2 * kRadius * std::sin(std::fabs(step) / 2);
    const double m = R::kProperties[7].defaultValue;  // ROTATE_MAXIMUM_DEVIATION_ANGLE
    return chord * std::sin(1.0) * (m - std::fabs(step) / 2) / m;
}

TEST_F(Rotate, TurningBothWaysStartsWithItsDirectionAndReportsTheSmoothedAngle) {
    struct Case {
        double step;
        eGestureDirection direction;
    } cases[] = {{0.05, directionCCW}, {-0.05, directionCW}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        HarnessEngine e;
        auto r = e.Add<TwoFingerRotateRecognizer>();
        e.Install();
        e.RegisterProperty<bool>("FLICK_TEMPORARY_DISABLE", kFlickTemporaryDisable, false, false, true, "flick",
                                 GestureFlick, false, true);
        const double k = PerFrameConfidence(c.step);
        // Frame 0 starts tracking, frame 1 takes the motion snapshot, frames 2.. add k each.
        e.Feed(0, Turned(0));
        EXPECT_EQ(r->State(), State::TrackingTwoFingerRotate);
        EXPECT_EQ(e.Reported(GestureRotate), nullptr);
        e.Feed(8, Turned(c.step));
        EXPECT_DOUBLE_EQ(r->Confidence(), 0.0);
        e.Feed(16, Turned(2 * c.step));
        EXPECT_NEAR(r->Confidence(), k, 1e-12);
        EXPECT_NEAR(e.GetProperty<double>(R::ROTATE_CONFIDENCE_VECTORS), std::sin(1.0), 1e-9);
        EXPECT_NEAR(e.GetProperty<double>(R::ROTATE_CONFIDENCE), k, 1e-12);
        const GestureInfo* info = e.Reported(GestureRotate);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->status, gestureInactive);
        EXPECT_TRUE(info->tracking);
        EXPECT_DOUBLE_EQ(info->startThreshold, 0.01);
        EXPECT_DOUBLE_EQ(info->winFactor, 1.2);
        EXPECT_NEAR(info->x, 0.5, 1e-12);
        e.Feed(24, Turned(3 * c.step));
        EXPECT_EQ(r->State(), State::TrackingTwoFingerRotate);  // 2k < 0.01
        e.Feed(32, Turned(4 * c.step));                         // 3k >= 0.01: the engine starts it
        info = e.Reported(GestureRotate);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->status, gestureStarted);
        EXPECT_EQ(r->State(), State::InProgress);
        EXPECT_EQ(r->Direction(), c.direction);
        EXPECT_TRUE(e.GetProperty<bool>(kFlickTemporaryDisable));
        std::vector<eGestureId> allowed{GestureFlick};
        EXPECT_TRUE(r->IsExclusive(allowed));
        EXPECT_TRUE(allowed.empty());

        // In progress: the angle about the centroid changes by -step per frame (r1 to r0).
        e.Feed(40, Turned(5 * c.step));
        info = e.Reported(GestureRotate);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->status, gestureOngoing);
        EXPECT_EQ(info->initialDirection, c.direction);
        EXPECT_NEAR(info->angle, -c.step, 1e-12);
        EXPECT_NEAR(r->AccumulatedAngle(), -2 * c.step, 1e-12);

        // One finger lifted: stopped, tracking again and still a start candidate.
        e.Feed(48, {Turned(5 * c.step)[0]});
        info = e.Reported(GestureRotate);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->status, gestureStopped);
        EXPECT_TRUE(info->tracking);
        EXPECT_DOUBLE_EQ(info->confidence, 0.0);
        EXPECT_EQ(r->State(), State::TrackingTwoFingerRotate);
        EXPECT_FALSE(e.GetProperty<bool>(kFlickTemporaryDisable));
        EXPECT_TRUE(e.Traced("TwoFingerRotateRecognizer::ProcessFrame(1 fingers): new state = "
                             "TrackingTwoFingerRotate\n"));
    }
}

TEST_F(Rotate, FingersSlidingTheSameWayGainNoConfidence) {
    for (int i = 0; i < 10; ++i) {
        engine.Feed(8 * i, {{1, 0.4, 0.4 + 0.005 * i}, {2, 0.6, 0.4 + 0.005 * i}});
    }
    EXPECT_EQ(rotate->State(), State::TrackingTwoFingerRotate);
    EXPECT_DOUBLE_EQ(rotate->Confidence(), 0.0);
    EXPECT_TRUE(engine.Traced("  -- touch points are on same side of line going through previous touch points. Not "
                              "increasing confidence.\n"));
}

// One script: frame in, reported status (none = nothing), state and confidence out.
struct Step {
    uint64_t t;
    std::vector<Finger> fingers;
    std::optional<eGestureStatus> status;
    State state;
    double confidence;
};

TEST_F(Rotate, FingerCountsDuringTracking) {
    const std::vector<Step> steps = {
        {0, {{1, 0.5, 0.5}}, std::nullopt, State::TrackingTwoFingerRotate, 0.0},
        // One finger: full weight up to 0.01 of travel, 0.3 after.
        {8, {{1, 0.506, 0.5}}, gestureInactive, State::TrackingTwoFingerRotate, 0.006},
        {16, {{1, 0.512, 0.5}}, gestureInactive, State::TrackingTwoFingerRotate, 0.006 + 0.3 * 0.006},
        // The second finger lands: weight 1 on the frame's weighted distance (the landing finger adds none).
        {24, {{1, 0.514, 0.5}, {2, 0.7, 0.5}}, gestureInactive, State::TrackingTwoFingerRotate,
         0.006 + 0.3 * 0.006 + 0.002},
        // Three fingers: back to NoGesture; the next frame tracks again from 0.
        {32, {{1, 0.514, 0.5}, {2, 0.7, 0.5}, {3, 0.6, 0.3}}, std::nullopt, State::NoGesture, 0.0},
        {40, {{1, 0.514, 0.5}, {2, 0.7, 0.5}}, std::nullopt, State::TrackingTwoFingerRotate, 0.0},
        // Two fingers after three count as "2 after more than 2" only from NoGesture's side; 1 after 2 drops.
        {48, {{1, 0.514, 0.5}}, std::nullopt, State::NoGesture, 0.0},
        {56, {}, std::nullopt, State::NoGesture, 0.0},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE(::testing::Message() << "step " << i << " t=" << s.t);
        engine.Feed(s.t, s.fingers);
        const GestureInfo* info = Result();
        if (s.status) {
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->status, *s.status);
        } else {
            EXPECT_EQ(info, nullptr);
        }
        EXPECT_EQ(rotate->State(), s.state) << R::StateName(rotate->State());
        EXPECT_NEAR(rotate->Confidence(), s.confidence, 1e-12);
    }
}

TEST_F(Rotate, SmallTurnsReportNoAngleAndAThirdFingerEmptiesTheFilter) {
    const double step = 0.05;
    for (int i = 0; i <= 4; ++i) engine.Feed(8 * i, Turned(i * step));
    ASSERT_EQ(rotate->State(), State::InProgress);
    // 0.004 rad is below ROTATE_FILTERED_OUT_ANGLE: angle 0.
    engine.Feed(40, Turned(4 * step + 0.004));
    ASSERT_NE(Result(), nullptr);
    EXPECT_EQ(Result()->status, gestureOngoing);
    EXPECT_DOUBLE_EQ(Result()->angle, 0.0);
    // A third finger: the count changed, angle 0 and the filter emptied.
    std::vector<Finger> three = Turned(5 * step);
    three.push_back({3, 0.5, 0.2});
    engine.Feed(48, three);
    ASSERT_NE(Result(), nullptr);
    EXPECT_EQ(Result()->status, gestureOngoing);
    EXPECT_DOUBLE_EQ(Result()->angle, 0.0);
    // All lifted: stopped, NoGesture, flicks back on.
    engine.Feed(56, {});
    ASSERT_NE(Result(), nullptr);
    EXPECT_EQ(Result()->status, gestureStopped);
    EXPECT_FALSE(Result()->tracking);
    EXPECT_EQ(rotate->State(), State::NoGesture);
    EXPECT_FALSE(FlicksOff());
}

TEST_F(Rotate, StartRefusalsLockedSwitchAndResume) {
    engine.SetProperty<bool>(R::ROTATE_GESTURE_LOCKED, false);
    const TouchFramePtr one = engine.Push(0, {{1, 0.5, 0.5}});
    EXPECT_FALSE(rotate->StartGesture(one));  // NoGesture: refused silently
    engine.Feed(8, {{1, 0.5, 0.5}});
    ASSERT_EQ(rotate->State(), State::TrackingTwoFingerRotate);
    engine.ClearTrace();
    EXPECT_FALSE(rotate->StartGesture(engine.CurrentFrame()));
    EXPECT_TRUE(engine.Traced("TwoFingerRotateRecognizer::StartGesture(): num fingers = 1. Cannot start rotate.\n"));
    EXPECT_EQ(rotate->State(), State::TrackingTwoFingerRotate);

    const double step = 0.05;
    for (int i = 0; i <= 4; ++i) engine.Feed(16 + 8 * i, Turned(i * step));
    ASSERT_EQ(rotate->State(), State::InProgress);
    std::vector<eGestureId> allowed;
    EXPECT_FALSE(rotate->IsExclusive(allowed));  // not locked

    rotate->Block();
    engine.Feed(60, {});
    EXPECT_EQ(Result(), nullptr);
    EXPECT_EQ(rotate->State(), State::InProgress);
    rotate->Resume(engine.Push(68, Turned(0)));
    EXPECT_EQ(rotate->State(), State::TrackingTwoFingerRotate);
    EXPECT_FALSE(rotate->IsBlocked());
    rotate->Block();
    rotate->Resume(engine.Push(76, {}));
    EXPECT_EQ(rotate->State(), State::NoGesture);
    EXPECT_TRUE(engine.Traced("TwoFingerRotateRecognizer::Resume(!= 2 fingers): new state = NoGesture\n"));
}

TEST_F(Rotate, DisabledDoesNothing) {
    engine.SetProperty<bool>(R::ROTATE_GESTURE_ENABLE, false);
    for (int i = 0; i <= 6; ++i) engine.Feed(8 * i, Turned(i * 0.05));
    EXPECT_EQ(Result(), nullptr);
    EXPECT_EQ(rotate->State(), State::NoGesture);
}

} // namespace
} // namespace gesture
