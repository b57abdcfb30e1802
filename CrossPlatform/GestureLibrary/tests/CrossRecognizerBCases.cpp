/*
 * Checks how starting one gesture affects others. The first test drives each recognizer beside a
 * scripted gesture until the engine reports a start, then looks at whether the scripted one was
 * stopped and blocked and whether the flick switch went on. The second sends encoded device
 * reports through whole product engines and looks at which three-finger gestures come out. Both
 * advance time by hand, in milliseconds, and end by lifting the fingers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "CrossPlatform/GestureLibrary/GestureEngine.h"
#include "CrossPlatform/GestureLibrary/RecognizerClasses.h"
#include "CrossPlatform/GestureLibrary/replay/ReportEncoder.h"
#include "CrossPlatform/GestureLibrary/tests/RecognizerHarness.h"
#include "CrossPlatform/GestureLibrary/tests/ScriptedRecognizer.h"

namespace gesture {
namespace {

using testing::Finger;
using testing::HarnessEngine;
using testing::ScriptedRecognizer;

// The id under which the first test registers the flick switch and reads it back; its engines hold
// no flick recognizer.
constexpr uint32_t kFlickTemporaryDisable = 1309;

// Fingers get ids from 1 and stand 0.1 apart, so Row(3, 0.1, 0.25) puts them at x = 0.1, 0.2 and
// 0.3.
std::vector<Finger> Row(int n, double x, double y) {
    std::vector<Finger> fingers;
    for (int i = 0; i < n; ++i) fingers.push_back({i + 1, x + 0.1 * i, y});
    return fingers;
}

// Four corners around (0.5, 0.25); a growing half moves them all outwards, which makes a spread
// without shifting the centre.
std::vector<Finger> Square(double half) {
    return {{1, 0.5 - half, 0.25 - half}, {2, 0.5 + half, 0.25 - half}, {3, 0.5 + half, 0.25 + half},
            {4, 0.5 - half, 0.25 + half}};
}

std::vector<Finger> Turned(double angle) {
    const double r = 0.1;
    return {{1, 0.5 - r * std::cos(angle), 0.25 - r * std::sin(angle)},
            {2, 0.5 + r * std::cos(angle), 0.25 + r * std::sin(angle)}};
}

struct Starter {
    const char* name;
    eGestureId gesture;
    std::function<void(HarnessEngine&)> add;
    std::function<std::vector<Finger>(int)> frame;  // the i-th frame, 8 ms apart
    // Whether the start must stop and block the gesture that is already running.
    bool stopsOthers;
    // Whether the flick switch must be on right after the frame of the start.
    bool holdsFlicksOff;
};

// Each recognizer of this family is driven until the engine starts it, beside a
// gesture that is already running without claiming the surface.
TEST(CrossRecognizerB, StartingGesturesStopTheOthersAndHoldFlicksAsStated) {
    const Starter starters[] = {
        {"zoom", Gesture2FingerSpreadPinch, [](HarnessEngine& e) { e.Add<TwoFingerZoomRecognizer>(); },
         [](int i) { return std::vector<Finger>{{1, 0.4 - 0.01 * i, 0.25}, {2, 0.6 + 0.01 * i, 0.25}}; }, true,
         true},
        {"rotate", GestureRotate, [](HarnessEngine& e) { e.Add<TwoFingerRotateRecognizer>(); },
         [](int i) { return Turned(0.05 * i); }, true, true},
        {"spread/pinch", Gesture4FingerSpreadPinch, [](HarnessEngine& e) { e.Add<FourFingerSpreadPinchRecognizer>(); },
         [](int i) { return Square(0.05 + 0.003 * i); }, true, true},
        {"three-finger swipe", Gesture3FingerHorizontalSwipe,
         [](HarnessEngine& e) { e.Add<ThreeFingerHorzSwipeRecognizer>(); },
         [](int i) { return Row(3, 0.1 + 0.005 * i, 0.25); }, true, false},
        {"Windows three-finger swipe", Gesture3FingerHorizontalSwipe,
         [](HarnessEngine& e) { e.Add<ThreeFingerHorzSwipeRecognizerWindows>(); },
         [](int i) { return Row(3, 0.1 + 0.005 * i, 0.25); }, true, true},
        {"four-finger swipe", Gesture4FingerHorizontalSwipe,
         [](HarnessEngine& e) { e.Add<FourFingerHorzSwipeRecognizer>(); },
         [](int i) { return Row(4, 0.1 + 0.005 * i, 0.25); }, true, true},
        {"two-finger edge swipe", Gesture2FingerEdgeSwipe,
         [](HarnessEngine& e) { e.Add<TwoFingerHorzEdgeSwipeRecognizer>(); },
         [](int i) { return std::vector<Finger>{{1, 0.97 - 0.006 * i, 0.3}, {2, 0.80 - 0.006 * i, 0.2}}; }, true,
         false},
        {"three-finger drag", Gesture3FingerDrag,
         [](HarnessEngine& e) {
             e.Add<ThreeFingerDrag>();
             // This row installs early, before it sets its property, and the loop below then
             // installs again.
             e.Install();
             e.SetProperty<bool>(ThreeFingerDrag::THREE_FINGER_DRAG_ENABLE, true);
         },
         [](int i) { return Row(3, 0.1 + 0.005 * i, 0.25); }, false, false},
        {"one-finger edge", Gesture1FingerEdgeSwipe, [](HarnessEngine& e) { e.Add<OneFingerEdgeRecognizerTouchPad>(); },
         [](int i) { return std::vector<Finger>{{1, 0.99 - 0.01 * i, 0.3}}; }, false, true},
    };
    for (const Starter& s : starters) {
        SCOPED_TRACE(s.name);
        HarnessEngine e;
        auto running = e.Add<ScriptedRecognizer>(GestureTapClick);
        running->report = true;
        running->status = gestureOngoing;
        running->confidence = kNonExclusiveConfidence;  // runs beside others without claiming the surface
        s.add(e);
        e.Install();
        e.RegisterProperty<bool>("FLICK_TEMPORARY_DISABLE", kFlickTemporaryDisable, false, false, true, "flick",
                                 GestureFlick, false, true);
        bool started = false;
        bool runningStopped = false;
        int i = 0;
        // Ends at the first start, with 60 frames as the limit. The increment still runs after
        // that frame, so i is then already the index of the next one.
        for (; i < 60 && !started; ++i) {
            e.Feed(8 * i, s.frame(i));
            const GestureInfo* r = e.Reported(s.gesture);
            started = r != nullptr && r->status == gestureStarted;
            const GestureInfo* other = e.Reported(GestureTapClick);
            // Collected over all frames, so the stop counts whichever frame reports it.
            runningStopped |= other != nullptr && other->status == gestureStopped;
        }
        EXPECT_TRUE(started);
        // Not fatal: the remaining recognizers are still driven, and the checks below mean nothing
        // without a start.
        if (!started) continue;
        EXPECT_EQ(runningStopped, s.stopsOthers);
        EXPECT_EQ(running->blocks > 0, s.stopsOthers);
        EXPECT_EQ(e.GetProperty<bool>(kFlickTemporaryDisable), s.holdsFlicksOff);
        // Lifting every finger ends each of them and switches flicks on again.
        e.Feed(8 * i + 8, {});
        // The switch is read after the second empty frame, which leaves a recognizer two frames to
        // end.
        e.Feed(8 * i + 16, {});
        EXPECT_FALSE(e.GetProperty<bool>(kFlickTemporaryDisable));
    }
}

// Three fingers swiping right through a product engine, its reports encoded as
// the device sends them, after THREE_FINGER_DRAG_ENABLE was set by name (as the
// agent does from the user's settings). Only Doltra has the drag: there it
// silences both three-finger swipes; elsewhere the name is refused and the
// swipes (Vunel's Windows variants included) run.
TEST(CrossRecognizerB, ThreeFingerDragSilencesTheThreeFingerSwipesOnlyWhereItExists) {
    const struct {
        eProductId product;
        bool dragOn;
        bool swipes;
        bool drags;
    } rows[] = {
        {ProductDoltra, true, false, true},
        {ProductDoltra, false, true, false},
        {ProductRavik, true, true, false},
        {ProductVunel, true, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "product " << row.product << " drag " << row.dragOn);
        GestureEnginePtr engine(GestureEngine::CreateEngine(row.product));
        auto encoder = replay::ReportEncoder::ForProduct(row.product, 0);
        engine->SetTouchDeviceInfo(encoder->Surface());
        // The return value tells whether the engine knows the name. It is compared with the
        // product and not with dragOn, so switching the drag off on Doltra must be accepted too.
        const bool accepted = engine->Engine().SetProperty(std::string("THREE_FINGER_DRAG_ENABLE"), row.dragOn);
        EXPECT_EQ(accepted, row.product == ProductDoltra);
        bool swiped = false;
        bool dragged = false;
        uint64_t time = 1000;
        // Frames 0 to 23 carry three fingers, each moving right by 0.01 per 11 ms, 0.23 in all;
        // frame 24 is empty and lifts them.
        for (int k = 0; k <= 24; ++k, time += 11) {
            replay::ScriptFrame frame;
            frame.timeMs = time;
            if (k < 24) {
                for (int i = 0; i < 3; ++i) frame.fingers.push_back({i + 1, 0.2 + 0.12 * i + 0.01 * k, 0.4, 6, 6});
            }
            // The loop takes any number of reports per frame, and one without bytes goes in as a
            // null pointer with length 0. The factor of 1000000 turns milliseconds into
            // nanoseconds.
            for (const replay::TimedReport& r : encoder->Encode(frame)) {
                GestureResults results;
                engine->ProcessReport(r.timeMs * 1000000ull, r.bytes.empty() ? nullptr : r.bytes.data(),
                                      static_cast<uint32_t>(r.bytes.size()), results);
                for (uint64_t g = 0; g < results.gestureCount; ++g) {
                    const GestureInfo& info = results.gestures[g];
                    // A swipe counts with any status, so the silenced case must not report one at
                    // all, while a drag counts from its start.
                    swiped |= info.gestureId == Gesture3FingerHorizontalSwipe ||
                              info.gestureId == Gesture3FingerVerticalSwipe;
                    dragged |= info.gestureId == Gesture3FingerDrag && info.status == gestureStarted;
                }
            }
        }
        EXPECT_EQ(swiped, row.swipes);
        EXPECT_EQ(dragged, row.drags);
    }
}

} // namespace
} // namespace gesture
