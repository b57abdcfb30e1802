/*
 * Follows the two-finger zoom recognizer from landing to stop: start by radial motion, confidence
 * and threshold, zoom factor, the lock that holds a zoom whose fingers left over the edges,
 * blocking, and the rejected thumb. Frames go in through Feed, and the outcome is read from the
 * reported GestureInfo, the recognizer's state and confidence, and the engine's properties. Tests
 * with several cases build a new engine per case, because state, filters and properties would
 * otherwise carry over from one case to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "CrossPlatform/GestureLibrary/TwoFingerZoomRecognizer.h"
#include "CrossPlatform/GestureLibrary/tests/RecognizerHarness.h"

namespace gesture {
namespace {

using testing::Finger;
using testing::HarnessEngine;
using Z = TwoFingerZoomRecognizer;
using State = Z::eRecognizerState;

// The tests register this property themselves, since no flick recognizer is added here. The zoom
// turns it on while it runs, which is how the tests see that flicks are held off.
constexpr uint32_t kFlickTemporaryDisable = 1309;

// Two fingers on a horizontal line about x = 0.5, `half` apart from the middle.
std::vector<Finger> Apart(double half, double y = 0.5) { return {{1, 0.5 - half, y}, {2, 0.5 + half, y}}; }

// Fixture with one installed recognizer, built afresh for each test. Install comes after Add, and
// the flick property is registered last.
class Zoom : public ::testing::Test {
protected:
    Zoom() {
        zoom = engine.Add<TwoFingerZoomRecognizer>();
        engine.Install();
        engine.RegisterProperty<bool>("FLICK_TEMPORARY_DISABLE", kFlickTemporaryDisable, false, false, true, "flick",
                                      GestureFlick, false, true);
    }
    // Null when the engine holds no report for the zoom, as while it is blocked, so tests assert
    // on the pointer before they read through it.
    const GestureInfo* Result() const { return engine.Reported(Gesture2FingerSpreadPinch); }
    bool FlicksOff() const { return engine.GetProperty<bool>(kFlickTemporaryDisable); }
    // Spreads from `from` by `step` per 8 ms frame until the zoom runs; returns the next time.
    uint64_t SpreadUntilStarted(double from, double step, uint64_t t = 0) {
        double half = from;
        // Gives up after 12 frames without a failure of its own; tests that depend on a running
        // zoom check the state afterwards.
        for (int i = 0; i < 12 && zoom->State() != State::InProgress; ++i, t += 8, half += step) {
            engine.Feed(t, Apart(half));
        }
        // The loop header has already stepped past the last frame fed, so one step is taken back.
        // From 0.1 by 0.01 the frames are 0.10, 0.11 and 0.12 at 0, 8 and 16 ms; the zoom starts
        // at 16, lastHalf becomes 0.12 and the returned time is 24.
        lastHalf = half - step;
        return t;
    }

    HarnessEngine engine;
    std::shared_ptr<TwoFingerZoomRecognizer> zoom;
    double lastHalf = 0.0;
};

TEST_F(Zoom, RegistersItsTable) {
    testing::ExpectRegistered(engine, Z::kProperties, Gesture2FingerSpreadPinch);
    EXPECT_TRUE(engine.Traced("TwoFingerZoomRecognizer::TwoFingerZoomRecognizer() initial state = NoGesture\n"));
}

TEST_F(Zoom, SpreadAndPinchStartWithRadialMotionAndReportTheirDirection) {
    struct Case {
        double from;
        // Change of the half distance per frame; the sign alone makes the case a spread or a
        // pinch.
        double step;
        eGestureDirection direction;
    } cases[] = {{0.1, 0.01, directionExpand}, {0.3, -0.01, directionContract}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        HarnessEngine e;
        auto z = e.Add<TwoFingerZoomRecognizer>();
        e.Install();
        e.RegisterProperty<bool>("FLICK_TEMPORARY_DISABLE", kFlickTemporaryDisable, false, false, true, "flick",
                                 GestureFlick, false, true);
        std::optional<uint64_t> started;
        double half = c.from;
        uint64_t t = 0;
        for (; t < 80; t += 8, half += c.step) {
            e.Feed(t, Apart(half));
            const GestureInfo* info = e.Reported(Gesture2FingerSpreadPinch);
            if (info && info->status == gestureStarted) {
                started = t;
                break;
            }
        }
        ASSERT_TRUE(started);
        // Landing, the snapshot frame, then radial motion with both factors 1: 0.01 per frame reaches 0.01.
        EXPECT_EQ(*started, 16u);
        EXPECT_NEAR(e.GetProperty<double>(Z::ZOOM_DISPLACEMENT_ANGLE), 1.0, 1e-12);
        EXPECT_TRUE(e.Traced("   -- zoom: enough travel. Disp angle: 180 (factor 1) deviation angle: 0 (factor 1) "
                             "combined factor = 1\n")) << e.TraceText();
        EXPECT_EQ(z->State(), State::InProgress);
        EXPECT_TRUE(e.GetProperty<bool>(kFlickTemporaryDisable));
        // The break skipped the loop's own increments, so half and t still describe the starting
        // frame and are advanced by hand.
        half += c.step;
        t += 8;
        e.Feed(t, Apart(half));
        const GestureInfo* info = e.Reported(Gesture2FingerSpreadPinch);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->status, gestureOngoing);
        EXPECT_EQ(info->initialDirection, c.direction);
        // The filter holds the two tracking reports' relative changes a, b before this frame's c:
        // increasing weights give (a + 2b + 2c) / 5.
        const auto change = [&](int back) {
            // Works on half distances, as the factor 2 cancels in the quotient. The spread runs
            // through 0.10, 0.11, 0.12 and 0.13, which gives changes of 0.1, 0.0909 and 0.0833 and
            // an expected factor of (0.1 + 0.1818 + 0.1667) / 5, about 0.0897.
            const double now = half - back * c.step;
            return now / (now - c.step) - 1.0;
        };
        EXPECT_NEAR(info->zoomFactor, (change(2) + 2 * change(1) + 2 * change(0)) / 5, 1e-12);
        EXPECT_NEAR(info->x, 0.5, 1e-12);
    }
}

TEST_F(Zoom, FingersSlidingTheSameWayGiveNoConfidence) {
    // Each finger travels 0.09 in all, but the distance between them stays 0.4, so none of the
    // motion is radial.
    for (int i = 0; i < 10; ++i) engine.Feed(8 * i, {{1, 0.3 + 0.01 * i, 0.5}, {2, 0.7 + 0.01 * i, 0.5}});
    EXPECT_EQ(zoom->State(), State::TrackingTwoFingerZoom);
    EXPECT_DOUBLE_EQ(zoom->Confidence(), 0.0);
}

TEST_F(Zoom, ZeroDeviationLimitGivesFactorZeroNotNaN) {
    // The fingers move exactly radially, so the deviation is 0 too and a plain quotient by the
    // limit would be 0 / 0. The same spread starts a zoom under the default limit; here the zero
    // factor has to keep it in tracking.
    engine.SetProperty<double>(Z::ZOOM_MAXIMUM_DEVIATION_ANGLE, 0.0);
    for (int i = 0; i < 6; ++i) engine.Feed(8 * i, Apart(0.1 + 0.01 * i));
    EXPECT_EQ(zoom->State(), State::TrackingTwoFingerZoom);
    EXPECT_DOUBLE_EQ(zoom->Confidence(), 0.0);
    EXPECT_FALSE(std::isnan(engine.GetProperty<double>(Z::ZOOM_CONFIDENCE)));
}

// Two fingers on one spot leave no distance to compare with: the next zoom
// factor is 0, not a quotient by 0, and the filter is not fed by it.
TEST_F(Zoom, NoPreviousFingerDistanceGivesFactorZero) {
    uint64_t t = SpreadUntilStarted(0.1, 0.01);
    ASSERT_EQ(zoom->State(), State::InProgress);
    engine.Feed(t, Apart(0.0));
    engine.Feed(t + 8, Apart(0.02));
    ASSERT_NE(Result(), nullptr);
    EXPECT_EQ(Result()->status, gestureOngoing);
    EXPECT_DOUBLE_EQ(Result()->zoomFactor, 0.0);
    // The distance goes from 0.04 to 0.08, a change of 0.08 / 0.04 - 1 = 1, so there is again a
    // real quotient to report.
    engine.Feed(t + 16, Apart(0.04));
    ASSERT_NE(Result(), nullptr);
    EXPECT_TRUE(std::isfinite(Result()->zoomFactor));
    EXPECT_GT(Result()->zoomFactor, 0.0);
}

TEST_F(Zoom, OneFingerBeforeTheSecondWeighsLessAfterItsFirstHundredth) {
    engine.Feed(0, {{1, 0.5, 0.5}});
    EXPECT_EQ(zoom->State(), State::TrackingTwoFingerZoom);
    engine.Feed(8, {{1, 0.506, 0.5}});
    EXPECT_NEAR(zoom->Confidence(), 0.006, 1e-12);
    ASSERT_NE(Result(), nullptr);
    EXPECT_TRUE(Result()->tracking);
    engine.Feed(16, {{1, 0.512, 0.5}});
    // Total travel is now 0.012, past 0.01, and the whole second step gets the weight 0.3, not
    // just the part beyond the limit: 0.006 + 0.0018 = 0.0078.
    EXPECT_NEAR(zoom->Confidence(), 0.006 + 0.3 * 0.006, 1e-12);
}

TEST_F(Zoom, RestingFingerAddsNothingButIsReported) {
    engine.Feed(0, Apart(0.1));
    engine.Feed(8, Apart(0.11));
    // The fourth field marks finger 1 as resting. Without it, this third frame of a 0.01 spread
    // would be the one that starts the zoom.
    engine.Feed(16, {{1, 0.38, 0.5, true}, {2, 0.62, 0.5}});
    ASSERT_NE(Result(), nullptr);
    EXPECT_TRUE(Result()->tracking);
    EXPECT_DOUBLE_EQ(zoom->Confidence(), 0.0);
}

TEST_F(Zoom, ThresholdGrowsWhenOneFingerHardlyMoves) {
    struct Case {
        double ratio;  // travel of finger 1 against finger 2
        double threshold;
    } cases[] = {{1.0, 0.01}, {0.3, 0.02}, {0.1, 0.04}, {0.0, 0.04}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        HarnessEngine e;
        e.Add<TwoFingerZoomRecognizer>();
        e.Install();
        e.SetProperty<double>(Z::ZOOM_CONFIDENCE_THRESHOLD_VALUE, 1.0);  // keep it tracking
        e.Feed(0, {{1, 0.4, 0.5}, {2, 0.6, 0.5}});
        e.Feed(8, {{1, 0.4, 0.5}, {2, 0.6, 0.5}});  // initial points stored
        // Finger 2 travels 0.01 and finger 1 the given share of it. The expected reports are 1, 2,
        // 4 and 4: doubled when finger 1 makes 0.3 of the other's travel, and quadrupled when it
        // makes 0.1 or none.
        e.Feed(16, {{1, 0.4 - 0.01 * c.ratio, 0.5}, {2, 0.61, 0.5}});
        const GestureInfo* info = e.Reported(Gesture2FingerSpreadPinch);
        ASSERT_NE(info, nullptr);
        EXPECT_NEAR(info->startThreshold, c.threshold * 100.0, 1e-9);
    }
}

TEST_F(Zoom, FingersLeavingOverTheEdgesHoldTheZoomAndResume) {
    uint64_t t = SpreadUntilStarted(0.38, 0.01);
    ASSERT_EQ(zoom->State(), State::InProgress);
    // Go on towards the side edges: x = 0.5 -/+ 0.46 lies within 0.05 of them.
    double half = lastHalf;
    // The bound lies midway between two steps, so rounding in the repeated additions cannot change
    // the number of frames. The last half distance is 0.46, which puts the fingers at x = 0.04 and
    // 0.96.
    for (; half < 0.455; t += 8) {
        half += 0.01;
        engine.Feed(t, Apart(half));
    }
    engine.Feed(t, {});
    ASSERT_NE(Result(), nullptr);
    EXPECT_EQ(Result()->status, gestureOngoing);
    EXPECT_EQ(zoom->State(), State::InProgressFingersTemporarilyLeft);
    EXPECT_TRUE(engine.Traced("  -- made up touch point id: 1"));
    const uint64_t leftAt = t;

    // The agent's callback: still held, the rest of the lock requested again.
    engine.Feed(leftAt + 400, {});
    ASSERT_NE(Result(), nullptr);
    EXPECT_EQ(Result()->status, gestureOngoing);
    // The lock lasts 1000 ms and 400 of them are gone.
    EXPECT_EQ(Result()->callbackDelay, 600u);
    EXPECT_NEAR(Result()->x, 0.5, 1e-9);  // the two synthetic points
    EXPECT_TRUE(FlicksOff());

    // Two fingers back within the lock: the same zoom goes on, no new start.
    engine.Feed(leftAt + 700, Apart(0.3));
    // The fingers come back at 0.2 and 0.8, far from where they left, so resuming depends on the
    // time and not on the place.
    ASSERT_NE(Result(), nullptr);
    EXPECT_EQ(Result()->status, gestureOngoing);
    EXPECT_EQ(zoom->State(), State::InProgress);
}

TEST_F(Zoom, LockExpiresAfterItsTimeout) {
    uint64_t t = SpreadUntilStarted(0.38, 0.01);
    double half = lastHalf;
    for (; half < 0.455; t += 8) {
        half += 0.01;
        engine.Feed(t, Apart(half));
    }
    engine.Feed(t, {});
    ASSERT_EQ(zoom->State(), State::InProgressFingersTemporarilyLeft);
    engine.Feed(t + 999, {});
    ASSERT_NE(Result(), nullptr);
    EXPECT_EQ(Result()->status, gestureOngoing);
    EXPECT_EQ(Result()->callbackDelay, 1u);
    // The limit itself counts as expired: at 999 ms one millisecond was left, at 1000 the zoom
    // stops and flicks are allowed again.
    engine.Feed(t + 1000, {});
    ASSERT_NE(Result(), nullptr);
    EXPECT_EQ(Result()->status, gestureStopped);
    EXPECT_EQ(zoom->State(), State::NoGesture);
    EXPECT_FALSE(FlicksOff());
    EXPECT_TRUE(engine.Traced("zoom lock has expired (after 1000 ms, maximum 1000 ms). Stopping the gesture\n"));
}

TEST_F(Zoom, LiftingAwayFromTheEdgesStopsAtOnce) {
    struct Case {
        // What is still on the surface after the lift. One remaining finger also ends the zoom,
        // but the stop report is flagged as tracking and the recognizer can build up a new zoom
        // from there.
        std::vector<Finger> after;
        State state;
        bool tracking;
    } cases[] = {{{}, State::NoGesture, false}, {{{1, 0.3, 0.5}}, State::TrackingTwoFingerZoom, true}};
    for (const Case& c : cases) {
        HarnessEngine e;
        auto z = e.Add<TwoFingerZoomRecognizer>();
        e.Install();
        uint64_t t = 0;
        for (double half = 0.1; z->State() != State::InProgress && t < 100; t += 8, half += 0.01) {
            e.Feed(t, Apart(half));
        }
        ASSERT_EQ(z->State(), State::InProgress);
        // One ongoing frame first: a gesture that lasted one frame is blocked and resumed by the engine.
        e.Feed(t, Apart(0.2));
        // The fingers were last at x = 0.3 and 0.7, well away from the 0.05 strips along the
        // edges, so no lock holds the zoom.
        e.Feed(t + 8, c.after);
        const GestureInfo* info = e.Reported(Gesture2FingerSpreadPinch);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->status, gestureStopped);
        EXPECT_EQ(info->tracking, c.tracking);
        EXPECT_EQ(z->State(), c.state) << e.TraceText();
    }
}

TEST_F(Zoom, FourFingerSpreadMayTakeOverDuringTheFirstHundredMilliseconds) {
    uint64_t t = SpreadUntilStarted(0.1, 0.01);
    std::vector<eGestureId> allowed;
    // The result says whether the zoom excludes other gestures; the vector receives those that may
    // run all the same.
    EXPECT_TRUE(zoom->IsExclusive(allowed));
    EXPECT_EQ(allowed, std::vector<eGestureId>{Gesture4FingerSpreadPinch});
    double half = lastHalf + 0.01;
    engine.Feed(t + 84, Apart(half));  // 92 ms after the start: 8 ms left
    EXPECT_TRUE(zoom->IsExclusive(allowed));
    EXPECT_EQ(allowed.size(), 1u);
    // The zoom started at 16 and t is 24, so this frame comes exactly 100 ms after the start, and
    // the window is closed at that point.
    engine.Feed(t + 92, Apart(half + 0.01));
    EXPECT_TRUE(zoom->IsExclusive(allowed));
    // The vector still held the four-finger id from the previous call, so IsExclusive has to clear
    // it and not just append.
    EXPECT_TRUE(allowed.empty());
    engine.SetProperty<bool>(Z::ZOOM_GESTURE_LOCKED, false);
    EXPECT_FALSE(zoom->IsExclusive(allowed));
}

TEST_F(Zoom, StartNeedsTwoFingersNowAndBefore) {
    engine.Feed(0, {{1, 0.5, 0.5}});
    engine.ClearTrace();
    // Called directly with a pushed frame: two fingers now, but only one in the frame before, so
    // there is no earlier distance to start from.
    EXPECT_FALSE(zoom->StartGesture(engine.Push(8, Apart(0.1))));
    EXPECT_TRUE(engine.Traced("TwoFingerZoomRecognizer::StartGesture(): finger count = 2, previous = 1. Cannot start "
                              "zoom.\n"));
    EXPECT_EQ(zoom->State(), State::TrackingTwoFingerZoom);
}

TEST_F(Zoom, ResumeAfterBlock) {
    engine.Feed(0, Apart(0.1));
    zoom->Block();
    EXPECT_TRUE(engine.Traced("TwoFingerZoomRecognizer::Block()\n"));
    // The frame has no fingers, yet the blocked recognizer neither reports nor leaves its tracking
    // state.
    engine.Feed(8, {});
    EXPECT_EQ(Result(), nullptr);
    EXPECT_EQ(zoom->State(), State::TrackingTwoFingerZoom);
    engine.SetProperty<int>(Z::ZOOM_INCLUDE_REJECTEDTHUMB_DURATION, 100);
    // Resume picks the state from the fingers in the frame it gets: three lead to NoGesture, two
    // lead back to tracking. It also clears a thumb countdown that was still running.
    zoom->Resume(engine.Push(16, {{1, 0.5, 0.5}, {2, 0.6, 0.5}, {3, 0.7, 0.5}}));
    EXPECT_EQ(zoom->State(), State::NoGesture);
    EXPECT_EQ(engine.GetProperty<int>(Z::ZOOM_INCLUDE_REJECTEDTHUMB_DURATION), 0);
    zoom->Block();
    zoom->Resume(engine.Push(24, Apart(0.1)));
    EXPECT_EQ(zoom->State(), State::TrackingTwoFingerZoom);
}

TEST_F(Zoom, RejectedThumbIsIncludedWhileItsCountdownRuns) {
    engine.Feed(0, {{1, 0.5, 0.5}});
    engine.SetProperty<int>(Z::ZOOM_INCLUDE_REJECTEDTHUMB_DURATION, 100);
    // The fifth field marks finger 2 as rejected. It is counted only because the countdown is
    // above 0, and the 8 ms since the last frame are then taken off: 100 - 8 = 92.
    engine.Feed(8, {{1, 0.5, 0.5}, {2, 0.6, 0.2, false, true}});
    ASSERT_NE(Result(), nullptr);
    EXPECT_TRUE(engine.Traced("  -- including rejected thumb for zooming. Remaining: 100 ms.\n"));
    EXPECT_EQ(engine.GetProperty<int>(Z::ZOOM_INCLUDE_REJECTEDTHUMB_DURATION), 92);
    EXPECT_NEAR(Result()->x, 0.55, 1e-12);  // centroid of both points
    // 192 ms pass with only 92 left, so the countdown must end at 0 and not go negative.
    engine.Feed(200, {{1, 0.5, 0.5}, {2, 0.6, 0.2, false, true}});
    EXPECT_EQ(engine.GetProperty<int>(Z::ZOOM_INCLUDE_REJECTEDTHUMB_DURATION), 0);
}

} // namespace
} // namespace gesture
