/*
 * Checks which contacts the touchpad thumb rejector marks as thumbs, judging by size, height on
 * the pad, time, motion and the other fingers. Each test passes frames through one helper that
 * computes displacements against the frame before and then lets the rejector tag the new one. The
 * rejector remembers contacts between frames, so the order and times of the calls matter, and an
 * empty frame is used to lift the fingers between two scenes. Results are read from the flags on
 * the points and from the engine's properties.
 */
#include <gtest/gtest.h>

#include "CrossPlatform/GestureLibrary/TouchPadThumbRejector.h"
#include "CrossPlatform/GestureLibrary/tests/TestEngine.h"

namespace gesture {
namespace {

using testing::MakePoint;
using testing::TestEngine;

// About 0.831, the pad's height in units of its width. Positions run from 0 to 1 in x and from 0
// at the bottom to kAspect at the top in y.
constexpr double kAspect = 2356.0 / 2835.0;

class ThumbRejector : public ::testing::Test {
protected:
    ThumbRejector() {
        engine.SetTouchDeviceInfo({2835, 2356, 600, 600, 1, 10, -1});
        // The 120.0 is the divisor behind the defaults checked below, such as 20.0 / 120.
        rejector = std::make_shared<TouchPadThumbRejector>(&engine, 120.0);
    }
    // Tags one frame (displacements against the frame before); answers it.
    TouchFramePtr Tag(std::initializer_list<TouchPoint> points, uint64_t time) {
        // Clones a temporary frame into the engine's pool, so that the rejector gets a pooled
        // frame like the engine's own.
        auto frame = RavikTouchFrame(counter, &engine).cloneIdentical(engine.FramePool());
        for (const TouchPoint& p : points) frame->AddPoint(p);
        frame->SetTimeStamp(time);
        // Has to come before the tagging, so the rejector finds the motion on the frame. For the
        // first frame previous is still null.
        frame->CalculateDisplacementVectors(previous);
        rejector->TagRejectedFingers(frame);
        previous = frame;
        return frame;
    }
    // Asks for both flags, so a contact rejected without being marked as a thumb does not pass.
    bool Thumb(const TouchFramePtr& frame, int id) const {
        const TouchPoint p = frame->PointFromId(id);
        return p.rejected && p.thumb;
    }
    int AloneEvent() const { return engine.GetProperty<int>(TouchPadThumbRejector::ThumbAloneRejectedEvent); }

    TestEngine engine;
    std::shared_ptr<TouchPadThumbRejector> rejector;
    TouchFramePtr previous;
    uint64_t counter = 0;
};

// Uses the raw ids instead of the named constants, so a changed number fails here even when the
// names still compile.
TEST_F(ThumbRejector, RegistersItsProperties) {
    const struct {
        uint32_t id;
        double value;
    } reals[] = {{10005, 20.0 / 120}, {10006, 10.0 / 120}, {10007, 25.0 / 120}, {10008, 20.0 / 120}, {10009, 1.0 / 120}};
    for (const auto& r : reals) EXPECT_DOUBLE_EQ(engine.GetProperty<double>(r.id), r.value);
    EXPECT_TRUE(engine.GetProperty<bool>(10010));
    EXPECT_FALSE(engine.GetProperty<bool>(10011));
    EXPECT_EQ(engine.GetProperty<int>(10012), 320);
    EXPECT_EQ(engine.GetProperty<int>(10014), 0);
}

TEST_F(ThumbRejector, MinimumHeightTable) {
    EXPECT_DOUBLE_EQ(rejector->GetMinimumThumbHeight(0.5, 0.0), 0.0);               // bottom row
    EXPECT_DOUBLE_EQ(rejector->GetMinimumThumbHeight(0.5, kAspect), 20.0);          // top row
    EXPECT_DOUBLE_EQ(rejector->GetMinimumThumbHeight(0.0, kAspect * 0.5), 4.0);     // row 10, column 0
    EXPECT_DOUBLE_EQ(rejector->GetMinimumThumbHeight(1.0, kAspect * 0.5), 4.0);     // column 10
    // Rows count down from the top over 20 steps, so 0.15 of the height gives row (1 - 0.15) * 20
    // = 17. Columns are x * 10, which puts x = 0.05 halfway between columns 0 and 1.
    EXPECT_DOUBLE_EQ(rejector->GetMinimumThumbHeight(0.5, kAspect * 0.15), 6.5);    // row 17
    EXPECT_DOUBLE_EQ(rejector->GetMinimumThumbHeight(-3.0, -1.0), 0.0);             // clamped
    EXPECT_NEAR(rejector->GetMinimumThumbHeight(0.05, kAspect * 0.5), 7.5, 1e-9);  // between columns 0 and 1
}

TEST_F(ThumbRejector, LoneThumbAfterItsMinimumTime) {
    const TouchPoint thumb = MakePoint(3, 0.5, 0.02, 4, 4);
    EXPECT_FALSE(Thumb(Tag({thumb}, 1000), 3));
    // 319 ms after the first touch is too short and 320 is enough. The event property turns to 1
    // in the same frame as the rejection and falls back once the pad is empty.
    EXPECT_FALSE(Thumb(Tag({thumb}, 1319), 3));
    EXPECT_EQ(AloneEvent(), 0);
    EXPECT_TRUE(Thumb(Tag({thumb}, 1320), 3));
    EXPECT_EQ(AloneEvent(), 1);
    Tag({}, 1400);
    EXPECT_EQ(AloneEvent(), 0);
}

TEST_F(ThumbRejector, HighContactNeedsTheTopSize) {
    const double y = kAspect * 0.6;
    Tag({MakePoint(3, 0.5, y, 19, 19)}, 1000);
    // 400 ms are well past the minimum time, so size alone decides at this height: 19 is not
    // enough, 20 is. The second contact has a new id and follows an empty frame, so it is timed
    // afresh.
    EXPECT_FALSE(Thumb(Tag({MakePoint(3, 0.5, y, 19, 19)}, 1400), 3));
    Tag({}, 1500);
    Tag({MakePoint(4, 0.5, y, 20, 20)}, 2000);
    EXPECT_TRUE(Thumb(Tag({MakePoint(4, 0.5, y, 20, 20)}, 2400), 4));
}

TEST_F(ThumbRejector, MovingThumbStopsBeingRejectedUntilItRests) {
    Tag({MakePoint(3, 0.5, 0.02, 4, 4)}, 1000);
    ASSERT_TRUE(Thumb(Tag({MakePoint(3, 0.5, 0.02, 4, 4)}, 1400), 3));
    EXPECT_TRUE(Thumb(Tag({MakePoint(3, 0.505, 0.02, 4, 4)}, 1410), 3));  // 0.005 < 1/120
    // The step from the last frame is only 0.005. The limit of 1/120, about 0.0083, is passed
    // because the distance counts from where the thumb lay at 0.5.
    EXPECT_FALSE(Thumb(Tag({MakePoint(3, 0.51, 0.02, 4, 4)}, 1420), 3));  // 0.01 > 1/120
    EXPECT_FALSE(Thumb(Tag({MakePoint(3, 0.51, 0.02, 4, 4)}, 1430), 3));  // still beyond, though still
    TouchPoint resting = MakePoint(3, 0.51, 0.02, 4, 4);
    resting.resting = true;
    // The resting flag ends the exemption, although the thumb is still 0.01 from its first place.
    EXPECT_TRUE(Thumb(Tag({resting}, 1440), 3));
}

TEST_F(ThumbRejector, LowerFingerOfTwoOnItsSide) {
    const TouchPoint thumb = MakePoint(1, 0.2, 0.05, 9, 9);
    const TouchPoint finger = MakePoint(2, 0.6, 0.5, 3, 3);
    Tag({thumb, finger}, 1000);
    EXPECT_TRUE(Thumb(Tag({thumb, finger}, 1320), 1));

    Tag({}, 2000);
    // With this set, a thumb to the right of the other finger is not taken, even though it is as
    // low and as large as the left one and has waited 400 ms.
    engine.SetProperty<int>(TouchPadThumbRejector::RightHandedOnly, 1);
    const TouchPoint rightThumb = MakePoint(5, 0.8, 0.05, 9, 9);
    const TouchPoint leftFinger = MakePoint(6, 0.4, 0.5, 3, 3);
    Tag({rightThumb, leftFinger}, 3000);
    EXPECT_FALSE(Thumb(Tag({rightThumb, leftFinger}, 3400), 5));
}

TEST_F(ThumbRejector, ThumbBelowThreeFingersAtOnce) {
    const TouchPoint thumb = MakePoint(1, 0.1, 0.05, 12, 12);
    const TouchPoint a = MakePoint(2, 0.3, 0.5, 5, 5);
    const TouchPoint b = MakePoint(3, 0.4, 0.52, 5, 5);
    const TouchPoint c = MakePoint(4, 0.5, 0.5, 5, 5);
    // With three fingers above it the thumb is taken in its very first frame, with no minimum
    // time.
    auto frame = Tag({thumb, a, b, c}, 1000);
    EXPECT_TRUE(Thumb(frame, 1));
    EXPECT_FALSE(frame->PointFromId(3).rejected);

    Tag({}, 1100);
    // Same size and x as the thumb before; only the height differs, 0.45 against the fingers at
    // about 0.5.
    const TouchPoint close = MakePoint(7, 0.1, 0.45, 12, 12);  // too near the fingers' line
    EXPECT_FALSE(Thumb(Tag({close, a, b, c}, 1200), 7));
}

TEST_F(ThumbRejector, SixFingersAreNotSearched) {
    // The first contact is as low and large as the thumb of the four-contact test, so only the
    // number of contacts keeps it from being tagged.
    auto frame = Tag({MakePoint(1, 0.05, 0.02, 12, 12), MakePoint(2, 0.2, 0.5), MakePoint(3, 0.3, 0.5),
                      MakePoint(4, 0.4, 0.5), MakePoint(5, 0.5, 0.5), MakePoint(6, 0.6, 0.5)},
                     1000);
    for (int i = 0; i < frame->PointCount(); ++i) EXPECT_FALSE(frame->Point(i).rejected);
}

TEST_F(ThumbRejector, LockNeedsATaggedThumbAndEnablingResets) {
    engine.SetProperty<bool>(TouchPadThumbRejector::Locked, true);
    EXPECT_NE(engine.TraceText().find("Not thumb currently tagged"), std::string::npos);
    EXPECT_TRUE(engine.GetProperty<bool>(TouchPadThumbRejector::Locked));  // the property holds; the lock was refused

    Tag({MakePoint(3, 0.5, 0.02, 4, 4)}, 1000);
    ASSERT_TRUE(Thumb(Tag({MakePoint(3, 0.5, 0.02, 4, 4)}, 1400), 3));
    // Turned off and on again around one frame. The event must read 0 right after enabling, before
    // another frame is tagged.
    engine.SetProperty<bool>(TouchPadThumbRejector::Enabled, false);
    Tag({MakePoint(3, 0.5, 0.02, 4, 4)}, 1500);
    engine.SetProperty<bool>(TouchPadThumbRejector::Enabled, true);
    EXPECT_EQ(AloneEvent(), 0);
}

TEST_F(ThumbRejector, FourFingerSwipeKeepsTheThumb) {
    const TouchPoint thumb = MakePoint(1, 0.1, 0.05, 12, 12);
    const TouchPoint a = MakePoint(2, 0.3, 0.5, 5, 5);
    const TouchPoint b = MakePoint(3, 0.4, 0.52, 5, 5);
    const TouchPoint c = MakePoint(4, 0.5, 0.5, 5, 5);
    ASSERT_TRUE(Thumb(Tag({thumb, a, b, c}, 1000), 1));
    GestureInfo started;
    started.gestureId = Gesture4FingerVerticalSwipe;
    started.status = gestureStarted;
    std::shared_ptr<GestureInfo> extra;
    rejector->OnGestureEvent(previous, started, extra);
    // The thumb now moves far; it stays rejected while the swipe runs.
    EXPECT_TRUE(Thumb(Tag({MakePoint(1, 0.3, 0.2, 12, 12), a, b, c}, 1010), 1));
    started.status = gestureStopped;
    rejector->OnGestureEvent(previous, started, extra);
    // Free again: a thumb that keeps moving is no longer taken.
    EXPECT_FALSE(Thumb(Tag({MakePoint(1, 0.2, 0.1, 12, 12), a, b, c}, 1020), 1));
}

} // namespace
} // namespace gesture
