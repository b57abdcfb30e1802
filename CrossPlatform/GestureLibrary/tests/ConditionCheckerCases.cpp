/*
 * Checks a timer that confirms a condition once it has held without a break for N time units, and
 * two static helpers that snap an angle to an axis and clear the coordinate across it. The timer
 * rows run in order on one checker, so each result depends on the rows before it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CrossPlatform/GestureLibrary/ConditionChecker.h"
#include "CrossPlatform/GestureLibrary/GestureRecognizer.h"

namespace gesture {
namespace {

struct Check {
    uint32_t time;
    bool condition;
    bool confirmed;
};

template <uint32_t N>
void RunChecks(const std::vector<Check>& checks) {
    ConditionChecker<N> checker;
    for (const Check& c : checks) {
        SCOPED_TRACE(::testing::Message() << "t=" << c.time << " condition=" << c.condition);
        EXPECT_EQ(checker.ConditionChecked(c.time, c.condition), c.confirmed);
    }
}

// The wait is counted from the first true row: 49 - 0 is too short and 50 - 0 confirms. After the
// break at 60 the count starts from 70, so 119 gives 49 and 120 gives 50.
TEST(ConditionChecker, ConfirmsOnlyAfterAnUnbrokenHold) {
    RunChecks<50>({{0, true, false},
             {30, true, false},
             {49, true, false},
             {50, true, true},
             {55, true, true},
             {60, false, false},  // a break resets
             {70, true, false},   // and only starts a new wait
             {119, true, false},
             {120, true, true}});
    RunChecks<100>({{0, false, false}, {10, true, false}, {50, false, false}, {60, true, false}, {160, true, true}});
    RunChecks<200>({{5, true, false}, {204, true, false}, {205, true, true}});
}

TEST(ConditionChecker, MeasuresAcrossAClockWrap) {
    // The elapsed time carries over the 32-bit wrap: 0x10 - 0xFFFFFFF0 is 32, still short, and
    // 0x22 - 0xFFFFFFF0 is 50, which confirms.
    RunChecks<50>({{0xFFFFFFF0u, true, false}, {0x10, true, false}, {0x22, true, true}});
}

TEST(ConditionChecker, ResetReturnsToIdle) {
    ConditionChecker<50> checker;
    checker.ConditionChecked(0, true);
    EXPECT_TRUE(checker.ConditionChecked(50, true));
    checker.Reset();
    // Without the reset, 60 would still count from 0 and be confirmed; instead a new wait begins
    // here.
    EXPECT_FALSE(checker.ConditionChecked(60, true));
    EXPECT_EQ(checker.Phase(), ConditionChecker<50>::Pending);
}

TEST(SnapAngle, StrictBoundsAroundTheFourAxes) {
    const struct {
        double angle;
        eGestureDirection direction;
    } cases[] = {{45, directionNone},  {100, directionUp},  {346, directionRight}, {15, directionNone},
                 {75, directionNone},  {14.9, directionRight}, {0, directionRight}, {180, directionLeft},
                 {255.1, directionDown}, {285, directionNone}, {345, directionNone}};
    // The tolerance is 15 degrees and excludes its bounds: 346 is 14 away from 360 and snaps
    // right, while 345 is exactly 15 away and gives none.
    for (const auto& c : cases) EXPECT_EQ(GestureRecognizer::SnapAngle(c.angle, 15), c.direction) << c.angle;
}

TEST(SnapCoordinates, ZeroesTheOtherAxis) {
    const struct {
        eGestureDirection direction;
        double x, y;
    } cases[] = {{directionUp, 0, 2},    {directionDown, 0, 2},    {directionLeft, 1, 0},
                 {directionRight, 1, 0}, {directionNone, 1, 2},    {directionExpand, 1, 2}};
    for (const auto& c : cases) {
        // Set afresh for each row because the call changes both in place.
        double x = 1, y = 2;
        GestureRecognizer::SnapCoordinates(c.direction, x, y);
        EXPECT_EQ(x, c.x) << c.direction;
        EXPECT_EQ(y, c.y) << c.direction;
    }
}

} // namespace
} // namespace gesture
