/*
 * Tests how the engine chooses between competing gesture recognizers, and a few helpers of the
 * recognizer base class. The arbitration tests script what each recognizer reports, install them
 * all, push a touch report through the engine and then check two sides: the records in the results
 * and the counters of calls each recognizer received. Several also search the engine's trace text,
 * so the wording of those messages is part of what is tested. The recognizer base tests at the end
 * call the helpers directly, without sending reports through the engine.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CrossPlatform/GestureLibrary/tests/ReportBuilders.h"
#include "CrossPlatform/GestureLibrary/tests/ScriptedRecognizer.h"
#include "CrossPlatform/GestureLibrary/tests/TestEngine.h"

namespace gesture {
namespace {

using testing::RavikReport;
using testing::ScriptedRecognizer;
using testing::TestEngine;

// A test adds its recognizers, scripts their fields, calls Install() and then Frame(). Fields may
// still be changed between frames, because the test keeps shared pointers to the recognizers.
class Arbitration : public ::testing::Test {
protected:
    Arbitration() { engine.SetTouchDeviceInfo({2000, 1000, 500, 500, 1, -1, -1}); }

    // The recognizer is only collected here; the engine learns of it in Install(), so Add() calls
    // belong before that.
    std::shared_ptr<ScriptedRecognizer> Add(eGestureId gesture) {
        auto r = std::make_shared<ScriptedRecognizer>(&engine, gesture);
        all.push_back(r);
        return r;
    }
    void Install() {
        engine.AddRecognizers({all.begin(), all.end()});
    }
    // Sends one single-finger report. The time advances on each call, so successive frames carry
    // rising timestamps and a changing x.
    bool Frame() {
        const auto r = RavikReport(static_cast<uint16_t>(++time), 1, {1, 10 + static_cast<int>(time), 10});
        return engine.ProcessReport(time * 1000000, r.data(), 16, results);
    }
    // Returns the first record of the gesture, or null when there is none. The pointer leads into
    // results, which the next Frame() fills again, so it must not be kept across frames.
    const GestureInfo* Reported(eGestureId gesture) const {
        for (uint64_t i = 0; i < results.gestureCount; ++i) {
            if (results.gestures[i].gestureId == gesture) return &results.gestures[i];
        }
        return nullptr;
    }

    // Declared before the recognizers, which hold its address, so it is built first and destroyed
    // after the list.
    TestEngine engine;
    std::vector<RecognizerPtr> all;
    GestureResults results;
    uint64_t time = 100;
};

// The factor is 1.4 and the threshold is inclusive. The last two rows check this at low values:
// 0.08 x 1.4 = 0.112, which 0.10 does not beat but 0.12 does, while also just meeting its
// threshold of 0.12.
TEST_F(Arbitration, WinnerMustBeatTheRunnerUpByItsFactor) {
    const struct {
        double first, second, threshold;
        bool starts;
    } cases[] = {
        {0.5, 0.4, 0.0, false},   // 0.4 x 1.4 = 0.56 >= 0.5
        {0.6, 0.4, 0.6, true},    // 0.56 < 0.6 and threshold met
        {0.6, 0.4, 0.61, false},  // threshold not met
        {0.10, 0.08, 0.0, false},
        {0.12, 0.08, 0.12, true},
    };
    for (const auto& c : cases) {
        // A fresh engine per row keeps a gesture started in one case from influencing the next.
        TestEngine local;
        auto a = std::make_shared<ScriptedRecognizer>(&local, GesturePanScroll);
        auto b = std::make_shared<ScriptedRecognizer>(&local, Gesture2FingerSpreadPinch);
        a->report = b->report = true;
        a->confidence = c.first;
        a->threshold = c.threshold;
        b->confidence = c.second;
        // The weaker candidate is installed first, so finding the stronger one at index 0 below
        // shows ranking and not installation order.
        local.AddRecognizers({b, a});
        const auto r = RavikReport(1, 1, {1, 10, 10});
        GestureResults res;
        ASSERT_TRUE(local.ProcessReport(1000000, r.data(), 16, res));
        EXPECT_EQ(a->starts, c.starts ? 1 : 0) << c.first << " " << c.second;
        EXPECT_EQ(b->starts, 0);
        ASSERT_EQ(res.gestureCount, 2u);
        // Ranked: the more confident candidate first; a tracking record is reported with the flag.
        EXPECT_EQ(res.gestures[0].gestureId, GesturePanScroll);
        EXPECT_EQ(res.gestures[0].status, c.starts ? gestureStarted : gestureInactive);
        EXPECT_TRUE(res.gestures[1].tracking);
        EXPECT_EQ(res.gestures[1].status, gestureInactive);
    }
}

// The exclusive gesture has an empty allowed list, yet a candidate with kNonExclusiveConfidence
// still starts. Starting and being blocked are separate outcomes here, and the test expects both.
TEST_F(Arbitration, NonExclusiveCandidateStartsEvenBesideAnExclusiveOne) {
    auto exclusive = Add(GesturePanScroll);
    auto free = Add(GestureTapClick);
    exclusive->report = true;
    exclusive->status = gestureOngoing;
    exclusive->exclusive = true;
    free->report = true;
    free->confidence = kNonExclusiveConfidence;
    Install();
    ASSERT_TRUE(Frame());
    EXPECT_EQ(free->starts, 1);
    ASSERT_NE(Reported(GestureTapClick), nullptr);
    EXPECT_EQ(Reported(GestureTapClick)->status, gestureStarted);
    EXPECT_GE(free->blocks, 1);  // blocked all the same, as every recognizer outside the list
}

TEST_F(Arbitration, ExclusiveWithEmptyListBlocksAndCancelsTheOthers) {
    auto exclusive = Add(GesturePanScroll);
    auto ongoing = Add(GestureRotate);
    auto tracking = Add(Gesture2FingerSpreadPinch);
    auto stopped = Add(GestureFlick);
    // One recognizer for each fate beside an exclusive gesture: the ongoing one is reported as
    // cancelled, the tracking one vanishes from the results and never starts despite its 0.9, and
    // the stopped one keeps its record. All three are blocked once.
    exclusive->report = ongoing->report = tracking->report = stopped->report = true;
    exclusive->status = gestureOngoing;
    exclusive->exclusive = true;
    ongoing->status = gestureOngoing;
    tracking->confidence = 0.9;
    stopped->status = gestureStopped;
    Install();
    ASSERT_TRUE(Frame());
    EXPECT_EQ(ongoing->blocks, 1);
    EXPECT_EQ(tracking->blocks, 1);
    EXPECT_EQ(stopped->blocks, 1);
    EXPECT_EQ(exclusive->blocks, 0);
    ASSERT_NE(Reported(GestureRotate), nullptr);
    EXPECT_EQ(Reported(GestureRotate)->status, gestureCancelled);
    EXPECT_EQ(Reported(Gesture2FingerSpreadPinch), nullptr);
    ASSERT_NE(Reported(GestureFlick), nullptr);
    EXPECT_EQ(tracking->starts, 0);
    EXPECT_EQ(engine.NumberOfActiveGestures(), 1u);  // the scroll; the cancelled rotation is not active
}

TEST_F(Arbitration, AllowedGesturesKeepRunning) {
    auto exclusive = Add(GesturePanScroll);
    auto allowed = Add(GestureRotate);
    exclusive->report = allowed->report = true;
    exclusive->status = gestureOngoing;
    exclusive->exclusive = true;
    // This entry is what separates the test from the previous one: the rotation now escapes the
    // block, stays ongoing and counts as active beside the scroll.
    exclusive->allowed = {GestureRotate};
    allowed->status = gestureOngoing;
    Install();
    ASSERT_TRUE(Frame());
    EXPECT_EQ(allowed->blocks, 0);
    EXPECT_EQ(Reported(GestureRotate)->status, gestureOngoing);
    EXPECT_EQ(engine.NumberOfActiveGestures(), 2u);
}

TEST_F(Arbitration, StoppedCandidatesAreNotAskedForExclusivity) {
    auto stopped = Add(GesturePanScroll);
    stopped->report = true;
    stopped->status = gestureStopped;
    // The stopped recognizer would claim exclusivity if asked, so the zero counter below shows
    // that the question is never put to it.
    stopped->exclusive = true;
    Install();
    ASSERT_TRUE(Frame());
    EXPECT_EQ(stopped->exclusiveAsked, 0);
}

TEST_F(Arbitration, FifteenRecordsAtMost) {
    // Sixteen ongoing gestures are one more than the results take. They share one confidence, and
    // the test checks the count and the trace message, not which gesture is dropped.
    for (uint32_t id = 1; id <= 16; ++id) {
        auto r = Add(static_cast<eGestureId>(id));
        r->report = true;
        r->status = gestureOngoing;
        r->confidence = 0.1;
    }
    Install();
    ASSERT_TRUE(Frame());
    EXPECT_EQ(results.gestureCount, 15u);
    EXPECT_NE(engine.TraceText().find("gestureInfo overflowing, discarding gesture"), std::string::npos);
}

TEST_F(Arbitration, PrivateRecordsReachSinksButNotResults) {
    // Notes the gestures it is told of and, while addExtra is set, hands back one record of its
    // own through the extra parameter. Clearing the flag limits that to a single record.
    struct Sink : GestureEventSink {
        void OnGestureEvent(const TouchFramePtr&, const GestureInfo& info, std::shared_ptr<GestureInfo>& extra) override {
            seen.push_back(info.gestureId);
            if (addExtra) {
                extra = std::make_shared<GestureInfo>();
                extra->gestureId = Gesture2FingerDoubleTap;
                extra->status = gestureStarted;
                addExtra = false;
            }
        }
        std::vector<eGestureId> seen;
        bool addExtra = true;
    } everything, scrollOnly;
    auto hidden = Add(GesturePanScroll);
    hidden->isPrivate = true;
    hidden->report = true;
    hidden->status = gestureOngoing;
    auto callback = Add(GestureEngineEvent);
    callback->isPrivate = true;
    callback->report = true;
    callback->status = gestureInactive;
    callback->callbackDelay = 50;
    Install();
    // Must be cleared before the frame, so that just one of the two sinks contributes an extra
    // record.
    scrollOnly.addExtra = false;
    // Registering under GestureEngineEvent brings this sink two events in the first frame, whereas
    // the sink registered for the scroll sees the scroll alone.
    engine.RegisterForGestureEvent(GestureEngineEvent, &everything);
    engine.RegisterForGestureEvent(GesturePanScroll, &scrollOnly);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Reported(GesturePanScroll), nullptr);
    // Neither the private ongoing scroll nor the started record added by the sink counts as
    // active.
    EXPECT_EQ(engine.NumberOfActiveGestures(), 0u);
    EXPECT_EQ(everything.seen.size(), 2u);
    EXPECT_EQ(scrollOnly.seen, std::vector<eGestureId>{GesturePanScroll});
    // The sink's record reaches the results although no recognizer reported that gesture.
    ASSERT_NE(Reported(Gesture2FingerDoubleTap), nullptr);
    // A callback request is inactive and not tracking: nobody sees it in the results.
    EXPECT_EQ(Reported(GestureEngineEvent), nullptr);
    // Once ongoing, the engine event does appear in the results with its delay, although it is
    // private. The private scroll was ongoing too and stayed out.
    callback->status = gestureOngoing;
    ASSERT_TRUE(Frame());
    ASSERT_NE(Reported(GestureEngineEvent), nullptr);
    EXPECT_EQ(Reported(GestureEngineEvent)->callbackDelay, 50u);
}

TEST_F(Arbitration, StopRequestTakesEffectInTheNextFrame) {
    auto requester = Add(GestureFlick);
    auto victim = Add(GesturePanScroll);
    victim->report = true;
    victim->status = gestureOngoing;
    requester->report = true;
    requester->status = gestureStarted;
    requester->confidence = kNonExclusiveConfidence;
    Install();
    // The request is made from inside frame processing, and the results of that same Frame() call
    // already show the scroll as stopped.
    requester->onFrame = [&] { engine.StopAllOtherRecognizers(GestureFlick); };
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Reported(GesturePanScroll)->status, gestureStopped);
    EXPECT_EQ(results.gestures[0].gestureId, GesturePanScroll);  // stopped records first
    // The stopped record leads the list even with its confidence set to 0, so its place does not
    // come from confidence.
    EXPECT_EQ(Reported(GesturePanScroll)->confidence, 0.0);
    EXPECT_EQ(victim->blocks, 1);
}

TEST_F(Arbitration, ResumeAllGesturesFilterAndOneFrameGestures) {
    auto ended = Add(GesturePanScroll);
    auto other = Add(GestureRotate);
    Install();
    ASSERT_TRUE(Frame());
    const uint64_t current = engine.CurrentFrame()->FrameNumber();
    // Setting the last start to the frame just before the current one makes the gesture look one
    // frame long, the case in which the others are blocked before everybody is resumed.
    ended->SetLastStartedGestureFrameNumber(current - 1);
    engine.ResumeAllGestures(GesturePanScroll);
    EXPECT_EQ(other->blocks, 1);  // the ended gesture lasted one frame
    EXPECT_EQ(other->resumes, 1);
    EXPECT_EQ(ended->resumes, 1);

    // With a filter set, only listed gestures are resumed: the rotation goes to 2 while the scroll
    // stays at 1 and leaves a trace line.
    engine.SetResumeFilter({GestureRotate});
    ended->SetLastStartedGestureFrameNumber(0);
    engine.ResumeAllGestures(GesturePanScroll);
    EXPECT_EQ(other->resumes, 2);
    EXPECT_EQ(ended->resumes, 1);
    EXPECT_NE(engine.TraceText().find("gesture GesturePanScroll not in the resume filter"), std::string::npos);
    // The filter would otherwise still apply to the call below.
    engine.ClearResumeFilter();

    // A gesture without a recognizer resumes everybody and blocks nobody.
    const int blocksBefore = other->blocks;
    engine.ResumeAllGestures(GestureFlick);
    EXPECT_EQ(other->blocks, blocksBefore);
    EXPECT_EQ(other->resumes, 3);
}

TEST_F(Arbitration, ResumeRecognizerAndBlockAll) {
    auto a = Add(GesturePanScroll);
    auto b = Add(GestureRotate);
    Install();
    // The list names the exceptions, so the rotation stays free and the scroll is blocked.
    engine.BlocksAllRecognizers({GestureRotate});
    EXPECT_TRUE(a->IsBlocked());
    EXPECT_FALSE(b->IsBlocked());
    EXPECT_TRUE(engine.ResumeRecognizer(GesturePanScroll));
    EXPECT_FALSE(a->IsBlocked());
    // No recognizer was added for this gesture, so the call returns false and traces the reason.
    EXPECT_FALSE(engine.ResumeRecognizer(GestureFlick));
    EXPECT_NE(engine.TraceText().find("Gesture recognizer not found!"), std::string::npos);
}

TEST_F(Arbitration, BailingOutWinnerStaysUnstarted) {
    auto a = Add(GesturePanScroll);
    a->report = true;
    a->confidence = 0.5;
    // The recognizer wins and is asked to start, but declines. Its record is still reported, as
    // inactive, and it is asked just once in the frame.
    a->startAnswer = false;
    Install();
    ASSERT_TRUE(Frame());
    EXPECT_EQ(a->starts, 1);
    EXPECT_EQ(Reported(GesturePanScroll)->status, gestureInactive);
    EXPECT_NE(engine.TraceText().find("... recognizer GesturePanScroll bailed out."), std::string::npos);
}

TEST_F(Arbitration, NoConfidenceIsTakenAsZero) {
    auto a = Add(GesturePanScroll);
    auto b = Add(GestureRotate);
    a->report = b->report = true;
    // NaN compares false with every number and so has no place in a ranking. Taken as 0, it sorts
    // behind 0.2.
    a->confidence = std::nan("");
    b->confidence = 0.2;
    Install();
    ASSERT_TRUE(Frame());
    EXPECT_EQ(results.gestures[0].gestureId, GestureRotate);
    EXPECT_EQ(results.gestures[1].confidence, 0.0);
}

// ---- recognizer base ----

TEST(RecognizerBase, BlockOnceResumeAlways) {
    TestEngine engine;
    ScriptedRecognizer r(&engine, GesturePanScroll);
    // Drops whatever was traced so far, since the text is compared exactly below.
    engine.ClearTrace();
    // The qualified calls run the base class versions and bypass any override in
    // ScriptedRecognizer.
    r.GestureRecognizer::Block();
    r.GestureRecognizer::Block();
    const std::string blockLine = "GestureRecognizer::Block(), gesture = GesturePanScroll\n";
    std::string trace = engine.TraceText();
    EXPECT_EQ(trace, blockLine);
    r.GestureRecognizer::Resume(nullptr);
    r.GestureRecognizer::Resume(nullptr);
    trace = engine.TraceText();
    // Two Block() calls leave one line, but each Resume() adds its own, which the total length
    // shows.
    EXPECT_EQ(trace.size(), blockLine.size() + 2 * std::string("GestureRecognizer::Resume(), gesture = GesturePanScroll\n").size());
}

TEST(RecognizerBase, Countdown) {
    TestEngine engine;
    ScriptedRecognizer r(&engine, GesturePanScroll);
    uint64_t counter = 0;
    auto previous = std::make_shared<RavikTouchFrame>(counter, &engine);
    auto current = std::make_shared<RavikTouchFrame>(counter, &engine);
    // The frames lie 40 apart. A countdown of 30 must end at 0, as unsigned 30 - 40 would wrap to
    // a huge value, and one of 100 must leave 60. Without a previous frame there is no elapsed
    // time, so the value stays.
    previous->SetTimeStamp(100);
    current->SetTimeStamp(140);
    uint32_t remaining = 30;
    r.ManageCountdown(current, nullptr, remaining);
    EXPECT_EQ(remaining, 30u);
    r.ManageCountdown(current, previous, remaining);
    EXPECT_EQ(remaining, 0u);
    remaining = 100;
    r.ManageCountdown(current, previous, remaining);
    EXPECT_EQ(remaining, 60u);
}

TEST(RecognizerBase, AngleSnapping) {
    const struct {
        double angle, tolerance;
        eGestureDirection expected;
    } cases[] = {{45, 30, directionNone}, {100, 30, directionUp},   {355, 30, directionRight}, {60, 30, directionNone},
                 {45, 15, directionNone}, {346, 15, directionRight}, {15, 15, directionNone}, {75, 15, directionNone},
                 {180, 15, directionLeft}, {270, 15, directionDown}, {5, 15, directionRight}};
    // An angle snaps only when it is strictly closer to an axis than the tolerance: 346 is 14 away
    // from 360 and snaps right, while 15 and 75 are exactly 15 away and do not.
    for (const auto& c : cases) {
        EXPECT_EQ(GestureRecognizer::SnapAngle(c.angle, c.tolerance), c.expected) << c.angle << "/" << c.tolerance;
    }
    double x = 1, y = 2;
    // A rotation direction has no axis to snap to, so both coordinates stay. Up then clears x, and
    // left clears y.
    GestureRecognizer::SnapCoordinates(directionCW, x, y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    GestureRecognizer::SnapCoordinates(directionUp, x, y);
    EXPECT_EQ(x, 0);
    GestureRecognizer::SnapCoordinates(directionLeft, x, y);
    EXPECT_EQ(y, 0);
}

} // namespace
} // namespace gesture
