/*
 * Drives one OneFingerHorizontalSwipe recognizer in a HarnessEngine with made-up single-finger
 * frames and checks its properties, its states and its use of the flick switch. Feed passes a
 * frame through the engine and Result() then reads what was reported, while a refused start is
 * tested by calling StartGesture directly. The flick switch is shared state: the fixture registers
 * it, because no flick recognizer is added, and both the tests and the swipe write it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CrossPlatform/GestureLibrary/OneFingerHorizontalSwipe.h"
#include "CrossPlatform/GestureLibrary/tests/RecognizerHarness.h"

namespace gesture {
namespace {

using testing::HarnessEngine;
using Swipe = OneFingerHorizontalSwipe;
using State = OneFingerPanScroll::eRecognizerState;

constexpr uint32_t kFlickTemporaryDisable = 1309;
constexpr double kStep = 0.0078125;

class HorizontalSwipe : public ::testing::Test {
protected:
    HorizontalSwipe() {
        engine.RegisterProperty<bool>("FLICK_TEMPORARY_DISABLE", kFlickTemporaryDisable, false, false, true,
                                      "flicks off", GestureFlick, false, true);
        swipe = engine.Add<Swipe>();
        engine.Install();
    }
    bool FlicksOff() const { return engine.GetProperty<bool>(kFlickTemporaryDisable); }
    const GestureInfo* Result() const { return engine.Reported(Gesture1FingerHorizontalSwipe); }

    HarnessEngine engine;
    std::shared_ptr<Swipe> swipe;
};

TEST_F(HorizontalSwipe, IsThePanScrollUnderItsOwnNamesSwipingHorizontally) {
    // The two switches the constructor sets are checked below; every other entry keeps its default.
    std::vector<PropertySpec> table;
    for (const PropertySpec& spec : OneFingerPanScroll::kProperties) {
        if (spec.id != OneFingerPanScroll::SwipeModeHorizontal && spec.id != OneFingerPanScroll::Vertical) {
            table.push_back(spec);
        }
    }
    testing::ExpectRegistered(engine, table, Gesture1FingerHorizontalSwipe, 3320, "HORIZONTAL_SWIPE");
    EXPECT_EQ(swipe->GestureId(), Gesture1FingerHorizontalSwipe);
    // Property ids are the base plus an offset within the family: 3320 + 2 = 3322.
    EXPECT_EQ(engine.FindProperty("ONE_FINGER_HORIZONTAL_SWIPE_CONFIDENCE_THRESHOLD_VALUE")->id, 3322u);
}

TEST(HorizontalSwipeSettings, ConstructorSwitchesSwipeModeOnAndVerticalOff) {
    HarnessEngine e;
    e.Add<Swipe>();
    e.Install();
    EXPECT_TRUE(e.GetProperty<bool>(3320 + OneFingerPanScroll::SwipeModeHorizontal));
    EXPECT_FALSE(e.GetProperty<bool>(3320 + OneFingerPanScroll::Vertical));
    EXPECT_TRUE(e.GetProperty<bool>(3320 + OneFingerPanScroll::Horizontal));
}

TEST_F(HorizontalSwipe, FlicksAreOffFromTheStartToTheNextReport) {
    engine.Feed(0, {{1, 0.5, 0.3}});
    ASSERT_EQ(swipe->State(), State::TrackingOneFingerPanScroll);
    ASSERT_NE(Result(), nullptr);
    // Every report switches flicks on, even when no swipe had switched them off.
    engine.SetProperty<bool>(kFlickTemporaryDisable, true);
    uint64_t t = 10;
    int k = 1;
    // The limit of 20 turns a swipe that never starts into a failed assertion below instead of an
    // endless loop. The increment still runs after the starting frame, so on exit k and t already
    // describe the next step of the stroke.
    for (; k < 20 && swipe->State() != State::InProgress; ++k, t += 10) {
        engine.Feed(t, {{1, 0.5 + kStep * k, 0.3}});
        if (swipe->State() != State::InProgress) {
            EXPECT_FALSE(FlicksOff());
        }
    }
    ASSERT_EQ(swipe->State(), State::InProgress);
    EXPECT_EQ(Result()->status, gestureStarted);
    // The start came after this frame's report: flicks stay off until the next one.
    EXPECT_TRUE(FlicksOff());
    engine.Feed(t, {{1, 0.5 + kStep * k, 0.3}});
    ASSERT_NE(Result(), nullptr);
    EXPECT_FALSE(FlicksOff());
}

// Both switch values are tried, because a refused start that wrote a fixed value would still pass
// with one of them.
TEST_F(HorizontalSwipe, ARefusedStartLeavesFlicksAsTheyWere) {
    engine.SetProperty<bool>(kFlickTemporaryDisable, true);
    EXPECT_FALSE(swipe->StartGesture(engine.Push(0, {{1, 0.5, 0.3}})));
    EXPECT_TRUE(FlicksOff());
    engine.SetProperty<bool>(kFlickTemporaryDisable, false);
    EXPECT_FALSE(swipe->StartGesture(engine.Push(10, {{1, 0.5, 0.3}})));
    EXPECT_FALSE(FlicksOff());
}

TEST_F(HorizontalSwipe, VerticalStrokesDoNotSwipe) {
    // The finger climbs 19 steps, 19 * 0.0078125 = 0.148, with x fixed, so a short path is not
    // what prevents the start.
    for (int k = 0; k < 20; ++k) engine.Feed(10 * k, {{1, 0.5, 0.1 + kStep * k}});
    EXPECT_NE(swipe->State(), State::InProgress);
}

} // namespace
} // namespace gesture
