/*
 * Checks the small stateful helpers that recognizers are built from, each in isolation: filtering,
 * click release, held flags, direction changes, displacement angles, motion thresholds and exits
 * over an edge. Most of them compare a new input with something remembered from earlier calls, so
 * the order of calls in a test is part of what it checks. The frame-based tests build frames by
 * hand from normalised points and time stamps. The edge trackers get the current and the previous
 * frame together and give their verdict when a finger is missing from the current one.
 */
#include <gtest/gtest.h>

#include "CrossPlatform/GestureLibrary/DirectionChangeStateMachine.h"
#include "CrossPlatform/GestureLibrary/EndOfMouseClickDetector.h"
#include "CrossPlatform/GestureLibrary/FingerDisplacementAngleTracker.h"
#include "CrossPlatform/GestureLibrary/LowPassFilter.h"
#include "CrossPlatform/GestureLibrary/MotionVectorTracker.h"
#include "CrossPlatform/GestureLibrary/NFingerEdgeExitTracker.h"
#include "CrossPlatform/GestureLibrary/TickClock.h"
#include "CrossPlatform/GestureLibrary/TimedBool.h"
#include "CrossPlatform/GestureLibrary/tests/TestEngine.h"

namespace gesture {
namespace {

using testing::MakePoint;
using testing::TestEngine;

class Trackers : public ::testing::Test {
protected:
    Trackers() { engine.SetTouchDeviceInfo({2000, 1000, 500, 500, 1, -1, -1}); }
    // Clones an empty frame into the engine's pool and then fills it. Tests that measure speed
    // must pass explicit times, since the default gives every frame the same stamp.
    TouchFramePtr Frame(std::initializer_list<TouchPoint> points, uint64_t time = 100) {
        auto frame = RavikTouchFrame(counter, &engine).cloneIdentical(engine.FramePool());
        for (const TouchPoint& p : points) frame->AddPoint(p);
        frame->SetTimeStamp(time);
        return frame;
    }
    TestEngine engine;
    uint64_t counter = 0;
};

TEST(LowPassFilterTest, WeightsOfTheTwoPolicies) {
    LowPassFilter<double, 4, Identity<double>, WeightIncreasing> increasing;
    // These match weights that grow with age order but are equal for the two newest samples: the
    // third value is (1*1 + 2*2 + 2*3) / 5 = 2.2, the fourth (1 + 4 + 9 + 12) / 9.
    const double expectedIncreasing[] = {1, 1.5, 2.2, 26.0 / 9};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(increasing.Filter(i + 1), expectedIncreasing[i], 1e-12) << i;
    LowPassFilter<double, 4, Identity<double>, WeightConstant> constant;
    // The fifth sample pushes the first out of the window of four: (2 + 3 + 4 + 5) / 4 = 3.5.
    const double expectedConstant[] = {1, 1.5, 2, 2.5, 3.5};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(constant.Filter(i + 1), expectedConstant[i], 1e-12) << i;
    LowPassFilter<vector2f, 4, Identity<vector2f>, WeightIncreasing> vectors;
    vectors.Filter({1, 0});
    const vector2f second = vectors.Filter({2, 4});
    EXPECT_NEAR(second.x, 1.5, 1e-12);
    EXPECT_NEAR(second.y, 2.0, 1e-12);
    vectors.Clear();
    EXPECT_TRUE(vectors.Empty());
    // After clearing, the first sample comes back unchanged, so no earlier sample still has
    // weight.
    EXPECT_EQ(vectors.Filter({7, 7}), vector2f(7, 7));
}

TEST(EndOfClick, OneFrameAfterTheButtonIsReleased) {
    TestEngine engine;
    const struct {
        std::vector<bool> clicks;
        std::vector<bool> ends;
    } cases[] = {{{false, true, true, false, false}, {false, false, false, true, false}},
                 {{true, false, true}, {false, true, false}}};
    for (const auto& c : cases) {
        // A fresh detector for each case, so a button state left by one sequence cannot look like
        // a release in the next.
        EndOfMouseClickDetector detector(&engine);
        for (size_t i = 0; i < c.clicks.size(); ++i) {
            detector.Event(c.clicks[i]);
            EXPECT_EQ(detector.EndOfClickDetected(), c.ends[i]) << i;
        }
    }
    EndOfMouseClickDetector detector(&engine);
    detector.Event(true);
    detector.Event(false);
    engine.ClearTrace();
    EXPECT_TRUE(detector.EndOfClickDetected());
    // Asking does not consume the event: until the next Event() the answer stays true, and each
    // positive answer writes its trace line again.
    EXPECT_TRUE(detector.EndOfClickDetected());
    const std::string line = "EndOfMouseClickDetector::EndOfClickDetected() end of click.";
    EXPECT_EQ(engine.TraceText(), line + line);
}

TEST(TimedBoolTest, HoldsTrueAfterFalling) {
    TestEngine engine;
    TimedBool flag(&engine, "test");
    flag.RemainsTrue(200);
    flag.SetValue(true, 900);
    flag.SetValue(false, 1000);
    // The flag fell at 1000 and is held for 200 ms, so it reads true at 1100 and false at 1200;
    // the end of the hold is exclusive.
    EXPECT_TRUE(flag.Value(1100));
    EXPECT_FALSE(flag.Value(1200));
    EXPECT_FALSE(flag.Value(1100));  // the transition was cleared
    ManualClock clock;
    clock.SetMilliseconds(5000);
    // Plain assignment carries no time, so the manual clock supplies it. The flag falls at 5000
    // and is read 150 ms later, within the hold. The clock is declared first so that it outlives
    // the override.
    ScopedClockOverride use(clock);
    flag = true;
    flag = false;
    clock.AdvanceMilliseconds(150);
    EXPECT_TRUE(flag.Value(0));
    TimedBool plain(&engine, "plain");
    plain.SetValue(true, 10);
    plain.SetValue(false, 20);
    EXPECT_FALSE(plain.Value(21));  // no hold time
}

TEST(DirectionChanges, ReversalAtOnceTurnAfterTravel) {
    TestEngine engine;
    DirectionChangeStateMachine machine(&engine);
    machine.SetMinimumTravel(0.1);
    // The first direction is confirmed at once, although 0.01 is far below the minimum travel of
    // 0.1.
    machine.TouchEvent(0.01, 0, directionRight);
    EXPECT_EQ(machine.GetConfirmedDirection(), directionRight);
    machine.TouchEvent(-0.01, 0, directionLeft);
    EXPECT_EQ(machine.GetConfirmedDirection(), directionLeft);
    // Left to up is a turn and not a reversal, so it stays tentative while left remains confirmed.
    machine.TouchEvent(0, 0.06, directionUp);
    EXPECT_TRUE(machine.IsDirectionChanging());
    machine.TouchEvent(0, 0.03, directionUp);
    EXPECT_EQ(machine.GetConfirmedDirection(), directionLeft);
    // An event without direction drops the tentative turn and its travel, but keeps the confirmed
    // direction.
    machine.TouchEvent(0, 0, directionNone);
    EXPECT_FALSE(machine.IsDirectionChanging());
    EXPECT_EQ(machine.GetConfirmedDirection(), directionLeft);
    machine.TouchEvent(0, 0.06, directionUp);  // the event that turns does not count as travel
    machine.TouchEvent(0, 0.05, directionUp);
    EXPECT_TRUE(machine.IsDirectionChanging());
    // Counted travel is now 0.05 + 0.05 = 0.1, and reaching the minimum is enough. Had the turning
    // event's 0.06 counted, the previous event would already have confirmed the turn.
    machine.TouchEvent(0, 0.05, directionUp);
    EXPECT_FALSE(machine.IsDirectionChanging());
    EXPECT_EQ(machine.GetConfirmedDirection(), directionUp);
    machine.TouchEvent(0.2, 0, directionRight);
    // Down is the reverse of the confirmed up, but it arrives while right is still tentative, so
    // it is not accepted at once.
    machine.TouchEvent(0, -0.3, directionDown);  // another direction: tentative again, travel restarts
    EXPECT_TRUE(machine.IsDirectionChanging());
    EXPECT_TRUE(DirectionChangeStateMachine::IsOrthogonal(directionUp, directionLeft));
    EXPECT_FALSE(DirectionChangeStateMachine::IsOrthogonal(directionUp, directionDown));
    EXPECT_FALSE(DirectionChangeStateMachine::IsOrthogonal(directionCW, directionLeft));
}

TEST_F(Trackers, AngleTracker) {
    FingerDisplacementAngleTracker tracker(&engine);
    tracker.SetMinimumDisplacement(0.01);
    auto start = Frame({MakePoint(1, 0.4, 0.5), MakePoint(2, 0.6, 0.5)});
    EXPECT_EQ(tracker.GetBiggestAngleBetweenDisplacementVectors(start), 0.0);
    tracker.OnTouchFrame(start);
    // Each finger moves only 0.005, half the minimum, but in opposite directions, and the angle is
    // still expected to be pi.
    auto small = Frame({MakePoint(1, 0.395, 0.5), MakePoint(2, 0.605, 0.5)});
    tracker.OnTouchFrame(small);
    EXPECT_DOUBLE_EQ(tracker.GetBiggestAngleBetweenDisplacementVectors(small), kPi);
    auto apart = Frame({MakePoint(1, 0.3, 0.5), MakePoint(2, 0.7, 0.5)});
    tracker.OnTouchFrame(apart);
    EXPECT_NEAR(tracker.GetBiggestAngleBetweenDisplacementVectors(apart), kPi, 1e-9);
    // Displacements count from the start frame, not from the previous one. From there both fingers
    // moved by (0.1, 0.1), which gives angle 0; from the frame before, the vectors would be (0.2,
    // 0.1) and (0, 0.1).
    auto parallel = Frame({MakePoint(1, 0.5, 0.6), MakePoint(2, 0.7, 0.6)});
    tracker.OnTouchFrame(parallel);
    EXPECT_NEAR(tracker.GetBiggestAngleBetweenDisplacementVectors(parallel), 0.0, 1e-9);
    auto otherFinger = Frame({MakePoint(1, 0.5, 0.6), MakePoint(3, 0.7, 0.6)});
    tracker.OnTouchFrame(otherFinger);
    EXPECT_EQ(tracker.GetBiggestAngleBetweenDisplacementVectors(otherFinger), 0.0);  // map cleared
}

TEST_F(Trackers, MotionVectorTracker) {
    MotionVectorTracker tracker(&engine);
    tracker.SetMinimumDisplacement(0.05);
    auto a = Frame({MakePoint(1, 0.1, 0.1), MakePoint(2, 0.3, 0.1)});
    EXPECT_EQ(tracker.EnoughMotion(a, "test"), nullptr);  // first call: snapshot
    auto b = Frame({MakePoint(1, 0.2, 0.1), MakePoint(2, 0.32, 0.1)});
    EXPECT_EQ(tracker.EnoughMotion(b, "test"), nullptr);  // finger 2 moved too little
    // Motion adds up from the snapshot, not from the last call: finger 2 is now 0.06 from its
    // start in the first frame, though only 0.04 from the second. Every finger must pass 0.05.
    auto c = Frame({MakePoint(1, 0.2, 0.1), MakePoint(2, 0.36, 0.1)});
    const TouchFrame* reference = tracker.EnoughMotion(c, "test");
    ASSERT_NE(reference, nullptr);
    // Point() takes an index, so this is finger 2, at its position in the snapshot frame.
    EXPECT_EQ(reference->Point(1).x, 0.3);
    auto added = Frame({MakePoint(1, 0.5, 0.1), MakePoint(2, 0.6, 0.1), MakePoint(3, 0.9, 0.9)});
    EXPECT_EQ(tracker.EnoughMotion(added, "test"), nullptr);  // finger added: new snapshot
    tracker.Reset();
    // Without the reset these large moves would count as motion; after it the frame merely becomes
    // the new snapshot.
    EXPECT_EQ(tracker.EnoughMotion(Frame({MakePoint(1, 0.9, 0.9), MakePoint(2, 0.1, 0.9), MakePoint(3, 0.1, 0.1)}),
                                   "test"),
              nullptr);
}

// Position, speed and watched edge must all agree. Moving 0.01 in 10 ms is 1 unit per second, so
// the 0.985 to 0.995 case is as fast as the exiting ones and fails on position alone.
TEST_F(Trackers, SingleFingerExit) {
    const struct {
        uint32_t edges;
        double from, to;  // x of the last two frames (y stays 0.25), 10 ms apart
        bool exits;
    } cases[] = {
        {EdgeAll, 0.99, 1.0, true},       // reaches the right limit exactly
        {EdgeAll, 0.985, 0.995, false},   // not on the edge with a zero distance
        {EdgeRight, 0.01, 0.0, false},    // left edge not watched
        {EdgeAll, 0.01, 0.0, true},
        {EdgeAll, 0.999, 1.0, false},     // 0.1 units per second: too slow
    };
    for (const auto& c : cases) {
        SingleFingerEdgeExitTracker tracker(&engine);
        tracker.SetEdges(c.edges);
        // Both outputs start with wrong values, so a case without an exit passes only if the
        // tracker overwrites them with false and -1.
        bool exiting = true;
        int id = 0;
        auto f1 = Frame({MakePoint(4, c.from, 0.25)}, 1000);
        auto f2 = Frame({MakePoint(4, c.to, 0.25)}, 1010);
        tracker.ProcessFrame(f1, nullptr, exiting, id);
        tracker.ProcessFrame(f2, f1, exiting, id);
        EXPECT_EQ(tracker.GetFingerId(), 4);
        // The empty frame is the lift-off, and the exit is decided here from the finger's last
        // position and speed.
        tracker.ProcessFrame(Frame({}, 1020), f2, exiting, id);
        EXPECT_EQ(exiting, c.exits) << c.from << "->" << c.to;
        EXPECT_EQ(id, c.exits ? 4 : -1);
    }
    SingleFingerEdgeExitTracker tracker(&engine);
    bool exiting = false;
    int id = 0;
    auto same1 = Frame({MakePoint(4, 0.99, 0.25)}, 1000);
    auto same2 = Frame({MakePoint(4, 1.0, 0.25)}, 1000);
    tracker.ProcessFrame(same2, same1, exiting, id);
    // No time passed between the frames, so the speed is zero instead of a division by zero.
    EXPECT_EQ(tracker.Velocity(), 0.0);  // equal time stamps
    tracker.ProcessFrame(Frame({MakePoint(1, 0.5, 0.2), MakePoint(2, 0.6, 0.2)}), same2, exiting, id);
    EXPECT_EQ(tracker.GetFingerId(), -1);  // two points reset it
}

// Coordinates are scaled by the longer side, so the shorter one ends at 1000 / 2000 = 0.5. The
// limit is the top on the wide surface and the right on the tall one.
TEST_F(Trackers, SurfaceLimits) {
    const struct {
        int w, h;
        double x, y;
        uint32_t edge;
    } cases[] = {{2000, 1000, 0.5, 0.5, EdgeTop}, {1000, 2000, 0.5, 0.5, EdgeRight}};
    for (const auto& c : cases) {
        engine.SetTouchDeviceInfo({c.w, c.h, 500, 500, 1, -1, -1});
        SingleFingerEdgeExitTracker tracker(&engine);
        tracker.SetEdges(c.edge);
        bool exiting = false;
        int id = 0;
        // Only the coordinate across the watched edge moves, from 0.49 to 0.5 in 10 ms; the other
        // stays at 0.2, away from any limit.
        const bool top = c.edge == EdgeTop;
        auto f1 = Frame({MakePoint(1, top ? 0.2 : 0.49, top ? 0.49 : 0.2)}, 1000);
        auto f2 = Frame({MakePoint(1, top ? 0.2 : c.x, top ? c.y : 0.2)}, 1010);
        tracker.ProcessFrame(f2, f1, exiting, id);
        tracker.ProcessFrame(Frame({}, 1020), f2, exiting, id);
        EXPECT_TRUE(exiting) << c.w << "x" << c.h;
    }
}

TEST_F(Trackers, NFingerExit) {
    NFingerEdgeExitTracker tracker(&engine, 2);
    bool exiting = true;
    // A stale id and a true flag go in, to show that even a frame with too many points clears both
    // outputs.
    std::vector<int> ids{9};
    auto three = Frame({MakePoint(1, 0.1, 0.2), MakePoint(2, 0.2, 0.2), MakePoint(3, 0.3, 0.2)}, 990);
    tracker.ProcessFrame(three, nullptr, exiting, ids);
    EXPECT_FALSE(exiting);
    EXPECT_TRUE(ids.empty());
    auto f1 = Frame({MakePoint(1, 0.5, 0.2), MakePoint(2, 0.98, 0.2)}, 1000);
    auto f2 = Frame({MakePoint(1, 0.5, 0.2), MakePoint(2, 0.99, 0.2)}, 1010);
    auto f3 = Frame({MakePoint(1, 0.5, 0.2), MakePoint(2, 1.0, 0.2)}, 1020);
    // Finger 2 left at the right limit while finger 1 stays down; an exit does not need all
    // fingers to lift.
    auto lifted = Frame({MakePoint(1, 0.5, 0.2)}, 1030);
    tracker.ProcessFrame(f2, f1, exiting, ids);
    tracker.ProcessFrame(f3, f2, exiting, ids);
    tracker.ProcessFrame(lifted, f3, exiting, ids);
    EXPECT_TRUE(exiting);
    EXPECT_EQ(ids, std::vector<int>{2});
    tracker.ProcessFrame(three, lifted, exiting, ids);  // more points than trackers: ignored
    EXPECT_FALSE(exiting);
}

} // namespace
} // namespace gesture
