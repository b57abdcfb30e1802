/*
 * Feeds hand-built byte reports to four touch frame classes and checks the points, time stamps,
 * button state and traces that come out. A frame object collects one or more reports, and
 * ProcessReport returns true at the report that completes a frame, so the order of calls within a
 * test matters. Relative mouse motion leaves by a separate sink, and trace text is read back from
 * a test engine; tests that check neither pass a null engine or leave out the sink. Later tests
 * clone frames from a pool, either to predict an unfinished frame from two finished ones or to
 * smooth a frame against its predecessor.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "CrossPlatform/GestureLibrary/DoltraTouchFrame.h"
#include "CrossPlatform/GestureLibrary/KeshoTouchFrame.h"
#include "CrossPlatform/GestureLibrary/QuiborTouchFrame.h"
#include "CrossPlatform/GestureLibrary/RavikTouchFrame.h"
#include "CrossPlatform/GestureLibrary/tests/ReportBuilders.h"
#include "CrossPlatform/GestureLibrary/tests/TestEngine.h"

namespace gesture {
namespace {

using testing::MakePoint;
using testing::TestEngine;
using testing::RavikReport;
using testing::TouchpadReport;

struct MotionRecorder : MouseMotionSink {
    // The time is narrowed to int so that a move fits one array and compares in a single
    // EXPECT_EQ; the host times used here are small enough for that.
    void OnMouseMove(int dx, int dy, uint64_t time) override { moves.push_back({dx, dy, static_cast<int>(time)}); }
    std::vector<std::array<int, 3>> moves;
};

// ---- product 0 ----

TEST(RavikFrame, RawPointSignedCoordinates) {
    // x is a 14-bit two's complement number, high byte first: 0x3FFF is -1 and 0x2000 is the
    // lowest value, -8192. The top two bits of the first byte are not part of it, so 0xC1 0x00
    // gives 256 just as 0x01 0x00 does.
    const struct {
        uint8_t p0, p1;
        int x;
    } cases[] = {{0x3F, 0xFF, -1}, {0x20, 0x00, -8192}, {0x01, 0x00, 256}, {0xC1, 0x00, 256}};
    for (const auto& c : cases) {
        const uint8_t raw[6] = {c.p0, c.p1, 0, 0, 0, 0xFF};
        const TouchPoint p = RavikTouchFrame::RawToTouchPoint(raw, 3);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.width, 31);
        EXPECT_EQ(p.fingerId, 3);
    }
}

TEST(RavikFrame, ThreePointsTakeTwoReportsAndDuplicatesAreIgnored) {
    uint64_t counter = 0;
    RavikTouchFrame frame(counter, nullptr);
    // The count of 3 exceeds the two points a report carries here, so the frame stays open until
    // the second report brings the third. Repeating the first report must neither add points nor
    // complete the frame.
    const auto first = RavikReport(100, 3, {1, 100, 200}, {2, 300, 400});
    EXPECT_FALSE(frame.ProcessReport(5000, first.data(), 16));
    EXPECT_EQ(frame.PointCount(), 2);
    EXPECT_FALSE(frame.ProcessReport(5001, first.data(), 16));  // duplicate
    const auto second = RavikReport(108, 3, {3, 500, 600});
    EXPECT_TRUE(frame.ProcessReport(5010, second.data(), 16));
    ASSERT_EQ(frame.PointCount(), 3);
    EXPECT_EQ(frame.Point(2).fingerId, 3);
    EXPECT_EQ(frame.Point(2).x, 500);
    // The stamp is the first report's host time plus the device clock's advance, 108 - 100 = 8,
    // and not the host time 5010 of the completing report.
    EXPECT_EQ(frame.TimeStamp(), 5000u + 8u);
    // A count of zero completes a frame at once, which is how lifting the last finger becomes
    // visible as a frame without points.
    const auto empty = RavikReport(116, 0, {0, 0, 0});
    EXPECT_TRUE(frame.ProcessReport(5020, empty.data(), 16));
    EXPECT_EQ(frame.PointCount(), 0);
}

TEST(RavikFrame, DeviceClockWraps) {
    uint64_t counter = 0;
    RavikTouchFrame frame(counter, nullptr);
    // The 16-bit device clock passes zero between the reports. The difference modulo 65536 is
    // 0x0010 - 0xFFF0 = 32, so the stamp is 1000 + 32 even though the host clock moved only 5.
    const auto a = RavikReport(0xFFF0, 1, {1, 10, 10});
    ASSERT_TRUE(frame.ProcessReport(1000, a.data(), 16));
    const auto b = RavikReport(0x0010, 1, {1, 12, 10});
    ASSERT_TRUE(frame.ProcessReport(1005, b.data(), 16));
    EXPECT_EQ(frame.TimeStamp(), 1032u);
}

TEST(ProductFrames, ShortReportsAreIgnored) {
    TestEngine engine;
    uint64_t counter = 0;
    std::array<uint8_t, 32> bytes{};
    // The nonzero fill means that a frame which read the short report anyway would have data to
    // turn into points or motion, which the checks below would notice.
    bytes.fill(0x11);
    RavikTouchFrame ravik(counter, &engine);
    DoltraTouchFrame doltra(counter, &engine);
    MotionRecorder motion;
    KeshoTouchFrame kesho(counter, &engine, &motion);
    QuiborTouchFrame quibor(counter, &engine, &motion);
    // The first byte picks the report kind for kesho, so its minimum length depends on the kind;
    // the other three use the fill value. The lengths 15, 13, 16, 1 and 20 are one less than the
    // full reports used in the other tests.
    const struct {
        TouchFrame* frame;
        uint8_t kind;
        uint32_t length;
    } cases[] = {
        {&ravik, 0x11, 15}, {&doltra, 0x11, 13}, {&kesho, 0, 16}, {&kesho, 1, 1},
        {&kesho, 2, 4},     {&quibor, 0x11, 20}, {&ravik, 0x11, 1},
    };
    for (const auto& c : cases) {
        // Cleared for each case, otherwise a message from an earlier case would satisfy the
        // search.
        engine.ClearTrace();
        bytes[0] = c.kind;
        EXPECT_FALSE(c.frame->ProcessReport(100, bytes.data(), c.length)) << c.length;
        EXPECT_NE(engine.TraceText().find("too short"), std::string::npos);
        EXPECT_EQ(c.frame->PointCount(), 0);
    }
    // The cases include a short kesho motion report and a short quibor report, which also carries
    // deltas; neither may reach the sink.
    EXPECT_TRUE(motion.moves.empty());
}

// ---- touchpad base ----

TEST(TouchpadFrame, SlotFilters) {
    TestEngine engine;
    uint64_t counter = 0;
    DoltraTouchFrame frame(counter, &engine);
    // Both slots are rejected for different reasons, an id of 12 and coordinates of (0,0), and
    // each leaves its own trace. The report still completes a frame, just one without points.
    auto r = TouchpadReport(false, 1, {12, 100, 100, 7}, {3, 0, 0, 7});
    EXPECT_TRUE(frame.ProcessReport(100, r.data(), 14));
    EXPECT_EQ(frame.PointCount(), 0);
    EXPECT_NE(engine.TraceText().find("corrupted finger id bug, finger id: 12"), std::string::npos);
    EXPECT_NE(engine.TraceText().find("(0,0) coordinates"), std::string::npos);
    // Id 0 marks an unused slot whatever its coordinates, so only finger 4 remains and it becomes
    // point 0. The single size value serves as both width and height.
    r = TouchpadReport(false, 2, {0, 100, 100, 7}, {4, 1000, 2000, 7});
    EXPECT_TRUE(frame.ProcessReport(111, r.data(), 14));
    ASSERT_EQ(frame.PointCount(), 1);
    EXPECT_EQ(frame.Point(0).fingerId, 4);
    EXPECT_EQ(frame.Point(0).width, 7);
    EXPECT_EQ(frame.Point(0).height, 7);
}

// Builds a two-report frame at the given device time, host time of its first report.
void FeedTwoReportFrame(DoltraTouchFrame& frame, uint8_t deviceTime, uint64_t host) {
    // The leading true says that more reports follow, and false closes the frame. Both halves
    // carry the same device time because they belong to one frame. The return values are dropped,
    // as callers only look at the resulting time stamp.
    auto a = TouchpadReport(true, deviceTime, {1, 100, 100, 7}, {2, 200, 200, 7});
    auto b = TouchpadReport(false, deviceTime, {3, 300, 300, 7});
    frame.ProcessReport(host, a.data(), 14);
    frame.ProcessReport(host + 1, b.data(), 14);
}

TEST(TouchpadFrame, TimeStampReconciliation) {
    // The second frame's stamp is chosen from two clocks. Device steps of 20 and 24 ms snap to the
    // nominal 22 ms. A 40 ms device step is believed when the host saw 30 ms, but not when it saw
    // 3 ms, where the nominal step is used instead.
    const struct {
        uint8_t deviceTicks;  // device delta in 4 ms ticks
        uint64_t realDelta;
        uint64_t expectedDelta;
    } cases[] = {
        {5, 22, 22},   // 20 ms: within the nominal window
        {6, 22, 22},   // 24 ms
        {10, 3, 22},   // 40 ms device, 3 ms real: out of whack, nominal
        {10, 30, 40},  // 40 ms device, 30 ms real: device time
    };
    for (const auto& c : cases) {
        uint64_t counter = 0;
        DoltraTouchFrame frame(counter, nullptr);
        FeedTwoReportFrame(frame, 10, 1000);
        // The result is measured from the first frame's stamp, so the table holds pure deltas and
        // does not depend on how that first stamp was chosen.
        const uint64_t base = frame.TimeStamp();
        FeedTwoReportFrame(frame, static_cast<uint8_t>(10 + c.deviceTicks), 1000 + c.realDelta);
        EXPECT_EQ(frame.TimeStamp() - base, c.expectedDelta) << int(c.deviceTicks) << " " << c.realDelta;
    }
}

TEST(TouchpadFrame, FirstFrameAfterEmptyReportOrLongPauseTakesHostTime) {
    uint64_t counter = 0;
    DoltraTouchFrame frame(counter, nullptr);
    FeedTwoReportFrame(frame, 10, 1000);
    // A null report of length zero counts as an empty frame and returns true. It also breaks the
    // device time chain: the next frame is stamped with host time 1200, although the device clock
    // only moved 10 ticks, or 40 ms, since the last touch.
    EXPECT_TRUE(frame.ProcessReport(1100, nullptr, 0));
    auto single = TouchpadReport(false, 20, {1, 10, 10, 7});
    EXPECT_TRUE(frame.ProcessReport(1200, single.data(), 14));
    EXPECT_EQ(frame.TimeStamp(), 1200u);

    DoltraTouchFrame paused(counter, nullptr);
    // The device clock advances one tick, 4 ms, while the host sees 800 ms pass. The stamp must
    // follow the host.
    auto none = TouchpadReport(false, 1, {0, 0, 0, 7});
    auto one = TouchpadReport(false, 2, {1, 10, 10, 7});
    paused.ProcessReport(1000, none.data(), 14);
    paused.ProcessReport(1800, one.data(), 14);
    EXPECT_EQ(paused.TimeStamp(), 1800u);
}

TEST(TouchpadFrame, ButtonAndRemainingPoints) {
    uint64_t counter = 0;
    DoltraTouchFrame frame(counter, nullptr);
    auto a = TouchpadReport(true, 1, {1, 10, 10, 7}, {2, 20, 20, 7}, true);
    EXPECT_FALSE(frame.ProcessReport(100, a.data(), 14));
    // The flag in the report only says that more is to come, so the remaining count is 1 here and
    // drops to 0 with the closing report, even though that one has an unused slot.
    EXPECT_EQ(frame.RemainingPointCount(), 1u);
    auto b = TouchpadReport(false, 1, {3, 30, 30, 7}, {0, 0, 0, 7}, true);
    EXPECT_TRUE(frame.ProcessReport(101, b.data(), 14));
    EXPECT_EQ(frame.RemainingPointCount(), 0u);
    EXPECT_TRUE(frame.Clicking());
    EXPECT_EQ(frame.ReportsInFrame(), 2);
}

TEST(TouchpadFrame, ElevenPointsNeverOverflowTheFrame) {
    uint64_t counter = 0;
    DoltraTouchFrame frame(counter, nullptr);
    for (int i = 0; i < 6; ++i) {
        // Six reports of two slots offer twelve points, with ids 1 to 10 and then 1 and 2 again.
        // The flag stays true, so the frame never closes and nothing resets the count between
        // reports.
        auto r = TouchpadReport(true, 1, {2 * i % 10 + 1, 10, 10}, {(2 * i + 1) % 10 + 1, 20, 20});
        frame.ProcessReport(100, r.data(), 14);
    }
    EXPECT_EQ(frame.PointCount(), 10);
}

// ---- touchpad extrapolation ----

class TouchpadExtrapolation : public ::testing::Test {
protected:
    // Expected values below follow from the width of 2000: a raw x of 600 becomes 0.3, and a raw y
    // of 400 becomes 0.2, so y is scaled by the width as well.
    TouchpadExtrapolation() {
        info.width = 2000;
        info.height = 1000;
        info.origin = 1;
    }
    // Builds a finished frame by cloning an empty one into the pool and adding points directly. No
    // report is parsed, so the coordinates must be given already normalized.
    TouchFramePtr Complete(std::initializer_list<TouchPoint> points) {
        auto frame = DoltraTouchFrame(counter, &engine).cloneIdentical(pool);
        for (const TouchPoint& p : points) frame->AddPoint(p);
        return frame;
    }
    TestEngine engine;
    // The block size has to match the concrete frame class being cloned, which is why the quibor
    // tests make their own pool.
    std::shared_ptr<Pool> pool = std::make_shared<Pool>(sizeof(DoltraTouchFrame), 8);
    uint64_t counter = 0;
    TouchDeviceInfo info;
};

TEST_F(TouchpadExtrapolation, OneReportBlendsAndPredicts) {
    auto older = Complete({MakePoint(1, 0.1, 0.1), MakePoint(2, 0.2, 0.2), MakePoint(3, 0.3, 0.3)});
    auto newest = Complete({MakePoint(1, 0.2, 0.1), MakePoint(2, 0.3, 0.2), MakePoint(3, 0.5, 0.3)});
    DoltraTouchFrame partial(counter, &engine);
    // Brings fingers 1 and 2 of the three known ones and leaves the frame open, the state in which
    // a prediction is wanted.
    auto r = TouchpadReport(true, 1, {1, 600, 200, 7}, {2, 800, 400, 7});
    ASSERT_FALSE(partial.ProcessReport(100, r.data(), 14));
    auto result = partial.Extrapolate2(pool, older, newest, info);
    ASSERT_TRUE(result);
    // The prediction is a separate frame. The partial one stays unmarked, so it can go on
    // collecting real reports.
    EXPECT_TRUE(result->IsExtrapolated());
    EXPECT_FALSE(partial.IsExtrapolated());
    ASSERT_EQ(result->PointCount(), 3);
    // A reported finger is blended, 0.7 of its newest position and 0.3 of the raw one: 0.7 * 0.2 +
    // 0.3 * 600 / 2000 = 0.23.
    EXPECT_NEAR(result->Point(0).x, 0.7 * 0.2 + 0.3 * 0.3, 1e-12);
    EXPECT_NEAR(result->Point(1).y, 0.7 * 0.2 + 0.3 * 0.2, 1e-12);
    EXPECT_EQ(result->Point(2).fingerId, 3);
    // Finger 3 has not been reported yet, so it is moved on by an eighth of its last step: 0.5 +
    // (0.5 - 0.3) * 0.125 = 0.525.
    EXPECT_NEAR(result->Point(2).x, 0.5 + 0.2 * 0.125, 1e-12);
}

TEST_F(TouchpadExtrapolation, UnknownFingerOrThirdReportDeclines) {
    auto older = Complete({MakePoint(1, 0.1, 0.1), MakePoint(2, 0.2, 0.2), MakePoint(3, 0.3, 0.3)});
    auto newest = Complete({MakePoint(1, 0.2, 0.1), MakePoint(2, 0.3, 0.2), MakePoint(3, 0.5, 0.3)});
    DoltraTouchFrame partial(counter, &engine);
    // Finger 4 is in neither finished frame, so there is no earlier position to blend with, and a
    // null result is returned.
    auto r = TouchpadReport(true, 1, {4, 600, 200, 7});
    partial.ProcessReport(100, r.data(), 14);
    EXPECT_FALSE(partial.Extrapolate2(pool, older, newest, info));

    DoltraTouchFrame three(counter, &engine);
    auto a = TouchpadReport(true, 1, {1, 600, 200, 7}, {2, 600, 200, 7});
    // With three reports already in the open frame, no prediction is made although fingers 1 and 2
    // are known.
    for (int i = 0; i < 3; ++i) three.ProcessReport(100, a.data(), 14);
    EXPECT_FALSE(three.Extrapolate2(pool, older, newest, info));
}

TEST_F(TouchpadExtrapolation, TwoReportStepNeedsThisFramesStores) {
    auto older = Complete({MakePoint(1, 0.1, 0.1), MakePoint(2, 0.2, 0.2), MakePoint(3, 0.3, 0.3),
                           MakePoint(4, 0.4, 0.4), MakePoint(5, 0.5, 0.5)});
    auto newest = Complete({MakePoint(1, 0.1, 0.1), MakePoint(2, 0.2, 0.2), MakePoint(3, 0.3, 0.3),
                            MakePoint(4, 0.4, 0.4), MakePoint(5, 0.6, 0.5)});
    DoltraTouchFrame partial(counter, &engine);
    auto a = TouchpadReport(true, 1, {1, 200, 200, 7}, {2, 400, 400, 7});
    auto b = TouchpadReport(true, 1, {3, 600, 600, 7}, {4, 800, 800, 7});
    partial.ProcessReport(100, a.data(), 14);
    partial.ProcessReport(101, b.data(), 14);
    EXPECT_FALSE(partial.Extrapolate2(pool, older, newest, info));  // one-report step never ran

    DoltraTouchFrame again(counter, &engine);
    again.ProcessReport(100, a.data(), 14);
    // This call is needed for its side effect as well as its result: it leaves values in the frame
    // that the step after the second report builds on. The sequence must be report, extrapolate,
    // report, extrapolate.
    ASSERT_TRUE(again.Extrapolate2(pool, older, newest, info));
    again.ProcessReport(101, b.data(), 14);
    auto result = again.Extrapolate2(pool, older, newest, info);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->PointCount(), 5);
    // Finger 1 is at rest: 200 / 2000 equals its newest x of 0.1, so the blend stays at 0.1.
    EXPECT_NEAR(result->Point(0).x, 0.4 * 0.1 + 0.6 * 0.1, 1e-12);
    EXPECT_EQ(result->Point(4).fingerId, 5);
    // After two reports the unreported finger is moved on by a quarter of its last step instead of
    // an eighth: 0.6 + (0.6 - 0.5) * 0.25 = 0.625.
    EXPECT_NEAR(result->Point(4).x, 0.6 + 0.1 * 0.25, 1e-12);
}

// ---- product 2 ----

TEST(KeshoFrame, MotionStateAndTouchReports) {
    uint64_t counter = 0;
    MotionRecorder motion;
    KeshoTouchFrame frame(counter, nullptr, &motion);
    // Kind 2 carries relative motion as packed signed 12-bit values. The byte 0xFF and the low
    // nibble of 0x0F form 0xFFF, which is -1, and the remaining nibble and byte give a dy of 0.
    // Motion goes to the sink and completes no touch frame.
    uint8_t move[17] = {2, 0, 0xFF, 0x0F, 0x00};
    EXPECT_FALSE(frame.ProcessReport(50, move, 17));
    ASSERT_EQ(motion.moves.size(), 1u);
    EXPECT_EQ(motion.moves[0], (std::array<int, 3>{-1, 0, 50}));

    // Kind 1 carries only state bits. They are kept in the frame and can be read at once, without
    // a touch report.
    uint8_t state[2] = {1, 3};
    EXPECT_FALSE(frame.ProcessReport(51, state, 2));
    EXPECT_TRUE(frame.Lifted());
    EXPECT_TRUE(frame.Clicking());

    // Kind 0 has four slots of four bytes: high bits of x, high bits of y, the two low nibbles,
    // then the sizes. The finger id is the slot number plus one, so the slot filled with 0xFF is
    // skipped and the ids are 1, 3 and 4. In slot one, 0x21 adds 1 to x and 2 to y, and 0x53 means
    // width 3, height 5.
    uint8_t touch[17] = {0, 0x10, 0x20, 0x21, 0x53, 0xFF, 0xFF, 0xFF, 0xFF, 0x30, 0x30, 0, 0x11, 0x40, 0x40, 0, 0x22};
    EXPECT_TRUE(frame.ProcessReport(60, touch, 17));
    ASSERT_EQ(frame.PointCount(), 3);
    EXPECT_EQ(frame.Point(0).fingerId, 1);
    EXPECT_EQ(frame.Point(0).x, 0x10 * 16 + 1);
    EXPECT_EQ(frame.Point(0).y, 0x20 * 16 + 2);
    EXPECT_EQ(frame.Point(0).width, 3);
    EXPECT_EQ(frame.Point(0).height, 5);
    EXPECT_EQ(frame.Point(1).fingerId, 3);
    EXPECT_EQ(frame.Point(2).fingerId, 4);
    EXPECT_EQ(frame.TimeStamp(), 60u);

    EXPECT_EQ(frame.ReportPeriodMicros(), 15400u);
    // A repeated report yields no frame but still advances the time by one period: 60 + 15.4 ms is
    // 75 in whole milliseconds. That is ahead of the host's 61, and the estimated period shrinks
    // by 10 microseconds.
    EXPECT_FALSE(frame.ProcessReport(61, touch, 17));  // duplicate, but the clock has moved on
    EXPECT_EQ(frame.TimeStamp(), 75u);
    EXPECT_EQ(frame.ReportPeriodMicros(), 15390u);
}

TEST(KeshoFrame, UnknownReportKindsCompleteNoFrame) {
    TestEngine engine;
    uint64_t counter = 0;
    KeshoTouchFrame frame(counter, &engine);
    uint8_t touch[17] = {0, 0x10, 0x20, 0x21, 0x53, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    ASSERT_TRUE(frame.ProcessReport(60, touch, 17));
    // Copied before the next report, so the comparison shows that an unknown kind leaves the
    // points already held untouched.
    const TouchPoint before = frame.Point(0);
    uint8_t unknown[17] = {7};
    EXPECT_FALSE(frame.ProcessReport(70, unknown, 17));
    EXPECT_EQ(frame.Point(0), before);
    EXPECT_NE(engine.TraceText().find("unknown report kind 7"), std::string::npos);
}

// ---- product 4 ----

std::array<uint8_t, 21> QuiborReport(uint8_t flags, uint8_t presence, std::initializer_list<std::array<int, 2>> xy,
                                     int dx = 0, int dy = 0) {
    // Packs a full 21-byte report. The deltas are signed 12-bit values in bytes 2 to 4: dx -3 and
    // dy 5 give 0xFD, 0x5F, 0x00. From byte 9 there is room for three slots of four bytes, so
    // callers must pass at most three points, with coordinates from 0 to 4095.
    std::array<uint8_t, 21> r{};
    r[2] = dx & 0xFF;
    r[3] = static_cast<uint8_t>(((dx >> 8) & 0x0F) | ((dy & 0x0F) << 4));
    r[4] = static_cast<uint8_t>((dy >> 4) & 0xFF);
    r[7] = flags;
    r[8] = presence;
    std::fill(r.begin() + 9, r.end(), 0xFF);
    size_t at = 9;
    for (const auto& p : xy) {
        // The upper eight bits of x and y get a byte each and the low nibbles share the third. For
        // (300, 400), or 0x12C and 0x190, the bytes are 0x12, 0x19, 0x0C.
        r[at] = static_cast<uint8_t>(p[0] >> 4);
        r[at + 1] = static_cast<uint8_t>(p[1] >> 4);
        r[at + 2] = static_cast<uint8_t>((p[0] & 0xF) | ((p[1] & 0xF) << 4));
        r[at + 3] = 0x44;
        at += 4;
    }
    return r;
}

TEST(QuiborFrame, PresenceBitsMultiReportFramesAndIdBumps) {
    TestEngine engine;
    uint64_t counter = 0;
    MotionRecorder motion;
    QuiborTouchFrame frame(counter, &engine, &motion);
    // Flag 0x80 announces another report for this frame and 0x40 marks the touch data as valid.
    // Ids come from the set presence bits, not from slot positions: 0x05 has bits 0 and 2 set,
    // giving fingers 1 and 3.
    auto first = QuiborReport(0x40 | 0x80, 0x05, {{100, 200}, {300, 400}}, -3, 5);
    EXPECT_FALSE(frame.ProcessReport(1000, first.data(), 21));
    ASSERT_EQ(frame.PointCount(), 2);
    EXPECT_EQ(frame.Point(0).fingerId, 1);
    EXPECT_EQ(frame.Point(1).fingerId, 3);
    EXPECT_EQ(frame.TimeStamp(), 1000u);
    EXPECT_EQ(frame.RemainingPointCount(), 1u);
    ASSERT_EQ(motion.moves.size(), 1u);
    EXPECT_EQ(motion.moves[0], (std::array<int, 3>{-3, 5, 1000}));

    // Presence bit 0 would mean finger 1 again, but that id is already taken in this frame, so the
    // point gets the next free one, 2.
    auto second = QuiborReport(0x40, 0x01, {{500, 600}});
    EXPECT_TRUE(frame.ProcessReport(1011, second.data(), 21));
    ASSERT_EQ(frame.PointCount(), 3);
    EXPECT_EQ(frame.Point(2).fingerId, 2);
}

TEST(QuiborFrame, InvalidDataStillMovesTheMouse) {
    uint64_t counter = 0;
    MotionRecorder motion;
    QuiborTouchFrame frame(counter, nullptr, &motion);
    // Without 0x40 the point is ignored, yet the button bit 0x01 and the deltas in the same report
    // still count.
    auto r = QuiborReport(0x01, 0x01, {{100, 200}}, 7, 0);
    EXPECT_FALSE(frame.ProcessReport(10, r.data(), 21));
    EXPECT_EQ(frame.PointCount(), 0);
    EXPECT_EQ(motion.moves.size(), 1u);
    EXPECT_TRUE(frame.Clicking());
}

TEST(QuiborFrame, RunOfEmptyReportsYieldsOneEmptyFrame) {
    uint64_t counter = 0;
    QuiborTouchFrame frame(counter, nullptr);
    auto touch = QuiborReport(0x40, 0x01, {{100, 200}});
    auto none = QuiborReport(0x40, 0x00, {});
    EXPECT_TRUE(frame.ProcessReport(10, touch.data(), 21));
    // The first empty report announces that the finger has lifted. Later ones would repeat the
    // same news, so they return false.
    EXPECT_TRUE(frame.ProcessReport(21, none.data(), 21));
    EXPECT_FALSE(frame.ProcessReport(32, none.data(), 21));
}

TEST(QuiborFrame, SixthPointIsDropped) {
    TestEngine engine;
    uint64_t counter = 0;
    QuiborTouchFrame frame(counter, &engine);
    // Both reports set 0x80, so all six points go to one open frame; the limit is five, and the
    // last is dropped with a trace.
    auto a = QuiborReport(0xC0, 0x07, {{100, 100}, {200, 200}, {300, 300}});
    auto b = QuiborReport(0xC0, 0x07, {{400, 400}, {500, 500}, {600, 600}});
    frame.ProcessReport(10, a.data(), 21);
    frame.ProcessReport(11, b.data(), 21);
    EXPECT_EQ(frame.PointCount(), 5);
    EXPECT_NE(engine.TraceText().find("more than 5 fingers"), std::string::npos);
}

TEST(QuiborFrame, OneEuroSmoothing) {
    TestEngine engine;
    uint64_t counter = 0;
    auto pool = std::make_shared<Pool>(sizeof(QuiborTouchFrame), 4);
    QuiborTouchFrame maker(counter, &engine);
    auto previous = maker.cloneIdentical(pool);
    previous->AddPoint(MakePoint(1, 0.5, 0.5));
    previous->SetTimeStamp(100);
    auto current = std::static_pointer_cast<QuiborTouchFrame>(maker.cloneIdentical(pool));
    current->AddPoint(MakePoint(1, 0.6, 0.5));
    current->AddPoint(MakePoint(2, 0.9, 0.9));
    // With no time between the frames there is no speed to compute, so Average leaves the point
    // raw. That also lets the same frame be used again below with a later stamp.
    current->SetTimeStamp(100);
    current->Average(previous, 0.75);
    EXPECT_EQ(current->Point(0).x, 0.6);  // equal time stamps: unchanged

    current->SetTimeStamp(111);
    current->Average(previous, 0.75);
    // A step of 0.1 in 11 ms is about 9.09 per second, and the filter lets about 2.7 percent of it
    // through, giving 0.2446. The position likewise moves only about 5 percent of the way from 0.5
    // to 0.6.
    EXPECT_NEAR(current->FilterSpeed(1), 0.2446, 1e-4);
    EXPECT_NEAR(current->Point(0).x, 0.50525, 1e-5);
    EXPECT_EQ(current->Point(1).x, 0.9);  // new finger keeps its raw position
    EXPECT_EQ(current->FilterSpeed(2), 0.0);

    const double speed = current->FilterSpeed(1);
    // The clone carries the stored filter speed with it; previous supplies only the position and
    // time to compare with. As the finger is back at 0.5 the new speed is zero, so the stored one
    // decays by the same 2.7 percent, to 0.973 of its value.
    auto rest = std::static_pointer_cast<QuiborTouchFrame>(current->cloneIdentical(pool));
    rest->SetPoint(0, MakePoint(1, 0.5, 0.5));
    rest->Average(previous, 0.75);
    EXPECT_EQ(rest->Point(0).x, 0.5);
    EXPECT_NEAR(rest->FilterSpeed(1) / speed, 0.973, 1e-3);
}

// A frame stamped before the previous one (a host clock step, a device running ahead
// of its period) is not smoothed: the positions stay the reported ones, never NaN.
TEST(QuiborFrame, BackwardTimeStepSkipsTheSmoothing) {
    TestEngine engine;
    uint64_t counter = 0;
    auto pool = std::make_shared<Pool>(sizeof(QuiborTouchFrame), 4);
    QuiborTouchFrame maker(counter, &engine);
    auto previous = maker.cloneIdentical(pool);
    previous->AddPoint(MakePoint(1, 0.5, 0.5));
    previous->SetTimeStamp(10000);
    // For a low-pass weight of dt / (dt + tau), the 2.7 percent at 11 ms in the test above implies
    // a tau near 398 ms. Steps of about -400 ms would bring that denominator close to zero, hence
    // the cluster of values around it.
    for (uint64_t earlier : {1u, 399u, 400u, 401u, 5000u}) {
        auto current = std::static_pointer_cast<QuiborTouchFrame>(maker.cloneIdentical(pool));
        current->AddPoint(MakePoint(1, 0.6, 0.45));
        current->SetTimeStamp(10000 - earlier);
        current->Average(previous, 0.75);
        EXPECT_EQ(current->Point(0).x, 0.6) << earlier << " ms back";
        EXPECT_EQ(current->Point(0).y, 0.45) << earlier << " ms back";
        EXPECT_EQ(current->FilterSpeed(1), 0.0) << earlier << " ms back";

        // The next frame in order is smoothed again, from finite values.
        auto next = std::static_pointer_cast<QuiborTouchFrame>(current->cloneIdentical(pool));
        // Cloned from the unsmoothed frame and stamped 11 ms later, so its x must land strictly
        // between the old 0.6 and the raw 0.7.
        next->SetPoint(0, MakePoint(1, 0.7, 0.45));
        next->SetTimeStamp(current->TimeStamp() + 11);
        next->Average(current, 0.75);
        EXPECT_TRUE(std::isfinite(next->Point(0).x) && std::isfinite(next->FilterSpeed(1))) << earlier << " ms back";
        EXPECT_GT(next->Point(0).x, 0.6) << earlier << " ms back";
        EXPECT_LT(next->Point(0).x, 0.7) << earlier << " ms back";
    }
}

TEST(QuiborFrame, ExtrapolationOnlyAfterOneReportOfThreeOrFewerPoints) {
    TestEngine engine;
    uint64_t counter = 0;
    auto pool = std::make_shared<Pool>(sizeof(QuiborTouchFrame), 8);
    QuiborTouchFrame maker(counter, &engine);
    auto older = maker.cloneIdentical(pool);
    auto newest = maker.cloneIdentical(pool);
    for (int id = 1; id <= 4; ++id) {
        older->AddPoint(MakePoint(id, 0.1 * id, 0.2));
        // Every finger moves 0.05 in x between the two frames, which is the step that the
        // prediction for finger 4 continues.
        newest->AddPoint(MakePoint(id, 0.1 * id + 0.05, 0.2));
    }
    TouchDeviceInfo info{1258, 1428, 600, 600, 1, 10, -1};
    QuiborTouchFrame partial(counter, &engine);
    auto r = QuiborReport(0xC0, 0x07, {{100, 100}, {200, 200}, {300, 300}});
    partial.ProcessReport(10, r.data(), 21);
    auto result = partial.Extrapolate2(pool, older, newest, info);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->PointCount(), 4);
    // This class blends the newest and reported positions equally, and the raw x of 100 is divided
    // by 1428: 0.075 + 0.035 is about 0.11. Finger 4, not yet reported, moves on by an eighth of
    // its step to 0.45625.
    EXPECT_NEAR(result->Point(0).x, 0.5 * 0.15 + 0.5 * 100.0 / 1428, 1e-12);
    EXPECT_NEAR(result->Point(3).x, 0.45 + 0.05 * 0.125, 1e-12);
    // A second report in the open frame ends prediction for this class, even though the one-report
    // step has just run.
    partial.ProcessReport(11, r.data(), 21);
    EXPECT_FALSE(partial.Extrapolate2(pool, older, newest, info));
}

} // namespace
} // namespace gesture
