/*
 * Exercises the geometry, matching and bookkeeping of a touch frame without a device behind it.
 * Each test builds small frames by hand, mostly an earlier and a later one, and asks the later one
 * what changed. Fingers are matched between frames by id, not by position in the frame. The later
 * tests cover the frame's ten slots, which live points share with rejected ones stored away, and
 * the measures that compare two frames.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CrossPlatform/GestureLibrary/TouchFrameNoDevice.h"
#include "CrossPlatform/GestureLibrary/tests/TestEngine.h"

namespace gesture {
namespace {

using testing::MakePoint;

class TouchFrameTest : public ::testing::Test {
protected:
    // The frames have no engine behind them, and each one draws the next number from the shared
    // counter. The time stays 0 unless the test compares velocities.
    std::shared_ptr<TouchFrameNoDevice> Frame(std::initializer_list<TouchPoint> points, uint64_t time = 0) {
        auto frame = std::make_shared<TouchFrameNoDevice>(counter, nullptr);
        for (const TouchPoint& p : points) frame->AddPoint(p);
        frame->SetTimeStamp(time);
        return frame;
    }
    uint64_t counter = 0;
};

TEST_F(TouchFrameTest, EmptyFrameMeasures) {
    auto empty = Frame({});
    EXPECT_EQ(empty->Centroid(), vector2f(0, 0));
    // True for an empty frame because no finger breaks the condition, so a caller that needs a
    // finger has to check the count as well.
    EXPECT_TRUE(empty->AllFingersResting());
    EXPECT_FALSE(empty->HasRestingFingers());
    EXPECT_EQ(empty->VerticalSpan(), 0.0);
    // -1 marks a frame without points, which differs from the 0 given when there is no earlier
    // frame at all.
    EXPECT_EQ(empty->BiggestAngleFromDisplacementVectors(Frame({}), nullptr, nullptr), -1.0);
}

TEST_F(TouchFrameTest, ConstructionNumbersFromTheCounter) {
    // The frame takes the value the counter had and then advances it, so 41 becomes its number and
    // 42 is left for the next one.
    counter = 41;
    auto frame = Frame({});
    EXPECT_EQ(frame->FrameNumber(), 41u);
    EXPECT_EQ(counter, 42u);
}

TEST_F(TouchFrameTest, BiggestAngleOfOneAndOfOpposingFingers) {
    auto before = Frame({MakePoint(1, 0.5, 0.5)});
    auto after = Frame({MakePoint(1, 0.6, 0.5)});
    // One finger has no partner to compare with and gives a full turn, 2 pi, which is more than
    // two opposing fingers can reach (pi).
    EXPECT_NEAR(after->BiggestAngleFromDisplacementVectors(before, nullptr, nullptr), 2 * kPi, 1e-12);

    auto twoBefore = Frame({MakePoint(1, 0.4, 0.5), MakePoint(2, 0.6, 0.5)});
    auto twoAfter = Frame({MakePoint(1, 0.3, 0.5), MakePoint(2, 0.7, 0.5)});
    int first = 0, second = 0;
    EXPECT_NEAR(twoAfter->BiggestAngleFromDisplacementVectors(twoBefore, &first, &second), kPi, 1e-12);
    EXPECT_NE(first, second);
    EXPECT_EQ(twoAfter->BiggestAngleFromDisplacementVectors(TouchFramePtr{}, nullptr, nullptr), 0.0);
}

TEST_F(TouchFrameTest, VerticalSpan) {
    EXPECT_EQ(Frame({MakePoint(1, 0.2, 0.3)})->VerticalSpan(), 0.0);
    // For a single point at 500 the low end stays at 1, so the span is 500 - 1 = 499. The measure
    // is meant for normalized y values up to 1.
    EXPECT_EQ(Frame({MakePoint(1, 0.2, 500)})->VerticalSpan(), 499.0);
}

TEST_F(TouchFrameTest, NormalizeByOriginCorner) {
    const struct {
        int origin;
        double x, y;
    } cases[] = {{1, 0.25, 0.125}, {2, 0.75, 0.375}, {3, 0.25, 0.375}, {4, 0.75, 0.125}};
    // Both axes are divided by the width, 2000, which keeps the proportions: x is 500 / 2000 =
    // 0.25 and y is 250 / 2000 = 0.125. A flipped axis is turned before the division, so y becomes
    // (1000 - 250) / 2000 = 0.375. Origin 2 flips both axes, 3 only y and 4 only x.
    for (const auto& c : cases) {
        auto frame = Frame({MakePoint(3, 500, 250)});
        frame->Normalize(c.origin, 2000, 1000);
        EXPECT_DOUBLE_EQ(frame->Point(0).x, c.x) << c.origin;
        EXPECT_DOUBLE_EQ(frame->Point(0).y, c.y) << c.origin;
        EXPECT_EQ(frame->Point(0).fingerId, 3);
    }
}

TEST_F(TouchFrameTest, NormalizeWithoutGeometryLeavesPointsFinite) {
    auto frame = Frame({MakePoint(1, 500, 250)});
    // Negative sizes leave the point untouched. Zero sizes must not divide it into infinity or
    // NaN.
    frame->Normalize(1, -1, -1);
    EXPECT_EQ(frame->Point(0).x, 500);
    frame->Normalize(1, 0, 0);
    EXPECT_TRUE(std::isfinite(frame->Point(0).x));
}

TEST_F(TouchFrameTest, BiggestMoveFailures) {
    auto origin = Frame({MakePoint(1, 0, 0)});
    auto moved = Frame({MakePoint(1, 0.1, 0.1)});
    vector2f move;
    int index = 7;
    // A move that starts at exactly (0, 0) is not counted, though it is as long as the one from
    // (0.2, 0.2) accepted below. A failed call also overwrites the old index with -1.
    EXPECT_FALSE(moved->CalculateBiggestMove(origin, move, index, -1));
    EXPECT_EQ(index, -1);
    auto before = Frame({MakePoint(1, 0.2, 0.2)});
    EXPECT_FALSE(moved->CalculateBiggestMove(before, move, index, 1));
    EXPECT_EQ(move, vector2f(0, 0));
    EXPECT_TRUE(moved->CalculateBiggestMove(before, move, index, -1));
    EXPECT_EQ(index, 0);
    // New position minus old, 0.1 - 0.2, so the sign gives the direction.
    EXPECT_NEAR(move.x, -0.1, 1e-12);
}

TEST_F(TouchFrameTest, AddedPoints) {
    auto before = Frame({MakePoint(1, 0.1, 0.1), MakePoint(2, 0.2, 0.2)});
    auto swapped = Frame({MakePoint(1, 0.1, 0.1), MakePoint(3, 0.3, 0.3)});
    // Id 3 is new, but the number of points has not grown, so an exchanged finger is not reported
    // as added.
    EXPECT_TRUE(swapped->AddedPoints(before).empty());
    auto grown = Frame({MakePoint(2, 0.1, 0.1), MakePoint(1, 0.2, 0.2), MakePoint(5, 0.3, 0.3)});
    // Ids 1 and 2 have changed places and are still recognized, so only 5 is new. Without an
    // earlier frame each id counts as added, in frame order.
    EXPECT_EQ(grown->AddedPoints(before), std::vector<int>{5});
    EXPECT_EQ(grown->AddedPoints(nullptr), (std::vector<int>{2, 1, 5}));
}

TEST_F(TouchFrameTest, FingerIdMatching) {
    auto a = Frame({MakePoint(1, 0.1, 0.1)});
    auto b = Frame({MakePoint(1, 0.1, 0.1), MakePoint(2, 0.2, 0.2)});
    // One id of a found in the larger frame is enough here, while FingerIdsMatch wants equal
    // frames and refuses even two empty ones.
    EXPECT_TRUE(TouchFrame::FingerIdsMatchAllFingers(a, b));
    EXPECT_TRUE(TouchFrame::FingerIdsMatchAllFingers(b, nullptr));
    EXPECT_FALSE(TouchFrame::FingerIdsMatchAllFingers(b, Frame({MakePoint(7, 0, 0)})));
    EXPECT_FALSE(a->FingerIdsMatch(b));
    EXPECT_FALSE(Frame({})->FingerIdsMatch(Frame({})));
}

TEST_F(TouchFrameTest, VelocitiesWithEqualTimeStampsClearTheMap) {
    auto before = Frame({MakePoint(1, 0.1, 0.1)}, 100);
    auto after = Frame({MakePoint(1, 0.2, 0.1)}, 100);
    std::map<int, double> velocities{{9, 1.0}};
    int fastest = 3;
    // No time has passed, so there is nothing to divide by. The old entry for finger 9 must go
    // too, or a caller would read a stale speed.
    EXPECT_FALSE(after->CalculateVelocities(before, velocities, fastest));
    EXPECT_TRUE(velocities.empty());
    after->SetTimeStamp(110);
    EXPECT_TRUE(after->CalculateVelocities(before, velocities, fastest));
    // 0.1 in 10 ms is 10 per second. Both the map key and fastest are the finger id, 1, and not
    // its index, 0.
    EXPECT_NEAR(velocities[1], 10.0, 1e-9);
    EXPECT_EQ(fastest, 1);
}

TEST_F(TouchFrameTest, RejectedFingerGoesToTheLastSlotOfAFullFrame) {
    auto frame = Frame({});
    for (int id = 1; id <= 10; ++id) frame->AddPoint(MakePoint(id, id * 0.05, 0.5));
    // The other nine close the gap in their old order, and finger 4 waits in the last slot. It
    // still counts in the total and comes back behind the live points, at index 9.
    frame->SetRejectedFinger(4, true);
    EXPECT_TRUE(frame->RemoveRejectedFingers(true));
    ASSERT_EQ(frame->PointCount(), 9);
    const int expected[] = {1, 2, 3, 5, 6, 7, 8, 9, 10};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(frame->Point(i).fingerId, expected[i]);
    EXPECT_EQ(frame->TotalPointCount(), 10);
    EXPECT_TRUE(frame->HadRejectedFingers());
    frame->AddRejectedFingersBack();
    EXPECT_EQ(frame->Point(9).fingerId, 4);
}

TEST_F(TouchFrameTest, StoredPointsComeBackInReverseOrderAndKeepTheCachedCentroid) {
    auto frame = Frame({MakePoint(1, 0.1, 0.1), MakePoint(2, 0.3, 0.3), MakePoint(3, 0.5, 0.5)});
    frame->SetRejectedFinger(1, true);
    frame->SetRejectedFinger(3, true);
    frame->RemoveRejectedFingers(true);
    const vector2f whileAway = frame->Centroid();
    EXPECT_EQ(whileAway, vector2f(0.3, 0.3));
    frame->AddRejectedFingersBack();
    EXPECT_EQ(frame->TotalPointCount(), 3);
    // Finger 1 was put away before finger 3 and comes back after it, so the order is now 2, 3, 1.
    // Code that keeps an index across the removal would point at another finger.
    EXPECT_EQ(frame->Point(1).fingerId, 3);
    EXPECT_EQ(frame->Point(2).fingerId, 1);
    EXPECT_EQ(frame->Centroid(), whileAway);
}

TEST_F(TouchFrameTest, FullFrameDropsExtraPointsAndStores) {
    auto frame = Frame({});
    // Points 11 and 12 are dropped silently, so the first ten stay.
    for (int id = 1; id <= 12; ++id) frame->AddPoint(MakePoint(id, 0.1, 0.1));
    EXPECT_EQ(frame->PointCount(), 10);
    frame->StoreRejectedFinger(3);  // no free slot: nothing happens
    EXPECT_EQ(frame->TotalPointCount(), 10);
    EXPECT_EQ(frame->Point(9).fingerId, 10);
    // Outside the count: empty point, nothing written, distance 0.
    EXPECT_EQ(frame->Point(10).fingerId, 0);
    EXPECT_EQ(frame->Point(-1).fingerId, 0);
    frame->SetPoint(12, MakePoint(99, 1, 1));
    EXPECT_EQ(frame->Distance(11, frame), 0.0);
    // Once a point is stored, the tail is closed to new points.
    frame->RemovePointFromId(10);
    // Takes the one slot freed by removing id 10. Once id 9 has left the live points, 20 fits in
    // and 21 is dropped, because the stored point still holds the last slot.
    frame->StoreRejectedFinger(9);
    frame->RemovePointFromId(9);
    frame->AddPoint(MakePoint(20, 0.2, 0.2));
    frame->AddPoint(MakePoint(21, 0.2, 0.2));
    EXPECT_EQ(frame->TotalPointCount(), 10);
    frame->AddRejectedFingersBack();
    EXPECT_EQ(frame->Point(9).fingerId, 9);
}

TEST_F(TouchFrameTest, DisplacementPrefersStoredPoints) {
    auto before = Frame({MakePoint(1, 0.1, 0.1), MakePoint(2, 0.5, 0.5)});
    before->StoreRejectedFinger(2);
    // Finger 2 is now in the earlier frame twice, stored at (0.5, 0.5) and live at (0.4, 0.4). The
    // expected 0.1 is 0.6 - 0.5, taken from the stored one; the live one would give 0.2.
    before->SetPoint(1, MakePoint(2, 0.4, 0.4));
    auto after = Frame({MakePoint(2, 0.6, 0.5), MakePoint(3, 0.9, 0.9)});
    after->CalculateDisplacementVectors(before);
    vector2f v;
    ASSERT_TRUE(after->DisplacementVectorFromId(2, v));
    EXPECT_NEAR(v.x, 0.1, 1e-12);
    EXPECT_NEAR(v.y, 0.0, 1e-12);
    // Finger 3 has no earlier position and so no vector, whether asked for by id or by index;
    // index 5 lies outside the frame.
    EXPECT_FALSE(after->DisplacementVectorFromId(3, v));
    EXPECT_FALSE(after->DisplacementVectorFromIndex(1, v));
    EXPECT_FALSE(after->DisplacementVectorFromIndex(5, v));
}

TEST_F(TouchFrameTest, WeightedMeasures) {
    auto before = Frame({MakePoint(1, 0.4, 0.5), MakePoint(2, 0.6, 0.5)});
    auto spread = Frame({MakePoint(1, 0.3, 0.5), MakePoint(2, 0.7, 0.5)});
    // Each finger goes from 0.1 to 0.2 away from the common centre, so spreading counts as
    // positive and pinching as negative.
    EXPECT_NEAR(spread->WeightedDistanceFromCentroid(before), 0.1, 1e-12);
    EXPECT_NEAR(before->WeightedDistanceFromCentroid(spread), -0.1, 1e-12);
    auto moved = Frame({MakePoint(1, 0.5, 0.5), MakePoint(2, 0.6, 0.5)});
    const vector2f wd = moved->WeightedDistance(before);
    // Only one of the two fingers moved, yet the result is its full 0.1 and not the plain mean of
    // 0.05: a still finger does not dilute the motion.
    EXPECT_NEAR(wd.x, 0.1, 1e-12);
    EXPECT_NEAR(moved->WeightedAbsoluteDistance(before), 0.1, 1e-12);
    EXPECT_EQ(moved->WeightedDistance(nullptr), vector2f(0, 0));
}

TEST_F(TouchFrameTest, AccumulateVelocityHalvesTowardsTheBiggestMove) {
    auto before = Frame({MakePoint(1, 0.1, 0.1)}, 100);
    auto after = Frame({MakePoint(1, 0.2, 0.1)}, 110);
    vector2f velocity{2.0, 0.0};
    EXPECT_TRUE(after->AccumulateVelocity(before, velocity));
    // The old value and the new speed of 0.1 / 0.010 s = 10 count half each, which gives 6. With
    // equal time stamps the call fails instead.
    EXPECT_NEAR(velocity.x, 0.5 * 2.0 + 0.5 * 10.0, 1e-9);
    after->SetTimeStamp(100);
    EXPECT_FALSE(after->AccumulateVelocity(before, velocity));
}

} // namespace
} // namespace gesture
