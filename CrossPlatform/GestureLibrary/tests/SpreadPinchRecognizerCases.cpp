/*
 * Drives the four-finger spread and pinch recognizer with synthetic squares of fingers, from
 * landing through tracking to a running gesture and its end. Feed runs whole frames through the
 * engine, while Push supplies frames for direct calls to the recognizer's calculations,
 * StartGesture and Resume. Confidence grows from finger travel times a weight that depends on the
 * finger count and on how evenly the fingers move apart. Once the gesture runs, progress follows
 * the average distance from the thumb, and a lasting fall in it flips the direction.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "CrossPlatform/GestureLibrary/FourFingerSpreadPinchRecognizer.h"
#include "CrossPlatform/GestureLibrary/tests/RecognizerHarness.h"

namespace gesture {
namespace {

using testing::Finger;
using testing::HarnessEngine;
using S = FourFingerSpreadPinchRecognizer;
using State = S::eRecognizerState;

// The fixture adds no flick recognizer, so it registers this property itself; the spread sets it
// while the gesture runs and clears it at the end.
constexpr uint32_t kFlickTemporaryDisable = 1309;

// Four fingers on the corners of a square about (0.5, 0.5), each `half` from the middle on both axes.
std::vector<Finger> Square(double half) {
    // Ids 1 and 3 are diagonal, as are 2 and 4. Changing half moves all four by the same distance
    // along their diagonals: 0.1 puts the corners at 0.4 and 0.6.
    return {{1, 0.5 - half, 0.5 - half}, {2, 0.5 + half, 0.5 - half}, {3, 0.5 + half, 0.5 + half},
            {4, 0.5 - half, 0.5 + half}};
}

class SpreadPinch : public ::testing::Test {
protected:
    SpreadPinch() {
        spread = engine.Add<FourFingerSpreadPinchRecognizer>();
        engine.Install();
        engine.RegisterProperty<bool>("FLICK_TEMPORARY_DISABLE", kFlickTemporaryDisable, false, false, true, "flick",
                                      GestureFlick, false, true);
    }
    const GestureInfo* Result() const { return engine.Reported(Gesture4FingerSpreadPinch); }
    // Spreads the square by `step` per 8 ms frame until the gesture runs; returns the next time.
    uint64_t SpreadUntilStarted(double& half, double step) {
        // Ends after 25 frames at the latest, so a caller has to check that the gesture really
        // runs. Both t and half end one step past the last frame fed: from 0.1 in steps of 0.01, a
        // start on the frame at 24 returns 32 and leaves half at 0.14.
        uint64_t t = 0;
        for (; t < 200 && spread->State() != State::GESTURE_STATE_4F_SPREAD_PINCH_INPROGRESS; t += 8) {
            engine.Feed(t, Square(half));
            half += step;
        }
        return t;
    }

    HarnessEngine engine;
    std::shared_ptr<FourFingerSpreadPinchRecognizer> spread;
};

TEST_F(SpreadPinch, RegistersItsTableWithoutATraceLine) {
    testing::ExpectRegistered(engine, S::kProperties, Gesture4FingerSpreadPinch);
    EXPECT_FALSE(engine.Traced("FourFingerSpreadPinchRecognizer::FourFingerSpreadPinchRecognizer"));
}

// The two fingers bounding the widest angle (1 and 3 here) against the map set up
// on the first frame; fingers 2 and 4 never count.
TEST(SpreadPinchMotionRatio, TravelOfTheBoundingFingers) {
    struct Case {
        const char* name;
        std::vector<Finger> moved;
        // The rows fit the smaller travel over the larger one, divided by 0.6 and capped at 1. In
        // the first row finger 1 moves 0.03 and finger 3 moves 0.009, so the ratio is 0.3 and the
        // factor 0.5. No travel at all gives 1 rather than a division by zero. The travel of
        // fingers 2 and 4 is ignored, yet a resting finger 2 or a replaced finger 4 still forces
        // 0.
        double factor;
    } cases[] = {
        {"ratio 0.3 gives half", {{1, 0.37, 0.4}, {2, 0.6, 0.4}, {3, 0.609, 0.6}, {4, 0.4, 0.6}}, 0.5},
        {"ratio 0.5 gives 5/6", {{1, 0.36, 0.4}, {2, 0.6, 0.4}, {3, 0.62, 0.6}, {4, 0.4, 0.6}}, 0.5 / 0.6},
        {"ratio 0.75 counts fully", {{1, 0.36, 0.4}, {2, 0.6, 0.4}, {3, 0.63, 0.6}, {4, 0.4, 0.6}}, 1.0},
        {"the other fingers do not count", {{1, 0.41, 0.4}, {2, 0.9, 0.4}, {3, 0.61, 0.6}, {4, 0.1, 0.6}}, 1.0},
        {"no travel at all", {{1, 0.4, 0.4}, {2, 0.6, 0.4}, {3, 0.6, 0.6}, {4, 0.4, 0.6}}, 1.0},
        {"a resting finger", {{1, 0.37, 0.4}, {2, 0.6, 0.4, true}, {3, 0.63, 0.6}, {4, 0.4, 0.6}}, 0.0},
        {"finger ids changed", {{1, 0.37, 0.4}, {2, 0.6, 0.4}, {3, 0.63, 0.6}, {5, 0.4, 0.6}}, 0.0},
        {"three fingers", {{1, 0.37, 0.4}, {2, 0.6, 0.4}, {3, 0.63, 0.6}}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The map of earlier positions lives in the recognizer, so each case needs its own.
        HarnessEngine e;
        auto s = e.Add<FourFingerSpreadPinchRecognizer>();
        e.Install();
        const std::vector<Finger> start{{1, 0.4, 0.4}, {2, 0.6, 0.4}, {3, 0.6, 0.6}, {4, 0.4, 0.6}};
        EXPECT_DOUBLE_EQ(s->MotionRatioFactor(e.Push(0, start), 1, 3), 0.0);  // sets up the map
        EXPECT_NEAR(s->MotionRatioFactor(e.Push(8, c.moved), 1, 3), c.factor, 1e-9);
    }
    // After a refusal that emptied the map, the next frame sets it up again.
    HarnessEngine e;
    auto s = e.Add<FourFingerSpreadPinchRecognizer>();
    e.Install();
    EXPECT_DOUBLE_EQ(s->MotionRatioFactor(e.Push(0, {{1, 0.4, 0.4}, {2, 0.6, 0.4}, {3, 0.6, 0.6}}), 1, 3), 0.0);
    EXPECT_TRUE(e.Traced("FourFingerSpreadPinchRecognizer::CalculateMotionRatioFactor(). Finger count (3) != 4 or 5, "
                         "clearing the map.\n"));
    // Four fingers again, but there is no earlier position to measure from, so this call can only
    // return 0. The call at 16 then measures against this frame.
    EXPECT_DOUBLE_EQ(s->MotionRatioFactor(e.Push(8, {{1, 0.4, 0.4}, {2, 0.6, 0.4}, {3, 0.6, 0.6}, {4, 0.4, 0.6}}), 1, 3),
                     0.0);
    EXPECT_TRUE(e.Traced("FourFingerSpreadPinchRecognizer::CalculateMotionRatioFactor(map size=0, current count=4). "
                         "Setting up map.\n"));
    EXPECT_NEAR(s->MotionRatioFactor(e.Push(16, {{1, 0.37, 0.4}, {2, 0.6, 0.4}, {3, 0.609, 0.6}, {4, 0.4, 0.6}}), 1, 3),
                0.5, 1e-9);
    EXPECT_TRUE(e.Traced("FourFingerSpreadPinchRecognizer::CalculateMotionRatioFactor(), ratio = 0.300000, factor = "
                         "0.500000\n"));
    EXPECT_TRUE(e.Traced("Skipping point id 2 because it did not border the biggest angle.\n"));
}

TEST_F(SpreadPinch, AverageDistanceFromTheThumb) {
    // The thumb is the point farthest from its nearest neighbour: (0.1, 0.1) here, 0.5 and more from the others.
    const TouchFramePtr frame =
        engine.Push(0, {{1, 0.7, 0.7}, {2, 0.8, 0.7}, {3, 0.1, 0.1}, {4, 0.7, 0.8}});
    // The sum is divided by the finger count including the thumb, 4 and not 3: (0.849 + 0.922 +
    // 0.922) / 4 is about 0.673.
    const double expected = (std::hypot(0.6, 0.6) + std::hypot(0.7, 0.6) + std::hypot(0.6, 0.7)) / 4;
    EXPECT_NEAR(S::AverageDistanceFromThumb(*frame), expected, 1e-12);
    // An empty frame has no thumb and no count to divide by; the result is 0.
    EXPECT_DOUBLE_EQ(S::AverageDistanceFromThumb(*engine.Push(8, {})), 0.0);
}

TEST_F(SpreadPinch, EvenSpreadStartsExpandingAndReportsProgress) {
    double half = 0.1;
    const uint64_t t = SpreadUntilStarted(half, 0.01);
    ASSERT_EQ(spread->State(), State::GESTURE_STATE_4F_SPREAD_PINCH_INPROGRESS);
    EXPECT_EQ(t, 32u);  // landing, no measurable angle (0.5), then weight 3.0 for the even spread
    // Corners moving apart head in four directions 90 degrees apart, the most even spread four
    // fingers can make, which earns the weight 3.
    EXPECT_TRUE(engine.Traced("Biggest angle: 90.000000, factor:3.000000\n"));
    EXPECT_EQ(Result()->status, gestureStarted);
    EXPECT_DOUBLE_EQ(Result()->startThreshold, 0.05);
    EXPECT_DOUBLE_EQ(Result()->winFactor, 1.2);
    EXPECT_EQ(Result()->initialDirection, directionExpand);
    EXPECT_DOUBLE_EQ(Result()->progress, 0.02);
    EXPECT_TRUE(engine.GetProperty<bool>(kFlickTemporaryDisable));
    // Filled beforehand, so that the empty list afterwards proves IsExclusive cleared it.
    std::vector<eGestureId> allowed{GestureRotate};
    EXPECT_TRUE(spread->IsExclusive(allowed));
    EXPECT_TRUE(allowed.empty());

    engine.Feed(t, Square(half));
    ASSERT_NE(Result(), nullptr);
    EXPECT_EQ(Result()->status, gestureOngoing);
    EXPECT_DOUBLE_EQ(Result()->confidence, 0.0);
    EXPECT_GT(Result()->progress, 0.02);
    EXPECT_EQ(Result()->initialDirection, directionExpand);
    EXPECT_EQ(Result()->hint, 0u);

    // One finger left: paused, the gesture goes on.
    engine.Feed(t + 8, {Square(half)[0]});
    // The same drop to one finger before the start ends tracking instead, as
    // ZeroOrOneAfterManyFingersEndsTracking shows.
    ASSERT_NE(Result(), nullptr);
    EXPECT_EQ(Result()->status, gesturePaused);
    EXPECT_EQ(spread->State(), State::GESTURE_STATE_4F_SPREAD_PINCH_INPROGRESS);
    engine.Feed(t + 16, Square(half));
    ASSERT_NE(Result(), nullptr);
    EXPECT_EQ(Result()->status, gestureOngoing);

    // All lifted: stopped, flicks on again.
    engine.Feed(t + 24, {});
    ASSERT_NE(Result(), nullptr);
    EXPECT_EQ(Result()->status, gestureStopped);
    EXPECT_EQ(spread->State(), State::GESTURE_STATE_NONE);
    EXPECT_FALSE(engine.GetProperty<bool>(kFlickTemporaryDisable));
    EXPECT_DOUBLE_EQ(engine.GetProperty<double>(S::FOUR_FINGER_PINCH_SPREAD_CONFIDENCE), 0.0);
}

TEST_F(SpreadPinch, DirectionFlipsAfterSixFallingFrames) {
    double half = 0.1;
    uint64_t t = SpreadUntilStarted(half, 0.01);
    for (int i = 0; i < 3; ++i, t += 8, half += 0.01) engine.Feed(t, Square(half));
    // The starting point matters: the six falls expected below are counted from an indicator of 3.
    ASSERT_EQ(spread->DirectionIndicator(), 3);
    // Pinch back: count the frames whose progress falls by more than 0.001 until the flip.
    double last = Result()->progress;
    int falling = 0;
    bool flipped = false;
    for (int i = 0; i < 20 && !flipped; ++i, t += 8) {
        // half is already one step ahead, so the first pass feeds 0.16 again, the square fed last,
        // and the fingers only begin to close on the second.
        half -= 0.01;
        engine.Feed(t, Square(half));
        ASSERT_NE(Result(), nullptr);
        // Progress is filtered and can lag behind the fingers, so falls in the reported value are
        // counted, not frames fed.
        if (Result()->progress - last < -0.001) ++falling;
        last = Result()->progress;
        // The hint 4 comes in the same report that first carries the new direction; reports before
        // it must still say expand.
        if (Result()->hint == 4) {
            flipped = true;
            EXPECT_EQ(Result()->initialDirection, directionContract);
            EXPECT_EQ(spread->Direction(), directionContract);
        } else {
            EXPECT_EQ(Result()->initialDirection, directionExpand);
        }
    }
    EXPECT_TRUE(flipped);
    EXPECT_EQ(falling, 6);
    EXPECT_TRUE(engine.Traced("***************************************************************  direction changed to "
                              "contract\n"));
}

TEST_F(SpreadPinch, AFifthFingerKeepsTheAverageContinuous) {
    double half = 0.1;
    uint64_t t = SpreadUntilStarted(half, 0.01);
    engine.Feed(t, Square(half));
    // Copied out now, because Result() gives the newer report after the next Feed.
    const double before = Result()->progress;
    std::vector<Finger> five = Square(half);
    five.push_back({5, 0.5, 0.2});
    engine.Feed(t + 8, five);
    ASSERT_NE(Result(), nullptr);
    EXPECT_EQ(Result()->status, gestureOngoing);
    // A fifth finger changes the average although nobody moved; the offset takes up that jump.
    // With half at 0.14 the four fingers give about 0.159 after the division by 1.5 and the five
    // about 0.189, so the offset is about -0.030.
    EXPECT_NE(spread->Offset(), 0.0);
    EXPECT_TRUE(engine.Traced("Fingers added, offset = "));
    // Nothing moved: the corrected average is the four fingers' one, so progress holds its filtered course.
    const TouchFramePtr four = engine.Push(t + 16, Square(half));
    const double corrected = spread->Offset() + S::AverageDistanceFromThumb(*engine.Push(t + 24, five)) / 1.5;
    EXPECT_NEAR(corrected, S::AverageDistanceFromThumb(*four) / 1.5, 1e-12);
    EXPECT_GE(Result()->progress, before - 1e-12);
}

TEST_F(SpreadPinch, AFifthFingerLandingWhileTrackingIsLeftOutOfTheAngle) {
    double half = 0.1;
    engine.Feed(0, Square(half));
    // half is advanced inside the call, so the squares fed are 0.1, 0.105 and 0.11.
    engine.Feed(8, Square(half += 0.005));
    std::vector<Finger> five = Square(half += 0.005);
    five.push_back({5, 0.5, 0.2});
    engine.Feed(16, five);
    EXPECT_TRUE(engine.Traced("Finger count increasing from 4 to 5. Removing point id 5 for calculations.\n"));
    ASSERT_NE(Result(), nullptr);
    // The threshold for four fingers or more; with fewer it would be 1.0.
    EXPECT_DOUBLE_EQ(Result()->startThreshold, 0.05);
}

TEST_F(SpreadPinch, FewerThanFourFingersCannotStart) {
    struct Case {
        int fingers;
        // Weight for travel once the limit for this finger count is reached; before that each
        // frame counts in full.
        double weightAfterLimit;
    } cases[] = {{1, 0.3}, {2, 0.3}, {3, 0.25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fingers);
        HarnessEngine e;
        auto s = e.Add<FourFingerSpreadPinchRecognizer>();
        e.Install();
        std::vector<Finger> fingers = Square(0.1);
        // Only shrinks, keeping the first corners of the square.
        fingers.resize(static_cast<size_t>(c.fingers));
        e.Feed(0, fingers);
        for (int i = 1; i <= 8; ++i) {
            for (Finger& f : fingers) f.y += 0.01;  // straight up: g = |dy| = 0.01 per frame
            e.Feed(8 * i, fingers);
            const GestureInfo* info = e.Reported(Gesture4FingerSpreadPinch);
            ASSERT_NE(info, nullptr);
            // Eight frames of 0.01 add up to 0.08 at most, far below 1.0, so the state must still
            // be tracking after the loop.
            EXPECT_DOUBLE_EQ(info->startThreshold, 1.0);
        }
        EXPECT_EQ(s->State(), State::GESTURE_STATE_TRACKING_4F_SPREAD_PINCH);
        // Full weight while the travel stays below the limit for the count, then the reduced one.
        const double limit = S::kProperties[c.fingers].defaultValue;
        double expected = 0.0;
        // Travel that just reaches the limit already gets the reduced weight, and the 1e-12 keeps
        // rounding from deciding that frame. With a limit of 0.04 and a weight of 0.3, frames 1 to
        // 3 would give 0.03 and frames 4 to 8 another 0.015.
        for (int i = 1; i <= 8; ++i) expected += 0.01 * (0.01 * i < limit - 1e-12 ? 1.0 : c.weightAfterLimit);
        EXPECT_NEAR(s->Confidence(), expected, 1e-9);
    }
}

TEST_F(SpreadPinch, FingersMovingTheSameWayWeighLittle) {
    for (int i = 0; i < 4; ++i) {
        std::vector<Finger> fingers = Square(0.1);
        for (Finger& f : fingers) f.x += 0.01 * i;
        engine.Feed(8 * i, fingers);
    }
    // All fingers head the same way, so the gap between directions is the full circle and the
    // weight drops to 0.3. An even spread of the same step per axis has started by its fourth
    // frame; this one is still tracking.
    EXPECT_TRUE(engine.Traced("Biggest angle: 360.000000, factor:0.300000\n"));
    EXPECT_EQ(spread->State(), State::GESTURE_STATE_TRACKING_4F_SPREAD_PINCH);
}

TEST_F(SpreadPinch, ZeroOrOneAfterManyFingersEndsTracking) {
    engine.Feed(0, Square(0.1));
    engine.Feed(8, Square(0.1));
    engine.Feed(16, {Square(0.1)[0]});
    EXPECT_EQ(spread->State(), State::GESTURE_STATE_NONE);
    EXPECT_TRUE(engine.Traced("FourFingerSpreadPinchRecognizer::ProcessFrame(4 => 1 fingers): new state = "
                              "GESTURE_STATE_NONE\n"));
    // The previous frame only ended the old tracking; the finger left over begins a new one on the
    // next frame.
    engine.Feed(24, {Square(0.1)[0]});
    EXPECT_EQ(spread->State(), State::GESTURE_STATE_TRACKING_4F_SPREAD_PINCH);
    engine.Feed(32, {});
    EXPECT_EQ(spread->State(), State::GESTURE_STATE_NONE);
}

TEST_F(SpreadPinch, StartRefusesAChangedFingerCountAndResumeAlwaysEndsTracking) {
    engine.Feed(0, Square(0.1));
    std::vector<Finger> five = Square(0.1);
    five.push_back({5, 0.5, 0.2});
    // Makes sure the refusal line checked below comes from this call.
    engine.ClearTrace();
    EXPECT_FALSE(spread->StartGesture(engine.Push(8, five)));
    EXPECT_TRUE(engine.Traced("FourFingerSpreadPinchRecognizer::StartGesture(): current frame has 5 fingers, previous "
                              "has 4 fingers. Cannot start gesture.\n"));
    EXPECT_EQ(spread->State(), State::GESTURE_STATE_TRACKING_4F_SPREAD_PINCH);
    // Four fingers are down, enough to track, and still Resume falls back to GESTURE_STATE_NONE;
    // the rotate recognizer, in contrast, tracks again when resumed with its two fingers.
    spread->Resume(engine.Push(16, Square(0.1)));
    EXPECT_EQ(spread->State(), State::GESTURE_STATE_NONE);
}

} // namespace
} // namespace gesture
