#include <gtest/gtest.h>

#include "CrossPlatform/GestureLibrary/FourFingerCursorScrollRecognizer.h"
#include "CrossPlatform/GestureLibrary/OneFingerCursorRecognizer.h"
#include "CrossPlatform/GestureLibrary/tests/RecognizerHarness.h"
#include "CrossPlatform/GestureLibrary/tests/ScriptedRecognizer.h"

namespace gesture {
namespace {

using testing::Finger;
using testing::HarnessEngine;
using testing::ScriptedRecognizer;
using State = FourFingerCursorScrollRecognizer::eRecognizerState;

// The settings the mode changes, as the engine holds them.
struct Settings {
    bool restingRejector;
    bool thumbLocked;
    bool extraFingers;
    int maximumFingers;
    int mask;
    double cursorDistance;
};

class FourFingerMode : public ::testing::Test {
protected:
    FourFingerMode() {
        // Registered before the recognizers, as the product's rejectors and scroll do.
        engine.RegisterProperty<bool>("TOUCHPAD_RESTING_FINGER_REJECTOR_ENABLED", 10100, false, false, true, "", GestureEngineEvent, false, true);
        engine.RegisterProperty<bool>("TOUCHPAD_THUMB_REJECTOR_LOCKED", 10101, false, false, true, "", GestureEngineEvent, false, true);
        engine.RegisterProperty<int>("TOUCHPAD_RESTING_FINGER_REJECTOR_FINGERMASK", 10102, 0, 0, 0x7fffffff, "", GestureEngineEvent, false, true);
        engine.RegisterProperty<bool>("SCROLL_EXTRA_FINGERS_MODE", 310, false, false, true, "", GesturePanScroll, true, false);
        engine.RegisterProperty<int>("SCROLL_MAXIMUM_FINGERS_EXTRA_MODE", 312, 3, 0, 5, "", GesturePanScroll, false, true);
        mode = engine.Add<FourFingerCursorScrollRecognizer>();
        cursor = engine.Add<OneFingerCursorRecognizer>();
        zoom = engine.Add<ScriptedRecognizer>(Gesture2FingerSpreadPinch);
        engine.Install();
    }
    Settings Now() const {
        return {engine.GetProperty<bool>(10100), engine.GetProperty<bool>(10101), engine.GetProperty<bool>(310),
                engine.GetProperty<int>(312),    engine.GetProperty<int>(10102),   engine.GetProperty<double>(3)};
    }
    void ExpectSettings(const Settings& s) const {
        const Settings now = Now();
        EXPECT_EQ(now.restingRejector, s.restingRejector);
        EXPECT_EQ(now.thumbLocked, s.thumbLocked);
        EXPECT_EQ(now.extraFingers, s.extraFingers);
        EXPECT_EQ(now.maximumFingers, s.maximumFingers);
        EXPECT_EQ(now.mask, s.mask);
        EXPECT_DOUBLE_EQ(now.cursorDistance, s.cursorDistance);
    }
    // Four resting fingers, then finger 4 lifted: the mode starts.
    void EnterByLifting() {
        engine.Feed(0, restingFour);
        engine.Feed(10, restingFour);
        engine.Feed(20, restingThree);
        ASSERT_EQ(mode->State(), State::ThreeFingersDownInProgress);
    }

    const Settings normal{false, false, false, 3, 0, 0.002};
    const std::vector<Finger> restingFour = {
        {1, 0.2, 0.2, true}, {2, 0.4, 0.2, true}, {3, 0.6, 0.2, true}, {4, 0.8, 0.5, true}};
    const std::vector<Finger> restingThree = {{1, 0.2, 0.2, true}, {2, 0.4, 0.2, true}, {3, 0.6, 0.2, true}};
    HarnessEngine engine;
    std::shared_ptr<FourFingerCursorScrollRecognizer> mode;
    std::shared_ptr<OneFingerCursorRecognizer> cursor;
    std::shared_ptr<ScriptedRecognizer> zoom;
};

TEST_F(FourFingerMode, RegistersItsTableAndIsNeverBlockedOrExclusive) {
    testing::ExpectRegistered(engine, FourFingerCursorScrollRecognizer::kProperties, GestureEngineEvent);
    mode->Block();
    EXPECT_FALSE(mode->IsBlocked());
    std::vector<eGestureId> allowed = {GestureFlick};
    EXPECT_FALSE(mode->IsExclusive(allowed));
    EXPECT_TRUE(allowed.empty());
}

TEST_F(FourFingerMode, CursorWithRestingFingersRunsWithoutPausingAndLiftingRestoresEverything) {
    EnterByLifting();
    ExpectSettings({true, true, true, 5, 0, 0.002});
    EXPECT_TRUE(zoom->IsBlocked());
    EXPECT_FALSE(cursor->IsBlocked());
    // The resting-finger rejector now keeps the resting fingers aside; a new finger moves the pointer.
    auto withMover = [](double x) {
        return std::vector<Finger>{{1, 0.2, 0.2, true, true}, {2, 0.4, 0.2, true, true},
                                   {3, 0.6, 0.2, true, true}, {5, x, 0.6}};
    };
    engine.Feed(30, withMover(0.50));
    EXPECT_EQ(Now().mask, 1 << 5);  // just landed, no gesture active
    engine.Feed(40, withMover(0.52));
    ASSERT_NE(engine.Reported(Gesture1FingerCursor), nullptr);
    EXPECT_EQ(engine.Reported(Gesture1FingerCursor)->status, gestureStarted);
    ExpectSettings({true, true, true, 5, 1 << 5, -1.0});
    // Standing still would pause a cursor; here it keeps going.
    engine.Feed(50, withMover(0.52));
    EXPECT_EQ(engine.Reported(Gesture1FingerCursor)->status, gestureOngoing);
    engine.Feed(60, {});
    EXPECT_EQ(mode->State(), State::NoGesture);
    // The mode ended before the cursor's stop arrived, so the switched-off rejector keeps its last mask.
    ExpectSettings({false, false, false, 3, 1 << 5, 0.002});
    EXPECT_FALSE(zoom->IsBlocked());
}

TEST_F(FourFingerMode, OneFingerMovingWhileThreeRestStartsTheMode) {
    std::vector<Finger> four = restingFour;
    four[3].resting = false;
    engine.Feed(0, four);
    EXPECT_EQ(mode->State(), State::FourFingersDown);
    four[3].x += 0.006;
    engine.Feed(10, four);
    EXPECT_EQ(mode->State(), State::FourFingersDown);
    four[3].x += 0.006;
    engine.Feed(20, four);
    EXPECT_EQ(mode->State(), State::FourFingersDownInProgress);
    EXPECT_TRUE(engine.Traced("FourFingerCursorScrollRecognizer::ProcessFrame(FourFingersDown). Finger id: 4 moving. "
                              "Confidence = 0.012000\n"));
    engine.Feed(30, {{1, 0.2, 0.2, true}});
    EXPECT_EQ(mode->State(), State::NoGesture);
    ExpectSettings(normal);
}

TEST_F(FourFingerMode, OtherGestureActiveKeepsTheModeOff) {
    zoom->report = true;
    zoom->status = gestureOngoing;
    engine.Feed(0, restingFour);
    engine.Feed(10, restingFour);
    engine.Feed(20, restingThree);
    EXPECT_NE(mode->State(), State::ThreeFingersDownInProgress);
    EXPECT_TRUE(engine.Traced(
        "FourFingerCursorScrollRecognizer::ProcessFrame(FourFingersDown, 4 fingers). Other gestures active, ignoring.\n"));
    ExpectSettings(normal);
}

TEST_F(FourFingerMode, ALandingFingerIsMaskedFor250Ms) {
    EnterByLifting();
    std::vector<Finger> four = restingThree;
    four.push_back({7, 0.8, 0.7, true});
    engine.Feed(100, four);
    EXPECT_EQ(Now().mask, 1 << 7);
    engine.Feed(350, four);
    EXPECT_EQ(Now().mask, 1 << 7);
    engine.Feed(351, four);
    EXPECT_EQ(Now().mask, 0);
}

TEST_F(FourFingerMode, DisabledChangesNothing) {
    engine.SetProperty<bool>(FourFingerCursorScrollRecognizer::FOUR_FINGER_CURSOR_SCROLL_GESTURE_ENABLE, false);
    engine.Feed(0, restingFour);
    engine.Feed(10, restingFour);
    engine.Feed(20, restingThree);
    EXPECT_EQ(mode->State(), State::NoGesture);
    ExpectSettings(normal);
}

TEST_F(FourFingerMode, SwitchingOffDuringTheModeRestoresFirst) {
    EnterByLifting();
    engine.SetProperty<bool>(FourFingerCursorScrollRecognizer::FOUR_FINGER_CURSOR_SCROLL_GESTURE_ENABLE, false);
    EXPECT_EQ(mode->State(), State::NoGesture);
    ExpectSettings(normal);
    EXPECT_FALSE(zoom->IsBlocked());
}

TEST_F(FourFingerMode, CursorOutlivingTheModeGetsItsDistanceBack) {
    EnterByLifting();
    engine.Feed(30, {{1, 0.2, 0.2, true, true}, {5, 0.50, 0.6}});
    engine.Feed(40, {{1, 0.2, 0.2, true, true}, {5, 0.52, 0.6}});
    ASSERT_EQ(cursor->State(), OneFingerCursorRecognizer::InProgress);
    EXPECT_DOUBLE_EQ(Now().cursorDistance, -1.0);
    // The resting finger leaves: fewer than two fingers end the mode while the cursor goes on.
    engine.Feed(50, {{5, 0.54, 0.6}});
    EXPECT_EQ(mode->State(), State::NoGesture);
    EXPECT_DOUBLE_EQ(Now().cursorDistance, -1.0);
    engine.Feed(60, {{5, 0.56, 0.6}});
    engine.Feed(70, {});
    EXPECT_DOUBLE_EQ(Now().cursorDistance, 0.002);
}

} // namespace
} // namespace gesture
