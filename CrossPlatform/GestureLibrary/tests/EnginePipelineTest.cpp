/*
 * Sends raw touch reports through the whole engine and checks the results: scaling, time stamps,
 * frame numbers, resting fingers, synthetic points and the set of recognizers. Scripted
 * recognizers stand where real ones would be, so the engine's own work can be seen. The last tests
 * write to the trace buffer and check its exact bytes. Within a test the engine keeps its history
 * between reports, so the order of the Feed calls is part of each expectation.
 */
#include <gtest/gtest.h>

#include "CrossPlatform/GestureLibrary/TickClock.h"
#include "CrossPlatform/GestureLibrary/tests/ReportBuilders.h"
#include "CrossPlatform/GestureLibrary/tests/ScriptedRecognizer.h"
#include "CrossPlatform/GestureLibrary/tests/TestEngine.h"

namespace gesture {
namespace {

using testing::RavikReport;
using testing::ScriptedRecognizer;
using testing::TestEngine;

// Turns the milliseconds used in the tests into the host time ProcessReport takes; 100 * kMs comes
// back as time stamp 100.
constexpr uint64_t kMs = 1000000;

class EnginePipeline : public ::testing::Test {
protected:
    EnginePipeline() { engine.SetTouchDeviceInfo({2000, 1000, 500, 500, 1, -1, -1}); }

    // One report of one finger; the device clock follows the host clock.
    bool Feed(uint64_t ms, int count, testing::RawFinger a = {0, 0, 0}, testing::RawFinger b = {0, 0, 0},
              int frameNumber = -1) {
        // The device time has 16 bits, so it wraps at 65536 ms while the host time goes on.
        const auto r = RavikReport(static_cast<uint16_t>(ms), count, a, b);
        return engine.ProcessReport(ms * kMs, r.data(), 16, results, frameNumber);
    }

    TestEngine engine;
    // Reused for all reports of a test, so values left by an earlier report show whether the next
    // one overwrites them.
    GestureResults results;
};

TEST_F(EnginePipeline, SurfaceSizeFromGeometry) {
    // 4.0 is 2000 / 500; the other axis would give 1000 / 500 = 2.
    EXPECT_DOUBLE_EQ(engine.SurfaceSize(), 4.0);
    engine.SetTouchDeviceInfo({2000, 1000, 0, 500, 1, 7, 8});
    EXPECT_DOUBLE_EQ(engine.SurfaceSize(), 4.0);  // unchanged without both resolutions
    TouchDeviceInfo info;
    engine.GetTouchDeviceInfo(info);
    EXPECT_EQ(info.word6, 7);
    EXPECT_EQ(info.word7, 8);
}

TEST_F(EnginePipeline, FrameIsNormalisedAndCopiedIntoTheResults) {
    ASSERT_TRUE(Feed(100, 1, {3, 500, 250}));
    ASSERT_EQ(results.pointCount, 1u);
    EXPECT_DOUBLE_EQ(results.points[0].x, 0.25);
    // Both axes are divided by the same 2000, which keeps the proportions: 500 / 2000 = 0.25 and
    // 250 / 2000 = 0.125. On this surface y therefore ends at 0.5, not at 1.
    EXPECT_DOUBLE_EQ(results.points[0].y, 0.125);
    EXPECT_EQ(results.points[0].fingerId, 3);
    EXPECT_EQ(results.timeStamp, 100u);
    EXPECT_EQ(engine.CirculerBufferSize(), 1u);
}

TEST_F(EnginePipeline, IncompleteReportSetsOnlyTheTime) {
    // A leftover count, to show that the results are cleared even though ProcessReport returns
    // false. The report announces three fingers but carries two.
    results.gestureCount = 3;
    EXPECT_FALSE(Feed(200, 3, {1, 10, 10}, {2, 20, 20}));
    EXPECT_EQ(results.timeStamp, 200u);
    EXPECT_EQ(results.pointCount, 0u);
    EXPECT_EQ(results.gestureCount, 0u);
}

TEST_F(EnginePipeline, BackwardsTimeIsClampedWithinATouch) {
    // The frame's clock comes from the device; make the device run backwards.
    const auto a = RavikReport(100, 1, {1, 10, 10});
    ASSERT_TRUE(engine.ProcessReport(100 * kMs, a.data(), 16, results));
    const auto b = RavikReport(90, 1, {1, 12, 10});  // 90 - 100 wraps to +65526 on the device clock
    ASSERT_TRUE(engine.ProcessReport(110 * kMs, b.data(), 16, results));
    EXPECT_GT(results.timeStamp, 100u);

    // A second engine without history, since the first one has just taken a jump of 65526 ms. Its
    // device clock reads 0 while the host reads 100 ms; the two need not agree.
    TestEngine other;
    other.SetTouchDeviceInfo({2000, 1000, 500, 500, 1, -1, -1});
    auto first = RavikReport(0, 1, {1, 10, 10});
    ASSERT_TRUE(other.ProcessReport(100 * kMs, first.data(), 16, results));
    // A frame stamped earlier than its predecessor (hand-set) is clamped.
    other.CurrentFrame()->SetTimeStamp(500);
    auto second = RavikReport(1, 1, {1, 11, 10});
    ASSERT_TRUE(other.ProcessReport(101 * kMs, second.data(), 16, results));
    EXPECT_EQ(results.timeStamp, 101u);
}

// A frame without fingers is complete and uses up a number. If the counter stands at n before the
// lift, the lift takes n and the next touch gets n + 1, although the buffer was emptied in
// between.
TEST_F(EnginePipeline, LiftingClearsHistoryButFrameCountingGoesOn) {
    ASSERT_TRUE(Feed(100, 1, {1, 10, 10}));
    ASSERT_TRUE(Feed(110, 1, {1, 12, 10}));
    const uint64_t counterBefore = engine.FrameCounter();
    ASSERT_TRUE(Feed(120, 0));
    EXPECT_EQ(results.pointCount, 0u);
    EXPECT_EQ(engine.CirculerBufferSize(), 0u);
    EXPECT_EQ(engine.FrameCounter(), counterBefore + 1);
    ASSERT_TRUE(Feed(130, 1, {1, 10, 10}));
    EXPECT_EQ(results.frameNumber, counterBefore + 1);
}

// The given number replaces the engine's count for good: the next report leaves it at the default
// of -1 and gets 501.
TEST_F(EnginePipeline, CallerChosenFrameNumber) {
    ASSERT_TRUE(Feed(100, 1, {1, 10, 10}, {0, 0, 0}, 500));
    EXPECT_EQ(results.frameNumber, 500u);
    ASSERT_TRUE(Feed(110, 1, {1, 11, 10}));
    EXPECT_EQ(results.frameNumber, 501u);
}

// The first frame has no predecessor, so counting begins with the one at 110. The score named in
// the next test grows by 0.3 for each still frame, and three of them are not enough for rest.
TEST_F(EnginePipeline, StillFingerRestsInItsFourthDisplacedFrame) {
    ASSERT_TRUE(Feed(100, 1, {1, 500, 500}));
    const bool expected[] = {false, false, false, true};
    for (int i = 0; i < 4; ++i) {
        // Same position each frame, but a new device time so the report differs.
        ASSERT_TRUE(Feed(110 + 10 * i, 1, {1, 500, 500}));
        EXPECT_EQ(results.points[0].resting, expected[i]) << i;
    }
}

TEST_F(EnginePipeline, MovingFingerLosesItsRest) {
    ASSERT_TRUE(Feed(100, 1, {1, 500, 500}));
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(Feed(110 + 10 * i, 1, {1, 500, 500}));
    ASSERT_TRUE(results.points[0].resting);
    // 0.99 - 0.6 = 0.39: between the bounds the frame keeps its own (fresh, clear) flag.
    ASSERT_TRUE(Feed(200, 1, {1, 600, 500}));
    EXPECT_FALSE(results.points[0].resting);
    ASSERT_TRUE(Feed(210, 1, {1, 600, 500}));  // 0.69
    EXPECT_FALSE(results.points[0].resting);
    ASSERT_TRUE(Feed(220, 1, {1, 600, 500}));  // 0.99
    EXPECT_TRUE(results.points[0].resting);
}

// A host time of 0 stands for no time. The report is incomplete on purpose, so the time stamp is
// all it sets. The override is declared after the clock and is therefore destroyed before it.
TEST_F(EnginePipeline, NoTimeMeansTheTickCount) {
    ManualClock clock;
    clock.SetMilliseconds(4242);
    ScopedClockOverride use(clock);
    const auto r = RavikReport(1, 3, {1, 10, 10}, {2, 20, 20});
    EXPECT_FALSE(engine.ProcessReport(0, r.data(), 16, results));
    EXPECT_EQ(results.timeStamp, 4242u);
}

// A point added between frames is gone by the next results, while one added during recognition
// comes after the list was emptied and is kept. It follows the real finger, at index 1.
TEST_F(EnginePipeline, SyntheticPointsFollowTheFrameUntilTheNextFrame) {
    auto recognizer = std::make_shared<ScriptedRecognizer>(&engine, GestureTapClick);
    recognizer->onFrame = nullptr;
    engine.AddRecognizers({recognizer});
    engine.AddSyntheticTouchPoint(testing::MakePoint(9, 0.5, 0.5));
    // The list is emptied when the next complete frame arrives, before recognition.
    ASSERT_TRUE(Feed(100, 1, {1, 10, 10}));
    EXPECT_EQ(results.pointCount, 1u);
    EXPECT_FALSE(results.synthetic);

    recognizer->report = true;
    recognizer->onFrame = [&] { engine.AddSyntheticTouchPoint(testing::MakePoint(9, 0.5, 0.5)); };
    ASSERT_TRUE(Feed(110, 1, {1, 12, 10}));
    ASSERT_EQ(results.pointCount, 2u);
    EXPECT_EQ(results.points[1].fingerId, 9);
    EXPECT_TRUE(results.synthetic);
}

TEST_F(EnginePipeline, RecognizersSeeTheSurfaceSize) {
    auto recognizer = std::make_shared<ScriptedRecognizer>(&engine, GestureTapClick);
    engine.AddRecognizers({recognizer});
    ASSERT_TRUE(Feed(100, 1, {1, 10, 10}));
    EXPECT_DOUBLE_EQ(recognizer->seenSurfaceSize, 4.0);
}

// A batch goes in front of the earlier ones but keeps its own order, so the list becomes c, d, a,
// b.
TEST_F(EnginePipeline, AddRecognizersInsertsAtTheFrontAndGetGesturesSkipsPrivateAndEngineEvent) {
    auto a = std::make_shared<ScriptedRecognizer>(&engine, GestureTapClick);
    auto b = std::make_shared<ScriptedRecognizer>(&engine, GesturePanScroll);
    auto c = std::make_shared<ScriptedRecognizer>(&engine, GestureEngineEvent);
    auto d = std::make_shared<ScriptedRecognizer>(&engine, GestureRotate);
    d->isPrivate = true;
    engine.AddRecognizers({a, b});
    engine.AddRecognizers({c, d});
    ASSERT_EQ(engine.Recognizers().size(), 4u);
    EXPECT_EQ(engine.Recognizers()[0], c);
    EXPECT_EQ(engine.Recognizers()[2], a);
    // The vector starts with an entry to show that GetGestures replaces the contents instead of
    // appending. The private recognizer is left out of the list but can still be looked up by its
    // id.
    std::vector<eGestureId> gestures{GestureFlick};
    EXPECT_TRUE(engine.GetGestures(gestures));
    EXPECT_EQ(gestures, (std::vector<eGestureId>{GestureTapClick, GesturePanScroll}));
    EXPECT_EQ(engine.Recognizer(GestureRotate), d);
    EXPECT_EQ(engine.Recognizer(GestureFlick), nullptr);
}

// Both engines hold a recognizer for GestureTapClick, so a switch kept per gesture id and shared
// between engines would fail here.
TEST(EngineLogging, TheGestureSwitchReachesOnlyTheEnginesOwnRecognizers) {
    TestEngine first;
    TestEngine second;
    first.AddRecognizers({std::make_shared<ScriptedRecognizer>(&first, GestureTapClick),
                          std::make_shared<ScriptedRecognizer>(&first, GesturePanScroll)});
    second.AddRecognizers({std::make_shared<ScriptedRecognizer>(&second, GestureTapClick)});
    // The cast is valid because only ScriptedRecognizer objects were added to these engines.
    auto firstTap = std::static_pointer_cast<ScriptedRecognizer>(first.Recognizer(GestureTapClick));
    auto firstScroll = std::static_pointer_cast<ScriptedRecognizer>(first.Recognizer(GesturePanScroll));
    auto secondTap = std::static_pointer_cast<ScriptedRecognizer>(second.Recognizer(GestureTapClick));
    ASSERT_TRUE(firstTap->IsLoggingEnabled() && firstScroll->IsLoggingEnabled() && secondTap->IsLoggingEnabled());

    first.EnableGestureLogging(GestureTapClick, false);
    EXPECT_FALSE(firstTap->IsLoggingEnabled());
    EXPECT_TRUE(firstScroll->IsLoggingEnabled());
    EXPECT_TRUE(secondTap->IsLoggingEnabled());

    second.EnableGestureLogging(GestureTapClick, false);
    first.EnableGestureLogging(GestureTapClick, true);
    EXPECT_TRUE(firstTap->IsLoggingEnabled());
    EXPECT_FALSE(secondTap->IsLoggingEnabled());
}

// ---- trace writer ----

TEST(EngineTrace, EntriesCarryZeroByteLevelLetterAndColon) {
    TestEngine engine;
    char chars[100];
    GeFixedString buffer{chars, sizeof chars, 0};
    ASSERT_TRUE(engine.SetTraceBuffer(&buffer));
    engine.CorvTrace2(3, "abc\n");
    EXPECT_EQ(buffer.length, 7u);
    // The length is given explicitly because the entry begins with a zero byte, at which a plain C
    // string would end. Zero, letter, colon and four characters make 7.
    EXPECT_EQ(std::string(chars, 7), std::string("\0D:abc\n", 7));
    // Level 7 writes the bare text without the three-byte prefix, so it continues directly at
    // offset 7.
    engine.CorvTrace2(7, "xy");
    EXPECT_EQ(std::string(chars + 7, 2), "xy");
}

TEST(EngineTrace, OverflowLeavesTheTruncationMark) {
    TestEngine engine;
    char chars[100];
    GeFixedString buffer{chars, sizeof chars, 0};
    ASSERT_TRUE(engine.SetTraceBuffer(&buffer));
    const std::string line(200, 'q');
    engine.CorvTrace2(2, "%s", line.c_str());
    // One byte of the 100 is kept for the closing zero. The 12 characters of the mark fill
    // positions 87 to 98, and the zero sits at 99.
    EXPECT_EQ(buffer.length, 99u);
    EXPECT_EQ(std::string(chars + 87, 13), std::string("(truncated)\n\0", 13));
    engine.CorvTrace2(2, "more");
    // Once the mark is written, later entries are dropped and the mark stays at the end.
    EXPECT_EQ(buffer.length, 99u);
}

TEST(EngineTrace, SwitchedOffLoggerAndTinyBuffers) {
    TestEngine engine;
    char chars[64];
    GeFixedString buffer{chars, sizeof chars, 0};
    ASSERT_TRUE(engine.SetTraceBuffer(&buffer));
    ScriptedRecognizer recognizer(&engine, GestureTapClick);
    recognizer.EnableLogging(false);
    recognizer.CorvTrace2(0, "hidden");
    EXPECT_EQ(buffer.length, 0u);
    recognizer.EnableLogging(true);
    // Each level from 0 to 4 writes a prefixed entry of 4 bytes, so five entries make 20.
    for (int level = 0; level <= 4; ++level) recognizer.CorvTrace2(level, "x");
    EXPECT_EQ(buffer.length, 20u);
    char small[12];
    GeFixedString tiny{small, sizeof small, 0};
    // A refused buffer leaves the current one in use, so the next entry takes that one from 20 to
    // 24.
    EXPECT_FALSE(engine.SetTraceBuffer(&tiny));
    engine.CorvTrace2(0, "y");
    EXPECT_EQ(buffer.length, 24u);  // still the old buffer
}

} // namespace
} // namespace gesture
