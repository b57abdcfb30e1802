/*
 * Checks the one-finger edge swipe: first the shared recognizer, then its touchpad and touch mouse
 * forms. A finger landing in an enabled band leads from NoGesture to Tracking, its inward travel
 * raises the confidence, and passing the threshold of 2/67 leads to InProgress until the finger
 * lifts or a second one joins. The confidence is mirrored in a property, which must be reset along
 * with it. Tests that study tracking itself raise MinimumDistance to 1.0 before the first frame,
 * because three steps of 0.01 would otherwise start the gesture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CrossPlatform/GestureLibrary/OneFingerEdgeRecognizer.h"
#include "CrossPlatform/GestureLibrary/OneFingerEdgeRecognizerTouchPad.h"
#include "CrossPlatform/GestureLibrary/OneFingerLeftEdgeRecognizerMouse.h"
#include "CrossPlatform/GestureLibrary/OneFingerRightEdgeRecognizerMouse.h"
#include "CrossPlatform/GestureLibrary/tests/RecognizerHarness.h"

namespace gesture {
namespace {

using testing::Finger;
using testing::FrameFlags;
using testing::HarnessEngine;
using Edge = OneFingerEdgeRecognizer;
using State = Edge::eRecognizerState;
using TouchPad = OneFingerEdgeRecognizerTouchPad;

// Has to be the id under which the edge recognizers write the switch, as the tests read it back
// through this constant.
constexpr uint32_t kFlickTemporaryDisable = 1309;
// The harness surface is 2000 x 1000: x extent 1.0, y extent 0.5.

// The flick switch the edge recognizers write, registered as the flick recognizer would.
void RegisterFlickSwitch(HarnessEngine& e) {
    // The switch starts as false, so a true read later was written by the edge recognizer. No
    // flick recognizer is added in these tests, so the property has to be registered by hand.
    e.RegisterProperty<bool>("FLICK_TEMPORARY_DISABLE", kFlickTemporaryDisable, false, false, true, "flicks off",
                             GestureFlick, false, true);
}

// The finger id is the same in each call, so frames fed one after another describe one contact
// that moves.
std::vector<Finger> One(double x, double y) { return {{1, x, y}}; }

// Two tables belong to the one gesture: the shared edge table, numbered from TouchPad::kIdBase,
// and the touchpad's own.
TEST(OneFingerEdge, TouchPadRegistersItsTableAndCoolOff) {
    HarnessEngine e;
    e.Add<TouchPad>();
    e.Install();
    testing::ExpectRegistered(e, Edge::kProperties, Gesture1FingerEdgeSwipe, TouchPad::kIdBase, "");
    testing::ExpectRegistered(e, TouchPad::kTouchPadProperties, Gesture1FingerEdgeSwipe);
    EXPECT_NE(e.FindProperty("ONE_FINGER_EDGE_MINIMUM_VELOCITY"), nullptr);
    EXPECT_EQ(e.FindProperty("ONE_FINGER_EDGE_CONFIDENCE")->description, "One finger edge gesture confidence ().");
    EXPECT_TRUE(e.Traced("OneFingerEdgeRecognizer::OneFingerEdgeRecognizer(). Initial state = NoGesture.\n"));
    EXPECT_TRUE(e.Traced("OneFingerEdgeRecognizerTouchPad::OneFingerEdgeRecognizerTouchPad()\n"));
}

// Both recognizers share one engine, so their names and ids must not collide. The two tables have
// the same layout 1000 apart: right, left and top are 43007 to 43009 for the left edge recognizer
// and 44007 to 44009 for the right edge one. Each has just its own edge switched on.
TEST(OneFingerEdge, MouseRecognizersWatchOneEdgeEach) {
    HarnessEngine e;
    auto left = e.Add<OneFingerLeftEdgeRecognizerMouse>();
    auto right = e.Add<OneFingerRightEdgeRecognizerMouse>();
    e.Install();
    EXPECT_EQ(left->GestureId(), Gesture1FingerLeftMouseEdgeSwipe);
    EXPECT_EQ(right->GestureId(), Gesture1FingerRightMouseEdgeSwipe);
    const struct {
        const char* name;
        uint32_t id;
        bool value;
    } rows[] = {
        {"ONE_FINGER_LEFTEDGE_LEFT_ENABLED", 43008, true},   {"ONE_FINGER_LEFTEDGE_TOP_ENABLED", 43009, false},
        {"ONE_FINGER_LEFTEDGE_RIGHT_ENABLED", 43007, false}, {"ONE_FINGER_RIGHTEDGE_LEFT_ENABLED", 44008, false},
        {"ONE_FINGER_RIGHTEDGE_TOP_ENABLED", 44009, false},  {"ONE_FINGER_RIGHTEDGE_RIGHT_ENABLED", 44007, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const SEngineProperty* p = e.FindProperty(row.name);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->id, row.id);
        EXPECT_EQ(p->boolValue, row.value);
    }
    EXPECT_EQ(e.FindProperty("ONE_FINGER_RIGHTEDGE_MAXIMUM_WIDTH")->description,
              "Maximum width from the edge after which gesture gives up (RIGHT).");
    EXPECT_EQ(e.FindProperty("ONE_FINGER_LEFTEDGE_CONFIDENCE")->gesture, Gesture1FingerLeftMouseEdgeSwipe);
    // A finger in the right band starts only the right recognizer, and one in the left band only the left one.
    e.Feed(1000, One(0.96, 0.3));
    EXPECT_EQ(right->State(), State::Tracking);
    EXPECT_EQ(left->State(), State::NoGesture);
    // The lift ends the right recognizer's run, so the touch at 1100 is a new landing and not a
    // finger crossing over from the other band.
    e.Feed(1008, {});
    e.Feed(1100, One(0.04, 0.3));
    EXPECT_EQ(left->State(), State::Tracking);
    EXPECT_EQ(right->State(), State::NoGesture);
}

// Where a finger lands decides the edge: right, then left, then top, each only when enabled.
TEST(OneFingerEdge, LandingPicksTheFirstEnabledBand) {
    // The top side is at y = 0.5, so (0.05, 0.45) lies in the left and the top band at once: left
    // wins while it is enabled, otherwise top does. A finger may be reported 0.001 past a side, as
    // with 1.001 and 0.501, but 1.0011 is outside. The direction points inward, so the right band
    // gives directionLeft.
    struct Case {
        const char* name;
        double x, y;
        bool right, left, top;
        State state;
        eGestureDirection direction;
    } cases[] = {
        {"right band", 0.95, 0.3, true, true, true, State::Tracking, directionLeft},
        {"left wins over top", 0.05, 0.45, true, true, true, State::Tracking, directionRight},
        {"top band", 0.5, 0.45, true, true, true, State::Tracking, directionDown},
        {"left off: top", 0.05, 0.45, true, false, true, State::Tracking, directionDown},
        {"right off", 0.95, 0.3, false, true, true, State::NoGesture, directionNone},
        {"just past the right side", 1.001, 0.3, true, true, true, State::Tracking, directionLeft},
        {"beyond the overshoot", 1.0011, 0.3, true, true, true, State::NoGesture, directionNone},
        {"top overshoot", 0.5, 0.501, true, true, true, State::Tracking, directionDown},
        {"middle", 0.5, 0.3, true, true, true, State::NoGesture, directionNone},
        {"all edges off", 0.95, 0.3, false, false, false, State::NoGesture, directionNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HarnessEngine e;
        // The shared recognizer is added directly, without the touchpad's activity test or the
        // mouse's filtering. Its properties are addressed through r->Id(), which gives the id
        // belonging to this instance.
        auto r = e.Add<Edge>(Gesture1FingerEdgeSwipe, 3400u, std::string());
        e.Install();
        e.SetProperty<bool>(r->Id(Edge::RightEnabled), c.right);
        e.SetProperty<bool>(r->Id(Edge::LeftEnabled), c.left);
        e.SetProperty<bool>(r->Id(Edge::TopEnabled), c.top);
        e.Feed(1000, One(c.x, c.y));
        EXPECT_EQ(r->State(), c.state);
        EXPECT_EQ(r->Direction(), c.direction);
        const GestureInfo* info = e.Reported(Gesture1FingerEdgeSwipe);
        // A report must be there exactly when tracking began, which also makes a needless report
        // in the refused cases fail.
        EXPECT_EQ(info != nullptr, c.state == State::Tracking);
        if (info != nullptr) {
            EXPECT_EQ(info->status, gestureInactive);  // a tracking candidate below its threshold
            EXPECT_EQ(info->initialDirection, c.direction);
            EXPECT_DOUBLE_EQ(info->startThreshold, 2.0 / 67);
            EXPECT_EQ(info->hint, 0u);  // only the touchpad asks the agent
        }
        if (c.state == State::Tracking) {
            EXPECT_DOUBLE_EQ(r->XExtent(), 1.0);
            EXPECT_DOUBLE_EQ(r->YExtent(), 0.5);
        }
    }
}

// A swipe has to begin in the band. A finger that was at 0.5 one frame earlier is sliding into the
// right band and has to lift first. This holds while the total number of fingers is unchanged; if
// that differs, the state stays NoGesture.
TEST(OneFingerEdge, AFingerSlidingIntoABandWaitsForLiftOff) {
    struct Case {
        const char* name;
        bool rejectedBefore;  // a finger set aside by the rejectors in the frame before
        State state;
    } cases[] = {
        {"same total count", false, State::RequiresLiftOff},
        {"total count changed", true, State::NoGesture},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HarnessEngine e;
        auto r = e.Add<Edge>(Gesture1FingerEdgeSwipe, 3400u, std::string());
        e.Install();
        std::vector<Finger> before = One(0.5, 0.3);
        // The rejected finger does not count as a touching one but does count in the total, which
        // is then 2 in the first frame and 1 in the second.
        if (c.rejectedBefore) before.push_back({2, 0.7, 0.1, false, true});
        e.Feed(1000, before);
        e.Feed(1008, One(0.95, 0.3));
        EXPECT_EQ(r->State(), c.state);
        EXPECT_EQ(e.Reported(Gesture1FingerEdgeSwipe), nullptr);
    }
    HarnessEngine e;
    auto r = e.Add<Edge>(Gesture1FingerEdgeSwipe, 3400u, std::string());
    e.Install();
    e.Feed(1000, One(0.5, 0.3));
    e.Feed(1008, One(0.95, 0.3));
    EXPECT_TRUE(e.Traced("  -- total previous: 1 total current: 1\n"));
    EXPECT_TRUE(e.Traced("OneFingerEdgeRecognizer::ProcessFrame(NoGesture, 1 fingers): coming from outside edge zone. "
                         "New state = RequiresLiftOff.\n"));
    // The previous frame was in the band too, yet this does not turn into a landing:
    // RequiresLiftOff holds until the empty frame at 1024.
    e.Feed(1016, One(0.96, 0.3));
    EXPECT_EQ(r->State(), State::RequiresLiftOff);
    EXPECT_TRUE(e.Traced("OneFingerCursorRecognizer::ProcessFrame(RequiresLiftOff, 1 fingers): waiting for lift off...\n"));
    e.Feed(1024, {});
    EXPECT_EQ(r->State(), State::NoGesture);
    // A second finger on the frame before: nothing happens at all.
    e.Feed(1100, {{1, 0.5, 0.3}, {2, 0.3, 0.3}});
    e.Feed(1108, One(0.95, 0.3));
    EXPECT_EQ(r->State(), State::NoGesture);
}

// Inward travel per frame against the confidence after each tracking frame. Steps
// are binary fractions so that sums compare exactly with the rise distance 1/64.
TEST(OneFingerEdge, ConfidenceRisesWithInwardTravelAndSpeed) {
    // A negative power of two, as is the rise distance 2 * u set below. Decimal steps would carry
    // rounding errors, and whether the travel has exceeded the rise distance or just reached it
    // could then go either way.
    constexpr double u = 1.0 / 128;
    // The confidences are running totals, one for each move after the landing. Once the travel
    // exceeds the rise distance, a step counts twice, so 3u is followed by 5u. The slow finger
    // travels u / 8, about 0.00098, and at a factor of about 0.2 gains roughly 0.0002. A minimum
    // velocity of 0 must give steps their full weight and not lead to a division by zero.
    struct Case {
        const char* name;
        double startX, startY;
        double dx, dy;  // per 4 ms frame
        double topMinimumVelocity;
        std::vector<double> confidences;
    } cases[] = {
        // 1/128 per 4 ms is about 1.95 per second, above the minimum 1.2: factor 1. At 2u the
        // rise distance is reached but not exceeded, so the third step is still single.
        {"right edge, doubling past the rise distance", 0.96875, 0.3, -u, 0.0, 1.2, {u, 2 * u, 3 * u, 5 * u, 7 * u}},
        {"left edge", 0.03125, 0.3, u, 0.0, 1.2, {u, 2 * u, 3 * u, 5 * u}},
        {"moving away adds nothing", 0.96875, 0.3, u / 8, 0.0, 1.2, {0.0, 0.0}},
        // 1/1024 per 4 ms is about 0.244 per second: factor 0.244 / 1.2.
        {"slow finger", 0.96875, 0.3, -u / 8, 0.0, 1.2, {u / 8 * (u / 8 / 0.004) / 1.2}},
        {"top edge with no minimum velocity", 0.5, 0.46875, 0.0, -u / 8, 0.0, {u / 8, u / 4}},
        {"top edge, sideways motion is not inward", 0.5, 0.46875, u, 0.0, 0.0, {0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HarnessEngine e;
        auto r = e.Add<Edge>(Gesture1FingerEdgeSwipe, 3400u, std::string());
        e.Install();
        e.SetProperty<double>(r->Id(Edge::MinimumDistance), 1.0);  // keep it tracking
        // Both rise distances are replaced, since the side edges and the top edge have their own
        // and the cases cover both.
        e.SetProperty<double>(r->Id(Edge::DistanceToRiseConfidence), 2 * u);
        e.SetProperty<double>(r->Id(Edge::TopDistanceToRiseConfidence), 2 * u);
        e.SetProperty<double>(r->Id(Edge::TopMinimumVelocity), c.topMinimumVelocity);
        // The landing frame has no earlier place to compare with and adds nothing; the expected
        // values begin with the first move.
        e.Feed(1000, One(c.startX, c.startY));
        ASSERT_EQ(r->State(), State::Tracking);
        double x = c.startX, y = c.startY;
        uint64_t t = 1000;
        for (double expected : c.confidences) {
            x += c.dx;
            y += c.dy;
            // The time step is part of the expected values, because the speed is travel divided by
            // these 4 ms. Changing it would change the slow finger's factor.
            t += 4;
            e.Feed(t, One(x, y));
            ASSERT_EQ(r->State(), State::Tracking);
            // The recognizer, its property and the report must show the same value in the same
            // frame. A candidate is reported even while its confidence is 0.
            EXPECT_NEAR(r->ConfidenceValue(), expected, 1e-12);
            EXPECT_NEAR(e.GetProperty<double>(r->Id(Edge::Confidence)), expected, 1e-12);
            const GestureInfo* info = e.Reported(Gesture1FingerEdgeSwipe);
            ASSERT_NE(info, nullptr);
            EXPECT_NEAR(info->confidence, expected, 1e-12);
        }
    }
}

// Steps of 0.01 in 8 ms are 1.25 per second, just above the minimum of 1.2, so they count in full.
// After two of them the confidence is 0.02, below 2/67 or about 0.0299, and the third one starts
// the gesture.
TEST(OneFingerEdge, StartsAtTheThresholdAndRunsWhileOneFingerIsDown) {
    HarnessEngine e;
    // Registered before the recognizer is added, so the property exists by the time the start
    // writes to it.
    RegisterFlickSwitch(e);
    auto r = e.Add<Edge>(Gesture1FingerEdgeSwipe, 3400u, std::string());
    e.Install();
    e.Feed(1000, One(0.95, 0.3));
    e.Feed(1008, One(0.94, 0.3));
    e.Feed(1016, One(0.93, 0.3));
    EXPECT_EQ(r->State(), State::Tracking);
    e.Feed(1024, One(0.92, 0.3));  // 0.03 passes 2/67
    ASSERT_EQ(r->State(), State::InProgress);
    EXPECT_EQ(e.Reported(Gesture1FingerEdgeSwipe)->status, gestureStarted);
    // The start turns flicks off and the stop at 1040 turns them on again, so the switch is true
    // exactly while the gesture runs in this script.
    EXPECT_TRUE(e.GetProperty<bool>(kFlickTemporaryDisable));
    std::vector<eGestureId> allowed{GestureFlick};
    // IsExclusive takes the list by reference. The running edge gesture empties it, so not even
    // the flick is allowed beside it.
    EXPECT_TRUE(r->IsExclusive(allowed));
    EXPECT_TRUE(allowed.empty());
    // Once started, moving far from the edge goes on.
    e.Feed(1032, One(0.5, 0.3));
    const GestureInfo* info = e.Reported(Gesture1FingerEdgeSwipe);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->status, gestureOngoing);
    EXPECT_DOUBLE_EQ(info->x, 0.5);
    EXPECT_DOUBLE_EQ(info->y, 0.3);
    // The change since the previous frame, 0.5 - 0.92. Measured from the landing at 0.95 it would
    // be -0.45.
    EXPECT_NEAR(info->deltaX, -0.42, 1e-12);
    EXPECT_NEAR(info->progress, 0.5, 1e-12);  // distance from the right side
    EXPECT_EQ(info->initialDirection, directionLeft);
    e.Feed(1040, {});
    info = e.Reported(Gesture1FingerEdgeSwipe);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->status, gestureStopped);
    EXPECT_DOUBLE_EQ(info->confidence, 0.0);
    EXPECT_EQ(r->State(), State::NoGesture);
    EXPECT_FALSE(e.GetProperty<bool>(kFlickTemporaryDisable));
    EXPECT_DOUBLE_EQ(e.GetProperty<double>(r->Id(Edge::Confidence)), 0.0);
    EXPECT_TRUE(e.Traced("OneFingerCursorRecognizer::ProcessFrame(InProgress, 0 fingers): new state = NoGesture\n"));
    // A refused start changes nothing.
    EXPECT_FALSE(r->StartGesture(e.Push(1048, One(0.95, 0.3))));
    EXPECT_FALSE(e.GetProperty<bool>(kFlickTemporaryDisable));
}

// The right side is at 1.0, so 0.85 is 0.15 away and still tracked, while 0.83 is 0.17 away and
// gives up. The limit applies before the start; a running gesture may go as far as 0.5, as the
// test above shows.
TEST(OneFingerEdge, LeavingTheTrackingBandBeforeTheStartWaitsForLiftOff) {
    HarnessEngine e;
    auto r = e.Add<Edge>(Gesture1FingerEdgeSwipe, 3400u, std::string());
    e.Install();
    // Without this the travel of 0.1 by the second frame would start the gesture, and the limit
    // would not be reached in Tracking.
    e.SetProperty<double>(r->Id(Edge::MinimumDistance), 1.0);
    e.Feed(1000, One(0.95, 0.3));
    e.Feed(1008, One(0.85, 0.3));  // still within 0.16 of the side
    EXPECT_EQ(r->State(), State::Tracking);
    e.Feed(1016, One(0.83, 0.3));
    EXPECT_EQ(r->State(), State::RequiresLiftOff);
    EXPECT_EQ(e.Reported(Gesture1FingerEdgeSwipe), nullptr);
    EXPECT_TRUE(e.Traced("OneFingerEdgeRecognizer::ProcessFrame(Tracking, 1 fingers): reached tracking band. New state "
                         "= RequiresLiftOff\n"));
}

// The second finger ends both phases in NoGesture, but the reports differ. While tracking nothing
// has started, so nothing is reported. A gesture in progress has to be closed with gestureStopped.
TEST(OneFingerEdge, ASecondFingerEndsTrackingAndTheGesture) {
    HarnessEngine e;
    auto r = e.Add<Edge>(Gesture1FingerEdgeSwipe, 3400u, std::string());
    e.Install();
    e.Feed(1000, One(0.95, 0.3));
    e.Feed(1008, {{1, 0.94, 0.3}, {2, 0.5, 0.2}});
    EXPECT_EQ(r->State(), State::NoGesture);
    EXPECT_EQ(e.Reported(Gesture1FingerEdgeSwipe), nullptr);
    EXPECT_TRUE(e.Traced("OneFingerEdgeRecognizer::ProcessFrame(Tracking, 2 fingers): New state = NoGesture.\n"));
    e.Feed(1016, {});
    e.Feed(1100, One(0.95, 0.3));
    // Three steps of 0.01 make 0.03, which passes the threshold as in the start test.
    for (int i = 1; i <= 3; ++i) e.Feed(1100 + 8 * i, One(0.95 - 0.01 * i, 0.3));
    ASSERT_EQ(r->State(), State::InProgress);
    e.Feed(1140, {{1, 0.9, 0.3}, {2, 0.5, 0.2}});
    ASSERT_NE(e.Reported(Gesture1FingerEdgeSwipe), nullptr);
    EXPECT_EQ(e.Reported(Gesture1FingerEdgeSwipe)->status, gestureStopped);
    EXPECT_EQ(r->State(), State::NoGesture);
}

// Blocking freezes the run: the frame at 1016 leaves the state in Tracking. Resume does not pick
// the run up again, even with a finger still down, but clears state, confidence and property,
// since movement during the block was not followed.
TEST(OneFingerEdge, ResumeAfterABlockStartsOver) {
    HarnessEngine e;
    auto r = e.Add<Edge>(Gesture1FingerEdgeSwipe, 3400u, std::string());
    e.Install();
    e.SetProperty<double>(r->Id(Edge::MinimumDistance), 1.0);
    e.Feed(1000, One(0.95, 0.3));
    e.Feed(1008, One(0.94, 0.3));
    ASSERT_GT(r->ConfidenceValue(), 0.0);
    r->Block();
    // Drops earlier lines, so the text looked for below can only come from the frames fed after
    // the block.
    e.ClearTrace();
    e.Feed(1016, One(0.93, 0.3));
    EXPECT_TRUE(e.Traced("OneFingerEdgeRecognizer::ProcessFrame(): we are blocked.\n"));
    EXPECT_EQ(r->State(), State::Tracking);
    r->Resume(e.Push(1024, One(0.92, 0.3)));
    EXPECT_EQ(r->State(), State::NoGesture);
    EXPECT_DOUBLE_EQ(r->ConfidenceValue(), 0.0);
    EXPECT_DOUBLE_EQ(e.GetProperty<double>(r->Id(Edge::Confidence)), 0.0);
    EXPECT_TRUE(e.Traced("OneFingerCursorRecognizer::Resume(): new state = NoGesture\n"));
}

// A surface without geometry gives finite extents, never NaN.
TEST(OneFingerEdge, ASurfaceWithoutSizeGivesFiniteExtents) {
    HarnessEngine e;
    // Width and height are both 0, so a ratio of the sides taken without care would be 0 / 0.
    e.SetTouchDeviceInfo({0, 0, 500, 500, 1, -1, -1});
    auto r = e.Add<Edge>(Gesture1FingerEdgeSwipe, 3400u, std::string());
    e.Install();
    e.Feed(1000, One(0.0, 0.0));
    EXPECT_TRUE(std::isfinite(r->XExtent()));
    EXPECT_TRUE(std::isfinite(r->YExtent()));
    const GestureInfo* info = e.Reported(Gesture1FingerEdgeSwipe);
    // The test leaves open whether a touch at the origin of such a surface is reported; if it is,
    // its progress must be finite too.
    if (info != nullptr) {
        EXPECT_TRUE(std::isfinite(info->progress));
    }
}

// ---- touchpad ----

TEST(OneFingerEdgeTouchPad, RecentActivityInTheSameBandRefusesTheStart) {
    // The time runs from the earlier touch's last frame at 1000, not from the empty frame at 1008:
    // a landing at 1500 is logged as 500 ms. The place matters as well. The same 500 ms are no
    // obstacle when the earlier touch was at 0.5, outside the band.
    struct Case {
        const char* name;
        double earlierX;     // where the earlier touch's last frame was
        uint64_t landing;    // ms after that frame
        State state;
    } cases[] = {
        {"500 ms after a touch in the left band", 0.02, 500, State::NoGesture},
        {"900 ms after it", 0.02, 900, State::Tracking},
        {"500 ms after a touch outside the band", 0.5, 500, State::Tracking},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HarnessEngine e;
        auto r = e.Add<TouchPad>();
        e.Install();
        e.Feed(900, One(c.earlierX, 0.3));
        e.Feed(1000, One(c.earlierX, 0.3));
        e.Feed(1008, {});
        e.ClearTrace();
        e.Feed(1000 + c.landing, One(0.03, 0.3));
        EXPECT_EQ(r->State(), c.state);
        if (c.state == State::NoGesture) {
            EXPECT_TRUE(e.Traced("OneFingerEdgeRecognizerTouchPad::CanStartTracking(). There was activity during last "
                                 "500 ms\n"));
            EXPECT_TRUE(e.Traced("OneFingerEdgeRecognizer::CanStartTracking() returned false. Remaining in NoGesture "
                                 "state.\n"));
            // Resting in the band, each frame sees the activity of the frame before.
            e.Feed(1000 + c.landing + 8, One(0.03, 0.3));
            EXPECT_EQ(r->State(), State::NoGesture);
        }
    }
}

// The request goes out with the landing frame and is gone from the next report, although the same
// run is still being tracked.
TEST(OneFingerEdgeTouchPad, TheFirstTrackingReportAsksTheAgent) {
    HarnessEngine e;
    auto r = e.Add<TouchPad>();
    e.Install();
    e.SetProperty<double>(r->Id(Edge::MinimumDistance), 1.0);
    e.Feed(1000, One(0.99, 0.3));
    ASSERT_NE(e.Reported(Gesture1FingerEdgeSwipe), nullptr);
    EXPECT_EQ(e.Reported(Gesture1FingerEdgeSwipe)->hint, TouchPad::kEdgeAgentRequest);
    e.Feed(1008, One(0.98, 0.3));
    ASSERT_NE(e.Reported(Gesture1FingerEdgeSwipe), nullptr);
    EXPECT_EQ(e.Reported(Gesture1FingerEdgeSwipe)->hint, 0u);
}

// The click frame drops the confidence gathered so far, ignores its own step of 0.01 and reports
// nothing. The run itself survives: the state stays Tracking and the next frame reports a
// candidate again without a new landing.
TEST(OneFingerEdgeTouchPad, AMechanicalClickWhileTrackingResetsTheConfidence) {
    HarnessEngine e;
    auto r = e.Add<TouchPad>();
    e.Install();
    e.SetProperty<double>(r->Id(Edge::MinimumDistance), 1.0);
    e.Feed(1000, One(0.99, 0.3));
    e.Feed(1008, One(0.98, 0.3));
    ASSERT_GT(r->ConfidenceValue(), 0.0);
    e.Feed(1016, One(0.97, 0.3), FrameFlags{true, false, false});
    EXPECT_DOUBLE_EQ(r->ConfidenceValue(), 0.0);
    EXPECT_DOUBLE_EQ(e.GetProperty<double>(r->Id(Edge::Confidence)), 0.0);
    EXPECT_EQ(e.Reported(Gesture1FingerEdgeSwipe), nullptr);
    EXPECT_EQ(r->State(), State::Tracking);
    EXPECT_TRUE(e.Traced("OneFingerEdgeRecognizerTouchPad::ProcessFrame(): mechanical click. Resetting confidence.\n"));
    e.Feed(1024, One(0.96, 0.3));
    EXPECT_NE(e.Reported(Gesture1FingerEdgeSwipe), nullptr);
}

TEST(OneFingerEdgeTouchPad, CountsRejectedFingersAndHasNoCoolOffAfterItsOwnGesture) {
    HarnessEngine e;
    auto r = e.Add<TouchPad>();
    e.Install();
    // A finger set aside by the rejectors still counts: two fingers, nothing starts.
    e.Feed(1000, {{1, 0.99, 0.3}, {2, 0.5, 0.1, false, true}});
    EXPECT_EQ(r->State(), State::NoGesture);
    e.Feed(1008, {});
    // An edge gesture from the right band that ends in the band...
    e.Feed(2000, One(0.99, 0.3));
    for (int i = 1; i <= 3; ++i) e.Feed(2000 + 8 * i, One(0.99 - 0.01 * i, 0.3));
    ASSERT_EQ(r->State(), State::InProgress);
    // Moves the finger back to 0.025 from the side, so that its last place before the lift lies in
    // the band. An ordinary touch ending there would be recent activity for the next landing.
    e.Feed(2032, One(0.975, 0.3));
    e.Feed(2040, {});
    ASSERT_EQ(e.Reported(Gesture1FingerEdgeSwipe)->status, gestureStopped);
    // A zero time stamp means that no activity is on record, so the landing at 2140 has nothing to
    // be measured against.
    EXPECT_EQ(r->Activity().timeStamp, 0u);
    // ...leaves no cool-off: a swipe from the same band 100 ms later tracks.
    e.Feed(2140, One(0.99, 0.3));
    EXPECT_EQ(r->State(), State::Tracking);
}

// ---- touch mouse ----

TEST(OneFingerEdgeMouse, RejectedPointsOnTheFarHalfAreDropped) {
    // The far half is the one away from the recognizer's own edge, divided at the midline of 0.5.
    // If the marked point there is dropped, one finger is left and tracking starts. On the near
    // half it is kept, and two fingers start nothing.
    struct Case {
        const char* name;
        bool left;
        double finger;
        double marked;
        State state;
    } cases[] = {
        {"left: marked point right of the midline is dropped", true, 0.03, 0.7, State::Tracking},
        {"left: marked point on the left half counts", true, 0.03, 0.3, State::NoGesture},
        {"right: marked point left of the midline is dropped", false, 0.97, 0.3, State::Tracking},
        {"right: marked point on the right half counts", false, 0.97, 0.7, State::NoGesture},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HarnessEngine e;
        // Held through the base that both mouse recognizers share, so one loop can check the state
        // and midline of either.
        std::shared_ptr<OneFingerSingleEdgeRecognizerMouse> r;
        if (c.left) {
            r = e.Add<OneFingerLeftEdgeRecognizerMouse>();
        } else {
            r = e.Add<OneFingerRightEdgeRecognizerMouse>();
        }
        e.Install();
        Finger marked{2, c.marked, 0.3};
        marked.flagged = true;
        e.Feed(1000, {{1, c.finger, 0.3}, marked});
        EXPECT_EQ(r->State(), c.state);
        EXPECT_DOUBLE_EQ(r->Midline(), 0.5);
    }
    // An unmarked point is never dropped.
    HarnessEngine e;
    auto r = e.Add<OneFingerLeftEdgeRecognizerMouse>();
    e.Install();
    // The second point is at 0.7 as in the first case, on the far half, but without the mark it
    // counts and prevents the start.
    e.Feed(1000, {{1, 0.03, 0.3}, {2, 0.7, 0.3}});
    EXPECT_EQ(r->State(), State::NoGesture);
}

// Coordinates are scaled so that the longer side is 1.0. A surface of 1000 by 2000 is therefore
// 0.5 wide, and its middle is at 0.25.
TEST(OneFingerEdgeMouse, MidlineFollowsTheSurface) {
    HarnessEngine e;
    e.SetTouchDeviceInfo({1000, 2000, 500, 500, 1, -1, -1});
    auto r = e.Add<OneFingerLeftEdgeRecognizerMouse>();
    e.Install();
    EXPECT_DOUBLE_EQ(r->Midline(), 0.25);
}

// Unlike on the touchpad, the frame with the click is not given up: the confidence is cleared
// first, then the shared step handles the same frame and a candidate is still reported.
TEST(OneFingerEdgeMouse, AClickOrLiftResetsTheConfidenceAndTheStepStillRuns) {
    for (const FrameFlags flags : {FrameFlags{true, false, false}, FrameFlags{false, true, false}}) {
        SCOPED_TRACE(flags.clicking ? "click" : "lift");
        HarnessEngine e;
        auto r = e.Add<OneFingerLeftEdgeRecognizerMouse>();
        e.Install();
        e.SetProperty<double>(r->Id(Edge::MinimumDistance), 1.0);
        e.Feed(1000, One(0.03, 0.3));
        e.Feed(1008, One(0.04, 0.3));
        e.Feed(1016, One(0.05, 0.3));
        // Two moves of 0.01 since the landing at 0.03. The value must be above that of a single
        // step, or the reset in the next frame could not be told from a frame that was skipped.
        ASSERT_NEAR(r->ConfidenceValue(), 0.02, 1e-12);
        e.Feed(1024, One(0.06, 0.3), flags);
        EXPECT_TRUE(e.Traced("OneFingerSingleEdgeRecognizerMouse::ProcessFrame(): bad conditions. Resetting "
                             "confidence.\n"));
        // Reset to 0, then this frame's 0.01 is added by the base step.
        EXPECT_NEAR(r->ConfidenceValue(), 0.01, 1e-12);
        EXPECT_NE(e.Reported(Gesture1FingerLeftMouseEdgeSwipe), nullptr);
    }
}

// The reset and the new landing happen within one frame, so the state is Tracking before and
// after. The trace lines and the confidence of 0 are what show that the run started over. The step
// from 0.04 to 0.05 is not credited to the new run.
TEST(OneFingerEdgeMouse, AChangeOfTheTotalCountStartsTheRunOver) {
    HarnessEngine e;
    auto r = e.Add<OneFingerLeftEdgeRecognizerMouse>();
    e.Install();
    e.SetProperty<double>(r->Id(Edge::MinimumDistance), 1.0);
    e.Feed(1000, One(0.03, 0.3));
    e.Feed(1008, One(0.04, 0.3));
    ASSERT_GT(r->ConfidenceValue(), 0.0);
    // A finger the rejectors set aside arrives: 2 total against 1.
    e.Feed(1016, {{1, 0.05, 0.3}, {2, 0.6, 0.1, false, true}});
    EXPECT_TRUE(e.Traced("OneFingerSingleEdgeRecognizerMouse::ProcessFrame(): total previous = 1, current = 2\n"));
    EXPECT_TRUE(e.Traced("OneFingerSingleEdgeRecognizerMouse::ProcessFrame(1 total fingers => 2 total fingers): New "
                         "state = NoGesture.\n"));
    // The base step then finds the finger in its band again and starts a fresh run.
    EXPECT_EQ(r->State(), State::Tracking);
    EXPECT_DOUBLE_EQ(r->ConfidenceValue(), 0.0);
}

} // namespace
} // namespace gesture
