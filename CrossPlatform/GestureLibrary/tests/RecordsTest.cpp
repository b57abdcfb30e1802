#include <gtest/gtest.h>

#include <cstring>

#include "CrossPlatform/GestureLibrary/GestureInfo.h"
#include "CrossPlatform/GestureLibrary/GestureNames.h"
#include "CrossPlatform/GestureLibrary/GestureResults.h"
#include "CrossPlatform/GestureLibrary/MathUtils.h"
#include "CrossPlatform/GestureLibrary/Pool.h"
#include "CrossPlatform/GestureLibrary/StringFormat.h"
#include "CrossPlatform/GestureLibrary/TouchDeviceInfo.h"

namespace gesture {
namespace {

TEST(GestureRecords, FreshGestureInfoIsZeroButWinFactor) {
    GestureInfo fresh;
    EXPECT_EQ(fresh.winFactor, 1.4);
    fresh.winFactor = 0.0;
    // Compare field by field: padding bytes carry no meaning.
    EXPECT_EQ(fresh.gestureId, GestureNone);
    EXPECT_EQ(fresh.status, gestureInactive);
    EXPECT_FALSE(fresh.tracking);
    for (double GestureInfo::*field : {&GestureInfo::confidence, &GestureInfo::startThreshold, &GestureInfo::x,
                                       &GestureInfo::y, &GestureInfo::deltaX, &GestureInfo::deltaY,
                                       &GestureInfo::velocityX, &GestureInfo::velocityY, &GestureInfo::angle,
                                       &GestureInfo::zoomFactor, &GestureInfo::progress, &GestureInfo::surfaceSize}) {
        EXPECT_EQ(fresh.*field, 0.0);
    }
    EXPECT_EQ(fresh.callbackDelay, 0u);
    EXPECT_EQ(fresh.hint, 0u);
    EXPECT_EQ(fresh.flickFingerCount, 0u);
}

TEST(GestureRecords, ResultsStartEmpty) {
    GestureResults results;
    EXPECT_EQ(results.pointCount, 0u);
    EXPECT_EQ(results.gestureCount, 0u);
    EXPECT_EQ(results.gestures[14].winFactor, 1.4);
    EXPECT_EQ(results.points[9].fingerId, 0);
}

TEST(GestureRecords, NewDeviceInfoHoldsUnsetWords) {
    const TouchDeviceInfo info;
    EXPECT_EQ(info.width, -1);
    EXPECT_EQ(info.height, -1);
    EXPECT_EQ(info.dpiX, -1);
    EXPECT_EQ(info.dpiY, -1);
    EXPECT_EQ(info.origin, 0);
    EXPECT_EQ(info.word6, -1);
    EXPECT_EQ(info.word7, -1);
}

struct NameCase {
    const char* (*lookup)(uint32_t);
    uint32_t value;
    const char* text;
};

TEST(GestureNames, TablesAndFallbacks) {
    const NameCase cases[] = {
        {GestureNameOf, 0, "GestureNone"},
        {GestureNameOf, 26, "Gesture2FingersOnTapArea"},
        {GestureNameOf, 27, "unknown gesture"},
        {GestureNameOf, 30, "Gesture1FingerHorizontalSwipe"},
        {GestureNameOf, 31, "unknown gesture"},
        {GestureStatusNameOf, 7, "gestureFailed"},
        {GestureStatusNameOf, 8, "unknown status"},
        {GestureDirectionNameOf, 8, "directionCCW"},
        {GestureDirectionNameOf, 9, "unknown direction"},
        {ProductNameOf, 0, "Ravik"},
        {ProductNameOf, 3, "Vunel"},
        {ProductNameOf, 5, "<unknown product>"},
        {FailureTextOf, 0, ""},
        {FailureTextOf, 6, "transitionTooSlow"},
        {FailureTextOf, 7, ""},
    };
    for (const NameCase& c : cases) EXPECT_STREQ(c.lookup(c.value), c.text) << c.value;
}

TEST(Pool, HandsOutLastFreedBlockFirst) {
    Pool pool(100, 4);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    pool.Deallocate(b);
    EXPECT_EQ(pool.Allocate(), b);
    EXPECT_NE(a, b);
    EXPECT_EQ(pool.BlocksHandedOut(), 2u);
    pool.Deallocate(a);
    pool.Deallocate(b);
    EXPECT_EQ(pool.BlocksHandedOut(), 0u);
}

TEST(Pool, FallsBackToCountedHeapBlocks) {
    Pool pool(64, 64);
    std::vector<void*> blocks;
    for (int i = 0; i < 64; ++i) blocks.push_back(pool.Allocate());
    void* extra = pool.Allocate();
    EXPECT_EQ(pool.HeapCount(), 1u);
    pool.Deallocate(extra);
    EXPECT_EQ(pool.HeapCount(), 0u);
    EXPECT_EQ(pool.BlocksHandedOut(), 64u);
    for (void* b : blocks) pool.Deallocate(b);
    EXPECT_EQ(pool.BlocksHandedOut(), 0u);
}

TEST(Pool, EmptyPoolServesFromHeap) {
    Pool pool(32, 0);
    void* block = pool.Allocate();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(pool.HeapCount(), 1u);
    pool.Deallocate(block);
    EXPECT_EQ(pool.HeapCount(), 0u);
}

TEST(VectorMaths, Angles) {
    const struct {
        vector2f a, b;
        double expected;
    } cases[] = {
        {{1, 0}, {0, 1}, kPi / 2},
        {{0, 1}, {1, 0}, -kPi / 2},
        {{1, 0}, {-1, 0}, kPi},
        {{0, 0}, {1, 0}, 0.0},
        {{1, 1}, {0, 0}, 0.0},
    };
    for (const auto& c : cases) EXPECT_NEAR(vector2f::angle(c.a, c.b), c.expected, 1e-12);
    EXPECT_NEAR(vector2f(0, -1).vectorAngle(), 3 * kPi / 2, 1e-12);
    EXPECT_EQ(vector2f(1, 0).vectorAngle(), 0.0);
    EXPECT_EQ(vector2f(0, 0).vectorAngle(), 0.0);
}

TEST(StringFormat, LongTextComesBackWhole) {
    const std::string long_text(250, 'x');
    EXPECT_EQ(string_format("%s!", long_text.c_str()), long_text + "!");
    EXPECT_EQ(string_format("%d_FINGER_HORZ_SWIPE_GESTURE_ENABLE", 3), "3_FINGER_HORZ_SWIPE_GESTURE_ENABLE");
}

} // namespace
} // namespace gesture
