/*
 * Feeds raw report bytes to a complete Doltra engine and checks how the engine steers its
 * recognizers: when it asks the cursor to stop or reset, when it resets the tap, and when it
 * rejects a finger. Scripted recognizers count what the engine asks of them and can be told to
 * report a running gesture. Each frame passes through the facade, which fills the shared results.
 * The tests then compare those results, the scripted counters and the engine's properties. Where
 * one test plays several touch sequences, a null report separates them.
 */
#include <gtest/gtest.h>

#include "CrossPlatform/GestureLibrary/GestureEngine.h"
#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"
#include "CrossPlatform/GestureLibrary/OneFingerCursorRecognizer.h"
#include "CrossPlatform/GestureLibrary/TwoFingerZoomRecognizer.h"
#include "CrossPlatform/GestureLibrary/tests/ReportBuilders.h"
#include "CrossPlatform/GestureLibrary/tests/ScriptedRecognizer.h"

namespace gesture {
namespace {

using testing::RawFinger;
using testing::ScriptedRecognizer;
using testing::TouchpadReport;

constexpr int kWidth = 2835;
constexpr int kHeight = 2356;

// A Doltra engine with scripted recognizers in front of its own.
class DoltraHooks : public ::testing::Test {
protected:
    // The facade already exists here, because its member initializer runs before this body, so the
    // scripted recognizers can be given the engine they belong to.
    DoltraHooks() {
        facade->SetTouchDeviceInfo({kWidth, kHeight, 600, 600, 1, 10, -1});
        cursor = std::make_shared<ScriptedRecognizer>(&engine(), Gesture1FingerCursor);
        tap = std::make_shared<ScriptedRecognizer>(&engine(), GestureTapClick);
        busy = std::make_shared<ScriptedRecognizer>(&engine(), GesturePanScroll);
        engine().AddRecognizers({cursor, tap, busy});
        // The product's own cursor would report under the same gesture id as the scripted one.
        engine().SetProperty<bool>(OneFingerCursorRecognizer::MOVE_GESTURE_ENABLE, false);
        // The product's zoom counts the rejected-thumb duration down as soon as the engine sets it.
        engine().SetProperty<bool>(TwoFingerZoomRecognizer::ZOOM_GESTURE_ENABLE, false);
    }
    GestureEngineImpl& engine() { return facade->Engine(); }
    // One single-report frame.
    bool Frame(uint64_t ms, RawFinger a, RawFinger b = {0, 0, 0}) {
        // The narrowed value wraps at 256: 1000 ms gives 250, while 1330 ms gives 332, which is
        // stored as 76.
        auto r = TouchpadReport(false, static_cast<uint8_t>(ms / 4), a, b);
        return facade->ProcessReport(ms * 1000000ull, r.data(), 14, results);
    }
    // Rounds to the nearest unit: 0.96 gives 2721.6 and so 2722, 0.95 gives 2693.25 and so 2693.
    // The two edge cases therefore stay on their own sides after conversion.
    static int X(double normalised) { return static_cast<int>(normalised * kWidth + 0.5); }

    GestureEnginePtr facade{GestureEngine::CreateEngine(ProductDoltra)};
    // Shared with the engine, so a test can change a script or read a counter between frames.
    std::shared_ptr<ScriptedRecognizer> cursor, tap, busy;
    GestureResults results;
};

TEST_F(DoltraHooks, CursorStopsForAFingerLandingAtTheRightEdge) {
    const struct {
        double x;
        bool active;
        int stops;
    } cases[] = {{0.96, true, 1}, {0.95, true, 0}, {0.96, false, 0}};
    for (const auto& c : cases) {
        cursor->active = c.active;
        cursor->stopRequests = 0;
        ASSERT_TRUE(Frame(1000, {1, 1000, 1000, 5}));
        ASSERT_TRUE(Frame(1011, {1, 1010, 1000, 5}));
        ASSERT_TRUE(Frame(1022, {1, 1020, 1000, 5}, {2, X(c.x), 1100, 5}));
        EXPECT_EQ(cursor->stopRequests, c.stops) << c.x;
        // The next case starts again at 1000 ms, so this sequence is closed with an empty report
        // first.
        ASSERT_TRUE(facade->ProcessReport(1100 * 1000000ull, nullptr, 0, results));
    }
}

TEST_F(DoltraHooks, TwoFingersPutDownQuicklyResetTheCursorUnlessAGestureRuns) {
    ASSERT_TRUE(Frame(1000, {1, 1000, 1200, 5}));
    ASSERT_TRUE(Frame(1022, {1, 1000, 1200, 5}, {2, 1400, 600, 9}));
    EXPECT_EQ(cursor->resets, 1);
    EXPECT_EQ(engine().GetProperty<int>(113), 100);

    ASSERT_TRUE(facade->ProcessReport(1100 * 1000000ull, nullptr, 0, results));
    // Cleared so that the final check would notice if the second landing wrote 100 again.
    engine().SetProperty<int>(113, 0);
    busy->report = true;
    busy->status = gestureOngoing;
    ASSERT_TRUE(Frame(2000, {1, 1000, 1200, 5}));
    // Confirms that the scripted gesture counts as active before the second finger lands;
    // otherwise the unchanged reset count would prove nothing.
    ASSERT_EQ(facade->NumberOfActiveGestures(), 1u);
    ASSERT_TRUE(Frame(2022, {1, 1000, 1200, 5}, {2, 1400, 600, 9}));
    EXPECT_EQ(cursor->resets, 1);
    EXPECT_EQ(engine().GetProperty<int>(113), 0);
}

TEST_F(DoltraHooks, LoneThumbEventResetsTheTapOnlyWhenRaised) {
    engine().SetProperty<int>(10013, 0);
    EXPECT_EQ(tap->resets, 0);
    engine().SetProperty<int>(10013, 1);
    EXPECT_EQ(tap->resets, 1);
    engine().SetProperty<int>(10013, 0);
    EXPECT_EQ(tap->resets, 1);
}

TEST_F(DoltraHooks, RejectedThumbLeavesTheFrameTheRecognizersSee) {
    // A thick lone contact at the bottom, down 320 ms: rejected as thumb and kept aside.
    for (uint64_t t = 1000; t <= 1330; t += 11) ASSERT_TRUE(Frame(t, {3, 1400, 20, 9}));
    ASSERT_EQ(results.pointCount, 1u);
    EXPECT_TRUE(results.points[0].thumb);
    // The results still list the thumb for the caller, but the frame for recognizers counts it
    // only in the total.
    const TouchFramePtr current = engine().CurrentFrame();
    EXPECT_EQ(current->PointCount(), 0);
    EXPECT_EQ(current->TotalPointCount(), 1);
    EXPECT_EQ(engine().GetProperty<int>(10013), 1);
}

} // namespace
} // namespace gesture

namespace gesture {
namespace {

TEST_F(DoltraHooks, ClickCheckRejectsTheEdgeFingerAndKeepsItWhileClicking) {
    const auto clickFrame = [&](uint64_t ms, RawFinger a, RawFinger b) {
        auto r = TouchpadReport(false, static_cast<uint8_t>(ms / 4), a, b, true);
        return facade->ProcessReport(ms * 1000000ull, r.data(), 14, results);
    };
    const RawFinger edge{1, 142, 1300, 12};
    const RawFinger pressing{2, 1418, 235, 3};
    uint64_t t = 1000;
    // Frame times follow the nominal 11 ms period: 1000, 1011, ..., 1319 (down 319 ms), 1330.
    for (; t <= 1319; t += 11) {
        ASSERT_TRUE(clickFrame(t, edge, pressing));
        ASSERT_TRUE(results.clicking);
        EXPECT_FALSE(results.points[0].rejected) << t;  // not down long enough yet
    }
    ASSERT_EQ(results.timeStamp, 1319u);
    // The loop left t at 1330, the first step past 1319, so this frame continues the same 11 ms
    // rhythm.
    ASSERT_TRUE(clickFrame(t, edge, pressing));
    ASSERT_EQ(results.timeStamp, 1330u);
    EXPECT_TRUE(results.points[0].rejected);
    EXPECT_FALSE(results.points[0].thumb);  // the click check rejects without marking a thumb
    EXPECT_FALSE(results.points[1].rejected);
    // Still clicking: the finger stays rejected wherever it goes.
    ASSERT_TRUE(clickFrame(t + 11, {1, 1200, 1300, 12}, pressing));
    EXPECT_TRUE(results.points[0].rejected);
}

} // namespace
} // namespace gesture
