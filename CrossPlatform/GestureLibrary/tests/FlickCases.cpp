#include <gtest/gtest.h>

#include <optional>

#include "CrossPlatform/GestureLibrary/FlickRecognizer.h"
#include "CrossPlatform/GestureLibrary/FlickRecognizerMouse.h"
#include "CrossPlatform/GestureLibrary/FlickRecognizerTouchPad.h"
#include "CrossPlatform/GestureLibrary/NFingerFlickDetector.h"
#include "CrossPlatform/GestureLibrary/tests/RecognizerHarness.h"
#include "CrossPlatform/GestureLibrary/tests/ScriptedRecognizer.h"

namespace gesture {
namespace {

using testing::Finger;
using testing::FrameFlags;
using testing::HarnessEngine;

// Fingers at x positions, all moved by (dx, dy) per frame k.
std::vector<Finger> Fingers(std::initializer_list<double> xs, double dx, double dy, int k, int firstId = 1) {
    std::vector<Finger> f;
    int id = firstId;
    for (double x : xs) f.push_back({id++, x + dx * k, 0.3 + dy * k});
    return f;
}

template <class Recognizer>
struct FlickRig {
    FlickRig() {
        flick = engine.Add<Recognizer>();
        engine.Install();
    }
    // Frames every 10 ms from t0, moving by (dx, dy); returns the next time.
    uint64_t Stroke(std::initializer_list<double> xs, double dx, double dy, int frames, uint64_t t0 = 0) {
        for (int k = 0; k < frames; ++k) engine.Feed(t0 + 10 * k, Fingers(xs, dx, dy, k));
        return t0 + 10 * frames;
    }
    const GestureInfo* Result() const { return engine.Reported(GestureFlick); }

    HarnessEngine engine;
    std::shared_ptr<Recognizer> flick;
};

TEST(Flick, RegistersItsTable) {
    FlickRig<FlickRecognizer> rig;
    testing::ExpectRegistered(rig.engine, FlickRecognizer::kProperties, GestureFlick);
}

TEST(Flick, LiftingFingersAfterAFastStroke) {
    const struct {
        const char* name;
        std::initializer_list<double> xs;
        double dx, dy;
        bool oneFingerEnabled;
        std::optional<eGestureDirection> flick;
    } cases[] = {
        {"two fingers up", {0.4, 0.6}, 0.0, 0.02, false, directionUp},
        {"three fingers left", {0.5, 0.6, 0.7}, -0.02, 0.0, false, directionLeft},
        {"two fingers, too little travel", {0.4, 0.6}, 0.0, 0.012, false, std::nullopt},
        {"one finger, not enabled", {0.5}, 0.0, 0.02, false, std::nullopt},
        {"one finger, enabled", {0.5}, 0.0, -0.02, true, directionDown},
        {"two fingers at 45 degrees: no direction, allowed", {0.4, 0.6}, 0.015, 0.015, false, directionNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlickRig<FlickRecognizer> rig;
        rig.engine.SetProperty<bool>(FlickRecognizer::FLICK_ONE_FINGER_ENABLED, c.oneFingerEnabled);
        const uint64_t t = rig.Stroke(c.xs, c.dx, c.dy, 4);
        rig.engine.Feed(t, {});
        const GestureInfo* r = rig.Result();
        if (!c.flick) {
            EXPECT_EQ(r, nullptr);
            continue;
        }
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->status, gestureStarted);
        EXPECT_DOUBLE_EQ(r->confidence, kNonExclusiveConfidence);
        EXPECT_EQ(r->initialDirection, *c.flick);
        EXPECT_EQ(r->flickFingerCount, 0);
        EXPECT_TRUE(rig.flick->FlickOngoing());
    }
}

TEST(Flick, DisabledAxisRefusesTheFlick) {
    FlickRig<FlickRecognizer> rig;
    rig.engine.SetProperty<bool>(FlickRecognizer::FLICK_VERT_ENABLE, false);
    rig.engine.Feed(rig.Stroke({0.4, 0.6}, 0.0, 0.02, 4), {});
    EXPECT_EQ(rig.Result(), nullptr);
}

TEST(Flick, OneFingerLiftedOutOfAGroup) {
    // Finger 1 moves fast, finger 2 stays: lifting finger 1 flicks.
    FlickRig<FlickRecognizer> rig;
    for (int k = 0; k < 4; ++k) rig.engine.Feed(10 * k, {{1, 0.4, 0.3 + 0.02 * k}, {2, 0.6, 0.3}});
    rig.engine.Feed(40, {{2, 0.6, 0.3}});
    ASSERT_NE(rig.Result(), nullptr);
    EXPECT_EQ(rig.Result()->status, gestureStarted);
    // Lifting the slow finger instead does not, and opens the short one-finger window.
    FlickRig<FlickRecognizer> slow;
    for (int k = 0; k < 4; ++k) slow.engine.Feed(10 * k, {{1, 0.4, 0.3 + 0.02 * k}, {2, 0.6, 0.3}});
    slow.engine.Feed(40, {{1, 0.4, 0.36}});
    EXPECT_EQ(slow.Result(), nullptr);
}

TEST(Flick, OneFingerWindowAfterALiftedFingerThatDidNotFlick) {
    // The slow finger of a pair lifts: no flick, but for the 4 frames that follow a one-finger flick is
    // allowed and the scroll may go on with one finger.
    const struct {
        int framesAfter;  // frames after the slow finger's lift at which the fast finger lifts
        bool flick;
    } cases[] = {{1, true}, {2, true}, {4, true}, {5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.framesAfter);
        HarnessEngine engine;
        engine.RegisterProperty<bool>("SCROLL_GESTURE_ONE_FINGER_MODE", 313, false, false, true, "", GesturePanScroll,
                                      false, true);
        auto flick = engine.Add<FlickRecognizer>();
        engine.Add<testing::ScriptedRecognizer>(GesturePanScroll);
        engine.Install();
        uint64_t t = 0;
        double y = 0.3;
        for (int k = 0; k < 4; ++k, t += 10, y += 0.02) engine.Feed(t, {{1, 0.4, y}, {2, 0.6, 0.3}});
        engine.Feed(t, {{1, 0.4, y}});
        ASSERT_EQ(engine.Reported(GestureFlick), nullptr);
        EXPECT_TRUE(engine.GetProperty<bool>(313));
        for (int k = 1; k < c.framesAfter; ++k) {
            t += 10;
            y += 0.02;
            engine.Feed(t, {{1, 0.4, y}});
        }
        engine.Feed(t + 10, {});
        EXPECT_EQ(engine.Reported(GestureFlick) != nullptr, c.flick);
        EXPECT_FALSE(engine.GetProperty<bool>(313));
        EXPECT_EQ(flick->FlickOngoing(), c.flick);
    }
}

TEST(Flick, FingerDownStopsAnOngoingFlickAfterTheStopTime) {
    FlickRig<FlickRecognizer> rig;
    uint64_t t = rig.Stroke({0.4, 0.6}, 0.0, 0.02, 4);
    rig.engine.Feed(t, {});
    ASSERT_TRUE(rig.flick->FlickOngoing());
    rig.engine.Feed(t + 100, {{5, 0.5, 0.5}});
    EXPECT_EQ(rig.Result(), nullptr);
    rig.engine.Feed(t + 130, {{5, 0.5, 0.5}});
    EXPECT_EQ(rig.Result(), nullptr);  // 30 ms is not more than the stop time
    rig.engine.Feed(t + 131, {{5, 0.5, 0.5}});
    ASSERT_NE(rig.Result(), nullptr);
    EXPECT_EQ(rig.Result()->status, gestureStopped);
    EXPECT_FALSE(rig.flick->FlickOngoing());
}

TEST(Flick, TimeoutStopsAnOngoingFlick) {
    FlickRig<FlickRecognizer> rig;
    uint64_t t = rig.Stroke({0.4, 0.6}, 0.0, 0.02, 4);
    rig.engine.Feed(t, {});
    rig.engine.Feed(t + 9999, {});
    EXPECT_EQ(rig.Result(), nullptr);
    rig.engine.Feed(t + 10000, {});
    ASSERT_NE(rig.Result(), nullptr);
    EXPECT_EQ(rig.Result()->status, gestureStopped);
}

TEST(Flick, TemporarilyDisabledIgnoresTheStroke) {
    FlickRig<FlickRecognizer> rig;
    rig.engine.SetProperty<bool>(FlickRecognizer::FLICK_TEMPORARY_DISABLE, true);
    const uint64_t t = rig.Stroke({0.4, 0.6}, 0.0, 0.02, 4);
    rig.engine.SetProperty<bool>(FlickRecognizer::FLICK_TEMPORARY_DISABLE, false);
    rig.engine.Feed(t, {});
    EXPECT_EQ(rig.Result(), nullptr);
}

TEST(NFingerFlickDetector, TwoFingersLiftedWithin399Ms) {
    const struct {
        uint64_t secondLift;
        bool flick;
    } cases[] = {{399, true}, {400, false}};
    for (const auto& c : cases) {
        HarnessEngine engine;
        NFingerFlickDetector<2> detector(&engine);
        bool flick = false;
        detector.Event(2, 1000, flick);
        detector.Event(1, 1100, flick);
        EXPECT_FALSE(flick);
        detector.Event(0, 1100 + c.secondLift, flick);
        EXPECT_EQ(flick, c.flick) << c.secondLift;
    }
}

TEST(NFingerFlickDetector, PhaseTable) {
    HarnessEngine engine;
    NFingerFlickDetector<2> detector(&engine);
    using D = NFingerFlickDetector<2>;
    const struct {
        int count;
        D::ePhase phase;
        bool flick;
    } steps[] = {{1, D::ZeroFingers, false}, {2, D::AllFingers, false},     {0, D::ZeroFingers, true},
                 {3, D::RequiresLiftOff, false}, {2, D::RequiresLiftOff, false}, {0, D::ZeroFingers, false},
                 {2, D::AllFingers, false},     {3, D::RequiresLiftOff, false}};
    uint64_t t = 0;
    for (const auto& s : steps) {
        bool flick = true;
        detector.Event(s.count, t += 10, flick);
        EXPECT_EQ(detector.Phase(), s.phase) << s.count;
        EXPECT_EQ(flick, s.flick) << s.count;
    }
}

TEST(FlickMouse, CountsFingersAndHoldsOffTheDoubleTaps) {
    FlickRig<FlickRecognizerMouse> rig;
    rig.engine.RegisterProperty<bool>("ONE_FINGER_DOUBLETAP_REQUIRES_LIFTOFF", 3032, false, false, true, "",
                                      Gesture1FingerDoubleTap, false, true);
    rig.engine.RegisterProperty<bool>("TWO_FINGER_DOUBLETAP_REQUIRES_LIFTOFF", 1232, false, false, true, "",
                                      Gesture2FingerDoubleTap, false, true);
    rig.engine.Feed(rig.Stroke({0.4, 0.6}, 0.0, 0.02, 4), {});
    ASSERT_NE(rig.Result(), nullptr);
    EXPECT_EQ(rig.Result()->flickFingerCount, 2);
    EXPECT_TRUE(rig.engine.GetProperty<bool>(3032));
    EXPECT_TRUE(rig.engine.GetProperty<bool>(1232));
}

TEST(FlickMouse, RefusesFlicksOutOfThreeOrFourFingers) {
    FlickRig<FlickRecognizerMouse> rig;
    rig.engine.Feed(rig.Stroke({0.5, 0.6, 0.7}, 0.0, 0.02, 4), {});
    EXPECT_EQ(rig.Result(), nullptr);
    EXPECT_TRUE(rig.engine.Traced("FlickRecognizerMouse::ReportAFlick(previous num fingers = 3, current num fingers = "
                                  "0): flick not allowed.\n"));
}

TEST(FlickMouse, FramesDuringAndJustAfterAClickAreNotLookedAt) {
    FlickRig<FlickRecognizerMouse> rig;
    for (int k = 0; k < 4; ++k) rig.engine.Feed(10 * k, Fingers({0.4, 0.6}, 0.0, 0.02, k), FrameFlags{true});
    rig.engine.Feed(40, Fingers({0.4, 0.6}, 0.0, 0.02, 4));
    rig.engine.Feed(139, {});  // 99 ms after the click ended
    EXPECT_EQ(rig.Result(), nullptr);
}

TEST(FlickTouchPad, ReportsTheFingerCountOfItsDetectors) {
    FlickRig<FlickRecognizerTouchPad> rig;
    rig.engine.Feed(rig.Stroke({0.5, 0.6, 0.7}, 0.0, 0.02, 4), {});
    ASSERT_NE(rig.Result(), nullptr);
    EXPECT_EQ(rig.Result()->flickFingerCount, 3);
    FlickRig<FlickRecognizerTouchPad> two;
    two.engine.Feed(two.Stroke({0.4, 0.6}, 0.0, 0.02, 4), {});
    ASSERT_NE(two.Result(), nullptr);
    EXPECT_EQ(two.Result()->flickFingerCount, 1);
}

} // namespace
} // namespace gesture
