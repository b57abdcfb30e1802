/*
 * Drives the shared swipe recognizer through hand-made touch frames and checks its registered
 * properties, its measures (displacement, angle, finger ids), its states and the results it
 * reports. A test adds a swipe to a HarnessEngine and installs it before it sets properties or
 * sends frames. Push() returns a frame to pass to one method by hand, while Feed() runs the frame
 * through the recognizer, which moves from NONE to TRACKING to INPROGRESS and back to NONE.
 * Reported() then gives the result for a gesture id, or null if there is none. Speeds follow from
 * the frame spacing: 0.005 per 8 ms is 0.625 per second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"
#include "CrossPlatform/GestureLibrary/NFingerSwipeRecognizer.h"
#include "CrossPlatform/GestureLibrary/tests/RecognizerHarness.h"

namespace gesture {
namespace {

using testing::Finger;
using testing::HarnessEngine;
using Swipe = NFingerSwipeRecognizer;

// Id under which the flick switch is registered and later read back, so both sides must use this
// constant.
constexpr uint32_t kFlickTemporaryDisable = 1309;

// Concrete swipes as the product classes make them: N, gesture, property block.
class HorzSwipe : public NFingerHorzSwipeRecognizer {
public:
    // `base` is the start of the property block: an entry's id is base plus its offset in the axis
    // table, so with 500 the enable property (offset 4) gets 504.
    HorzSwipe(GestureEngineImpl* engine, uint64_t fingers, int base)
        : NFingerHorzSwipeRecognizer(engine, fingers, Gesture3FingerHorizontalSwipe, base) {}
    const char* GetClassName() const override { return "HorzSwipe"; }
    // Fixed, whatever `fingers` is: a HorzSwipe built for four fingers still reports under the
    // three finger gesture.
    eGestureId GestureId() const override { return Gesture3FingerHorizontalSwipe; }
    // Constant, so this override does not depend on the registered enable property and the tests
    // need not set it.
    bool IsGestureEnabled() const override { return true; }
};

class VertSwipe : public NFingerVertSwipeRecognizer {
public:
    VertSwipe(GestureEngineImpl* engine, uint64_t fingers, int base)
        : NFingerVertSwipeRecognizer(engine, fingers, Gesture2FingerVerticalSwipe, base) {}
    const char* GetClassName() const override { return "VertSwipe"; }
    eGestureId GestureId() const override { return Gesture2FingerVerticalSwipe; }
    bool IsGestureEnabled() const override { return true; }
};

// n fingers in a row, 0.1 apart, the first at (x, y).
std::vector<Finger> Row(int n, double x, double y) {
    std::vector<Finger> fingers;
    // Ids run from 1 and stay the same from row to row, so a finger can be matched with itself in
    // the frame before. Row(3, 0.2, 0.5) puts fingers 1, 2 and 3 at x = 0.2, 0.3 and 0.4.
    for (int i = 0; i < n; ++i) fingers.push_back({i + 1, x + 0.1 * i, y});
    return fingers;
}

void RegisterFlickSwitch(GestureEngineImpl& engine) {
    // Starts as false, so a true read later comes from the swipe and not from the setup.
    engine.RegisterProperty<bool>("FLICK_TEMPORARY_DISABLE", kFlickTemporaryDisable, false, false, true, "flick",
                                  GestureFlick, false, true);
}

TEST(SwipeProperties, TablesAreFilledWithTheFingerCount) {
    HarnessEngine engine;
    engine.Add<HorzSwipe>(3, 500);
    engine.Add<VertSwipe>(2, 3100);
    engine.Install();
    testing::ExpectRegistered(engine, {}, Gesture3FingerHorizontalSwipe);
    // Hides the Row() helper inside this test, which sends no frames. The names and ids are
    // written out by hand, so they also catch a wrong entry in the axis tables, which the loops
    // further down take as given.
    struct Row {
        const char* name;
        uint32_t id;
        eGestureId owner;
        const char* description;
    } rows[] = {
        {"3_FINGER_HORZ_SWIPE_GESTURE_ENABLE", 504, Gesture3FingerHorizontalSwipe,
         "Enables the 3 finger horizontal swipe gesture."},
        {"3_FINGER_HORZ_SWIPE_MODE", 516, Gesture3FingerHorizontalSwipe, "3 finger horizontal swipe mode."},
        {"3_FINGER_HORZ_SWIPE_MINIMUM_FINGER_DISPLACEMENT", 517, Gesture3FingerHorizontalSwipe,
         "Minimum accumulated displacement vector length to increase confidence at 100% rate."},
        {"3_FINGER_HORZ_WORST_ANGLE_BETWEEN_MOTION_VECTORS", 518, Gesture3FingerHorizontalSwipe,
         "Worst angle between motion vectors to stop increasing confidence for 3 F horz swipe"},
        {"2_FINGER_SWIPE_GESTURE_ENABLE", 3104, Gesture2FingerVerticalSwipe,
         "Enables the 2 finger vertical swipe gesture."},
        {"2_FINGER_VERT_SWIPE_CONTINUOUS_MODE", 3110, Gesture2FingerVerticalSwipe, "2 finger swipe continuous mode."},
        {"2_FINGER_VERT_WORST_ANGLE_BETWEEN_MOTION_VECTORS", 3122, Gesture2FingerVerticalSwipe,
         "Worst angle between motion vectors to stop increasing confidence for 2 F vert swipe"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const SEngineProperty* p = engine.FindProperty(r.name);
        // ASSERT, not EXPECT: the lines below dereference p, so the test has to end here if the
        // name is not registered.
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->id, r.id);
        EXPECT_EQ(p->gesture, r.owner);
        // The std::string makes this a comparison of text rather than of pointers.
        EXPECT_EQ(p->description, std::string(r.description));
    }
    // Every entry of both tables, by the table.
    for (const PropertySpec& spec : kHorizontalSwipeAxis.properties) {
        // The table holds one name for all finger counts. The count passed here must be the one
        // the swipe was built with, 3 for this axis and 2 for the vertical one, or the lookup
        // finds nothing.
        const SEngineProperty* p = engine.FindProperty(FillFingerCount(spec.name, 3));
        ASSERT_NE(p, nullptr) << spec.name;
        // Table ids are offsets: the mode entry has 16 and is registered as 500 + 16 = 516.
        EXPECT_EQ(p->id, 500 + spec.id);
        EXPECT_EQ(p->exposed, spec.monitored);
        EXPECT_EQ(p->chart, spec.chart);
    }
    for (const PropertySpec& spec : kVerticalSwipeAxis.properties) {
        const SEngineProperty* p = engine.FindProperty(FillFingerCount(spec.name, 2));
        ASSERT_NE(p, nullptr) << spec.name;
        EXPECT_EQ(p->id, 3100 + spec.id);
        EXPECT_EQ(p->exposed, spec.monitored);
        EXPECT_EQ(p->chart, spec.chart);
    }
    EXPECT_TRUE(engine.Traced("NFingerHorzSwipeRecognizer::NFingerHorzSwipeRecognizer() initial state = "
                              "GESTURE_STATE_NONE\n"));
    EXPECT_TRUE(engine.Traced("NFingerVertSwipeRecognizer::NFingerVertSwipeRecognizer() initial state = "
                              "GESTURE_STATE_NONE\n"));
}

// The base's measures, on a horizontal swipe of three fingers.
class SwipeBase : public ::testing::Test {
protected:
    SwipeBase() {
        // The swipe is added before Install(), an order the other tests keep too.
        swipe = engine.Add<HorzSwipe>(3, 500);
        engine.Install();
    }
    HarnessEngine engine;
    std::shared_ptr<HorzSwipe> swipe;
};

TEST_F(SwipeBase, DisplacementFactorFollowsTheLeastMovedFinger) {
    const TouchFramePtr before = engine.Push(0, {{1, 0.2, 0.5}, {2, 0.4, 0.5}, {3, 0.6, 0.5}});
    // The fingers move by +0.004, -0.006 and +0.01. The least length is 0.004, which also shows
    // that the move to the left counts by its length: as a signed value, -0.006 would be the
    // least.
    const TouchFramePtr after = engine.Push(8, {{1, 0.204, 0.5}, {2, 0.394, 0.5}, {3, 0.61, 0.5}});
    struct Case {
        double minimum;
        // Least length over minimum, capped at 1: 0.004 / 0.008 = 0.5, and 0.004 / 0.003 would be
        // 1.33 but gives 1. A minimum of 0 gives 1 as well, without a division by 0.
        double factor;
    } cases[] = {{0.008, 0.5}, {0.003, 1.0}, {0.0, 1.0}};
    for (const Case& c : cases) {
        // The lengths add up from call to call. Each case measures the same two frames, so the
        // sums have to start again from 0.
        swipe->ResetCumulatedDisplacement();
        // No valid factor is negative, so a call that left the output unwritten would fail the
        // check.
        double factor = -1.0;
        swipe->AccumulateDisplacementVectors(after, before, true, c.minimum, factor);
        EXPECT_NEAR(factor, c.factor, 1e-9) << c.minimum;
    }
    // One finger: always 1.
    const TouchFramePtr one = engine.Push(16, {{1, 0.205, 0.5}});
    // The finger moves by 0.001 against a minimum of 0.008, which by the quotient above would give
    // less than 1. A single finger is exempt from it.
    double factor = -1.0;
    swipe->AccumulateDisplacementVectors(one, after, true, 0.008, factor);
    EXPECT_DOUBLE_EQ(factor, 1.0);
}

// The stretch is measured from the stored first snapshot, not from the previous frame. Each frame
// adds 0.0015, below the minimum of 0.002, so the first gives no angle. After the second the row
// is 0.003 from the snapshot and the angle is taken.
TEST_F(SwipeBase, AngleNeedsTheMinimumStretch) {
    swipe->StartTracking();
    TouchFramePtr previous = engine.Push(0, Row(3, 0.2, 0.5));
    swipe->StoreFirstSnapshot(previous);
    for (int i = 1; i <= 2; ++i) {
        const TouchFramePtr current = engine.Push(8 * i, Row(3, 0.2 + 0.0015 * i, 0.5));
        swipe->CalculateAngleAndDistance(current, previous, 0.002);
        EXPECT_EQ(swipe->HaveSnapShot(), i == 2) << i;
        previous = current;
    }
    EXPECT_NEAR(swipe->GetSnapshotAngle(), 0.0, 1e-9);  // along +x
}

TEST_F(SwipeBase, AngleFactorAndIdenticalIds) {
    double biggest = 0.0;
    const TouchFramePtr frame = engine.Push(0, Row(3, 0.2, 0.5));
    // Nothing tracked: the tracker answers 0, so the factor is 1.
    EXPECT_DOUBLE_EQ(swipe->CalculateAngleFactor(frame, 3 * kPi / 4, biggest), 1.0);
    // A negative worst angle switches the factor off: the result is 1 although the angle of 0 lies
    // beyond -1. Later tests set the property to -1.0 to keep the angle out of the confidence.
    EXPECT_DOUBLE_EQ(swipe->CalculateAngleFactor(frame, -1.0, biggest), 1.0);
    // Tracked but not moved yet: the tracker keeps pi, beyond 3 pi / 4.
    swipe->StartTracking();
    // Gives the tracker its first position for each finger. With no movement yet there is no
    // motion vector to compare, hence the starting value of pi.
    swipe->OnTracking(frame);
    EXPECT_DOUBLE_EQ(swipe->CalculateAngleFactor(frame, 3 * kPi / 4, biggest), 0.0);
    EXPECT_DOUBLE_EQ(biggest, kPi);
    // A worst angle of 0 gives 0, never a quotient by 0.
    EXPECT_DOUBLE_EQ(swipe->CalculateAngleFactor(frame, 0.0, biggest), 0.0);

    // A finger the engine rejected still counts as present.
    const TouchFramePtr three = engine.Push(8, Row(3, 0.2, 0.5));
    const TouchFramePtr rejected = engine.Push(16, {{1, 0.2, 0.5}, {2, 0.3, 0.5}, {3, 0.4, 0.5, false, true}});
    // PointCount() leaves the rejected finger out, so a comparison by count would see 2 against 3
    // here.
    EXPECT_EQ(rejected->PointCount(), 2);
    EXPECT_TRUE(swipe->IdenticalIds(rejected, three));
    // With no earlier frame there is nothing to differ from, and the answer is true.
    EXPECT_TRUE(swipe->IdenticalIds(rejected, nullptr));
    // Fewer fingers of the same set still match; a finger swapped for another does not.
    EXPECT_TRUE(swipe->IdenticalIds(engine.Push(24, Row(2, 0.2, 0.5)), three));
    // The count is the same, 3 and 3, but id 4 is not in the earlier frame, so the ids decide and
    // not the number.
    EXPECT_FALSE(swipe->IdenticalIds(engine.Push(28, {{1, 0.2, 0.5}, {2, 0.3, 0.5}, {4, 0.4, 0.5}}), three));
    // Signed and taken as current minus previous: each finger moved by (0.01, 0.02), so the mean
    // is the same, while a plain sum would give (0.03, 0.06).
    const vector2f mean = NFingerSwipeBase::AverageDistance(engine.Push(32, Row(3, 0.21, 0.52)), three);
    EXPECT_NEAR(mean.x, 0.01, 1e-12);
    EXPECT_NEAR(mean.y, 0.02, 1e-12);
}

// A horizontal swipe of three fingers, frames every 8 ms.
class Horizontal : public ::testing::Test {
protected:
    Horizontal() {
        swipe = engine.Add<HorzSwipe>(3, 500);
        engine.Install();
        RegisterFlickSwitch(engine);
    }
    // Null when nothing was reported, so tests check the pointer before they read from it.
    const GestureInfo* Result() const { return engine.Reported(Gesture3FingerHorizontalSwipe); }
    // Moves the row by dx per frame from x until the swipe runs; returns the next time.
    uint64_t SwipeUntilStarted(double& x, double dx, uint64_t t = 0) {
        // The step also runs after the frame that starts the swipe, so x and t come back as the
        // next values, not yet fed, and the caller can go on with them directly. After 30 frames
        // the loop gives up without an error, so callers must check the state themselves.
        for (int i = 0; i < 30 && swipe->State() != Swipe::GESTURE_STATE_INPROGRESS; ++i, t += 8, x += dx) {
            engine.Feed(t, Row(3, x, 0.5));
        }
        return t;
    }
    HarnessEngine engine;
    std::shared_ptr<HorzSwipe> swipe;
};

TEST_F(Horizontal, SwipeToTheRightStartsAndStopsOrCancels) {
    // Slow and short: progress and velocity stay below 0.3; fast and long: both above.
    struct Case {
        // Per 8 ms frame: 0.001 is 0.125 per second and 0.005 is 0.625, one on each side of the
        // 0.3 velocity limit.
        double step;
        int frames;  // in-progress frames before lifting
        eGestureStatus end;
    } cases[] = {{0.001, 1, gestureCancelled}, {0.005, 60, gestureStopped}};
    for (const Case& c : cases) {
        // A new engine for each case, so no confidence, velocity or state carries over from the
        // one before.
        HarnessEngine e;
        auto s = e.Add<HorzSwipe>(3, 500);
        e.Install();
        double x = 0.05;
        uint64_t t = 0;
        // Confidence grows with the distance moved. At 0.001 per frame the 0.02 needed to start
        // takes about 20 frames or more, so the slow case needs the larger limit of 60.
        for (int i = 0; i < 60 && s->State() != Swipe::GESTURE_STATE_INPROGRESS; ++i, t += 8, x += c.step) {
            e.Feed(t, Row(3, x, 0.5));
        }
        ASSERT_EQ(s->State(), Swipe::GESTURE_STATE_INPROGRESS);
        const GestureInfo* info = e.Reported(Gesture3FingerHorizontalSwipe);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->status, gestureStarted);
        EXPECT_EQ(info->initialDirection, directionRight);
        EXPECT_GE(info->confidence, 0.02);
        // The list is both input and output: the call strikes out what may not run beside the
        // swipe. Flick goes in and the list comes back empty.
        std::vector<eGestureId> allowed{GestureFlick};
        EXPECT_TRUE(s->IsExclusive(allowed));
        EXPECT_TRUE(allowed.empty());
        for (int i = 0; i < c.frames; ++i, t += 8, x += c.step) {
            e.Feed(t, Row(3, x, 0.5));
            info = e.Reported(Gesture3FingerHorizontalSwipe);
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->status, gestureOngoing);
            EXPECT_EQ(info->initialDirection, directionRight);
        }
        // A frame without fingers is the lift. It ends the swipe, and the progress and velocity
        // reached so far decide between stopped and cancelled.
        e.Feed(t, {});
        info = e.Reported(Gesture3FingerHorizontalSwipe);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->status, c.end) << "progress " << s->Progress();
        if (c.end == gestureStopped) {
            EXPECT_DOUBLE_EQ(info->confidence, 0.0);
        }
        EXPECT_EQ(s->State(), Swipe::GESTURE_STATE_NONE);
    }
}

// In progress the direction turns against the start side only when the velocity
// passes 0.05 the other way; the axis displacement of the tracking phase, fixed
// from then on, turns it back on the next frame.
TEST(HorizontalDirection, TurnsOnlyPastTheTurnVelocity) {
    struct Case {
        const char* name;
        double step;        // per 8 ms frame until the swipe runs
        double velocity;    // the x velocity of the turning frame, per second
        eGestureDirection turned;
    } cases[] = {
        {"begun right, -0.04 keeps right", 0.005, -0.04, directionRight},
        {"begun right, -0.06 turns left", 0.005, -0.06, directionLeft},
        {"begun left, +0.04 keeps left", -0.005, 0.04, directionLeft},
        {"begun left, +0.06 turns right", -0.005, 0.06, directionRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HarnessEngine e;
        auto s = e.Add<HorzSwipe>(3, 500);
        e.Install();
        // Leaves room both ways: even if all 60 frames were used, 60 * 0.005 = 0.3 would keep the
        // three fingers between 0.1 and 0.9.
        double x = 0.4;
        uint64_t t = 0;
        for (int i = 0; i < 60 && s->State() != Swipe::GESTURE_STATE_INPROGRESS; ++i, t += 8, x += c.step) {
            e.Feed(t, Row(3, x, 0.5));
        }
        ASSERT_EQ(s->State(), Swipe::GESTURE_STATE_INPROGRESS);
        const eGestureDirection begun = c.step > 0 ? directionRight : directionLeft;
        // Tiny motion the same way: the accumulated velocity halves each frame towards 0.
        const double tiny = c.step > 0 ? 1e-7 : -1e-7;
        // After 24 halvings a velocity of 0.625 is below 1e-7, and the tiny steps themselves add
        // about 1e-5 per second. Both are far below the 0.01 that separates the cases from the
        // turn velocity of 0.05.
        for (int i = 0; i < 24; ++i, t += 8, x += tiny) e.Feed(t, Row(3, x, 0.5));
        ASSERT_EQ(s->Direction(), begun);
        // One frame whose own speed is twice the wanted velocity: half of it is taken.
        x += 2 * c.velocity * 0.008;
        // For -0.06 the row moves 2 * -0.06 * 0.008 = -0.00096, a speed of -0.12 per second.
        // Averaged with a velocity near 0 this gives -0.06, past -0.05, and the direction turns.
        // The -0.04 case ends at -0.04 and keeps its side.
        e.Feed(t, Row(3, x, 0.5));
        t += 8;
        ASSERT_NE(e.Reported(Gesture3FingerHorizontalSwipe), nullptr);
        EXPECT_EQ(e.Reported(Gesture3FingerHorizontalSwipe)->status, gestureOngoing);
        EXPECT_EQ(s->Direction(), c.turned);
        EXPECT_EQ(e.Reported(Gesture3FingerHorizontalSwipe)->initialDirection, c.turned);
        // The velocity halves again, from 0.06 to about 0.03, which no longer passes 0.05, so the
        // side of the tracking phase decides.
        e.Feed(t, Row(3, x + tiny, 0.5));
        EXPECT_EQ(s->Direction(), begun);
    }
}

TEST_F(Horizontal, FewerFingersCannotStartAndDiagonalMotionIsFiltered) {
    for (int i = 0; i < 20; ++i) engine.Feed(8 * i, Row(2, 0.1 + 0.005 * i, 0.5));
    ASSERT_NE(Result(), nullptr);
    // Two fingers travel 19 * 0.005 = 0.095, far more than the 0.02 at which three can start, but
    // the reported threshold is raised to 1.0 and the swipe stays in tracking.
    EXPECT_DOUBLE_EQ(Result()->startThreshold, 1.0);
    EXPECT_EQ(swipe->State(), Swipe::GESTURE_STATE_TRACKING);

    // A separate engine, so the two finger frames above leave no trace in the diagonal case.
    HarnessEngine e;
    auto s = e.Add<HorzSwipe>(3, 500);
    e.Install();
    // 40 degrees off the axis: every frame's x motion is dropped once the angle is known.
    for (int i = 0; i < 20; ++i) {
        e.Feed(8 * i, Row(3, 0.1 + 0.005 * i * std::cos(40 * kPi / 180), 0.3 + 0.005 * i * std::sin(40 * kPi / 180)));
    }
    EXPECT_EQ(s->State(), Swipe::GESTURE_STATE_TRACKING);
    EXPECT_TRUE(e.Traced("not within tolerance (0 or 180 degrees, +/- 35)\n"));
    // Not compared with 0, since motion from before the angle was known may have counted. The
    // whole x travel, 0.095 * cos(40 degrees) = 0.073, would have passed 0.02.
    EXPECT_LT(s->Confidence(), 0.02);
}

TEST_F(Horizontal, TooManyFingersUnlessExtraFingersAreAllowed) {
    engine.Feed(0, Row(4, 0.1, 0.5));
    EXPECT_EQ(swipe->State(), Swipe::GESTURE_STATE_NONE);
    EXPECT_TRUE(engine.Traced("HorzSwipe::ProcessFrame(4 fingers): too many fingers.\n"));
    // PropertyId() turns the table offset into the id in this swipe's own block.
    engine.SetProperty<bool>(swipe->PropertyId(kHorizontalSwipeAxis.offsets.extraFingers), true);
    engine.Feed(8, Row(4, 0.1, 0.5));
    EXPECT_EQ(swipe->State(), Swipe::GESTURE_STATE_TRACKING);
    // Three is the right number of fingers, yet Resume() takes the swipe from tracking back to
    // NONE.
    swipe->Resume(engine.Push(16, Row(3, 0.1, 0.5)));
    EXPECT_EQ(swipe->State(), Swipe::GESTURE_STATE_NONE);
}

TEST_F(Horizontal, FingerCountFactorForThreeFingersOfAFourFingerSwipe) {
    struct Case {
        uint64_t fingers;
        bool reduced;
    } cases[] = {{4, true}, {3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fingers);
        HarnessEngine e;
        auto s = e.Add<HorzSwipe>(c.fingers, 500);
        e.Install();
        // The whole travel is 0.04, so with a threshold of 1.0 the swipe stays in tracking and the
        // confidence can be summed up over all ten frames. The worst angle of -1.0 keeps the angle
        // factor at 1.
        e.SetProperty<double>(s->PropertyId(kHorizontalSwipeAxis.offsets.confidenceThreshold), 1.0);
        e.SetProperty<double>(s->PropertyId(kHorizontalSwipeAxis.offsets.worstAngle), -1.0);
        e.Feed(0, Row(3, 0.1, 0.5));
        double expected = 0.0;
        // 0.004 per frame: the travel passes 0.03 on the eighth frame.
        for (int i = 1; i <= 10; ++i) {
            e.Feed(8 * i, Row(3, 0.1 + 0.004 * i, 0.5));
            // Travel is 0.028 after frame 7 and 0.032 after frame 8. The four finger swipe, one
            // finger short, gets 7 * 0.004 + 3 * 0.004 * 0.3 = 0.0316; the three finger swipe gets
            // the full 0.04.
            expected += 0.004 * (c.reduced && i >= 8 ? 0.3 : 1.0);
        }
        EXPECT_NEAR(s->Confidence(), expected, 1e-9);
    }
}

TEST_F(Horizontal, SwipeModeStopsAtOnceAndRefusesTheSameDirectionUntilLift) {
    engine.SetProperty<bool>(swipe->PropertyId(kHorizontalSwipeAxis.offsets.swipeMode), true);
    double x = 0.05;
    uint64_t t = SwipeUntilStarted(x, 0.005);
    ASSERT_EQ(swipe->State(), Swipe::GESTURE_STATE_INPROGRESS);
    // The start itself switches flicks off; the fixture registered the switch as false.
    EXPECT_TRUE(engine.GetProperty<bool>(kFlickTemporaryDisable));
    engine.Feed(t, Row(3, x, 0.5));
    ASSERT_NE(Result(), nullptr);
    EXPECT_EQ(Result()->status, gestureOngoing);
    // Set by the first frame in progress, while that frame still reports ongoing. The end comes
    // one frame later.
    EXPECT_EQ(swipe->ProhibitedDirection(), directionRight);
    t += 8;
    x += 0.005;
    engine.Feed(t, Row(3, x, 0.5));
    ASSERT_NE(Result(), nullptr);
    // The swipe ends with the fingers still down. Whether it is stopped or cancelled is left open
    // here.
    EXPECT_NE(Result()->status, gestureOngoing);
    EXPECT_EQ(swipe->State(), Swipe::GESTURE_STATE_NONE);
    // Still touching: a new swipe to the right reports no direction.
    t += 8;
    x += 0.005;
    engine.Feed(t, Row(3, x, 0.5));
    EXPECT_EQ(swipe->State(), Swipe::GESTURE_STATE_TRACKING);
    t += 8;
    x += 0.005;
    engine.Feed(t, Row(3, x, 0.5));
    ASSERT_NE(Result(), nullptr);
    // The swipe is tracking again, but motion to the prohibited side yields no direction. This is
    // what keeps one long stroke from triggering twice.
    EXPECT_EQ(Result()->initialDirection, directionNone);
    // Lifting allows the right again and turns flicks back on.
    t += 8;
    engine.Feed(t, {});
    EXPECT_EQ(swipe->ProhibitedDirection(), directionNone);
    EXPECT_FALSE(engine.GetProperty<bool>(kFlickTemporaryDisable));
}

// A vertical swipe of two fingers: reversal reports.
class Vertical : public ::testing::Test {
protected:
    Vertical() {
        swipe = engine.Add<VertSwipe>(2, 3100);
        engine.Install();
    }
    const GestureInfo* Result() const { return engine.Reported(Gesture2FingerVerticalSwipe); }
    HarnessEngine engine;
    std::shared_ptr<VertSwipe> swipe;
};

TEST_F(Vertical, ReversalReportsStartedThenPausedThenStartedAgain) {
    for (bool continuous : {false, true}) {
        SCOPED_TRACE(continuous);
        HarnessEngine e;
        auto s = e.Add<VertSwipe>(2, 3100);
        e.Install();
        e.SetProperty<bool>(s->PropertyId(kVerticalSwipeAxis.offsets.continuousMode), continuous);
        double y = 0.8;
        uint64_t t = 0;
        // The start is at 0.8 so that the row has room to go down: 40 frames take it no lower than
        // about 0.4. Down is towards smaller y.
        for (int i = 0; i < 40 && s->State() != Swipe::GESTURE_STATE_INPROGRESS; ++i, t += 8, y -= 0.01) {
            e.Feed(t, Row(2, 0.4, y));
        }
        ASSERT_EQ(s->State(), Swipe::GESTURE_STATE_INPROGRESS);
        EXPECT_EQ(e.Reported(Gesture2FingerVerticalSwipe)->initialDirection, directionDown);
        EXPECT_DOUBLE_EQ(e.Reported(Gesture2FingerVerticalSwipe)->winFactor, 1.2);
        std::vector<eGestureStatus> statuses;
        // The start loop has already lowered y once after its last frame, so the first step of
        // +0.01 returns to that frame's position and movement shows from the second step on.
        const auto step = [&](double dy) {
            y += dy;
            e.Feed(t, Row(2, 0.4, y));
            t += 8;
            const GestureInfo* info = e.Reported(Gesture2FingerVerticalSwipe);
            // A frame without a result is stored as inactive, so there is one entry for each step:
            // 0 to 9 are the way up and 10 to 19 the way down.
            statuses.push_back(info ? info->status : gestureInactive);
        };
        // Back up by 0.1, then down again by 0.1.
        for (int i = 0; i < 10; ++i) step(0.01);
        for (int i = 0; i < 10; ++i) step(-0.01);
        if (continuous) {
            // In continuous mode a reversal is plain movement, with no pause and no second start,
            // so the checks below do not apply.
            for (eGestureStatus status : statuses) EXPECT_EQ(status, gestureOngoing);
            continue;
        }
        // Up: paused until the smoothed travel passes 0.05, started once, paused on; down: paused until
        // past 0.05 again, started, then ongoing.
        const auto count = [&](eGestureStatus wanted) { return std::count(statuses.begin(), statuses.end(), wanted); };
        EXPECT_EQ(count(gestureStarted), 2);
        EXPECT_GT(count(gesturePaused), 0);
        EXPECT_EQ(statuses.back(), gestureOngoing);
        const auto first = std::find(statuses.begin(), statuses.end(), gestureStarted);
        // Must hold before the search below, which begins at first + 1 and would run past the end
        // if no start had been found.
        ASSERT_NE(first, statuses.end());
        EXPECT_LT(first - statuses.begin(), 10);
        // The distance is taken from the beginning of the list, so 10 or more means on the way
        // down. A failed search would give 20 and pass too, but the count of 2 above excludes
        // that.
        EXPECT_GE(std::find(first + 1, statuses.end(), gestureStarted) - statuses.begin(), 10);
    }
}

TEST_F(Vertical, UpDisabledIgnoresUpwardMotion) {
    engine.SetProperty<bool>(swipe->PropertyId(kVerticalSwipeAxis.offsets.upEnable), false);
    // The row rises by 0.09 in all, which with the up direction enabled would count towards the
    // confidence.
    for (int i = 0; i < 10; ++i) engine.Feed(8 * i, Row(2, 0.4, 0.2 + 0.01 * i));
    EXPECT_DOUBLE_EQ(swipe->Confidence(), 0.0);
    EXPECT_EQ(swipe->State(), Swipe::GESTURE_STATE_TRACKING);
}

TEST_F(Vertical, AnyRestingFingerResetsTheConfidenceWhenAsked) {
    engine.SetProperty<bool>(swipe->PropertyId(kVerticalSwipeAxis.offsets.stopTrackingIfAnyResting), true);
    // Keeps the swipe from starting, so the resting finger meets it while it is still tracking.
    engine.SetProperty<double>(swipe->PropertyId(kVerticalSwipeAxis.offsets.confidenceThreshold), 1.0);
    // The angle factor holds the confidence at 0 until both fingers moved from where the tracker saw them.
    for (int i = 0; i < 4; ++i) engine.Feed(8 * i, Row(2, 0.4, 0.2 + 0.01 * i));
    EXPECT_GT(swipe->Confidence(), 0.0);
    // Continues the same motion, 0.2 + 0.01 * 4 = 0.24 at 32 ms. What differs is the resting flag
    // on finger 1, so the drop to 0 comes from that flag and not from a change of speed or
    // position.
    engine.Feed(32, {{1, 0.4, 0.24, true}, {2, 0.5, 0.24}});
    ASSERT_NE(Result(), nullptr);
    EXPECT_DOUBLE_EQ(Result()->confidence, 0.0);
    EXPECT_DOUBLE_EQ(swipe->Confidence(), 0.0);
}

} // namespace
} // namespace gesture
