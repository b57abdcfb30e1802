/*
 * Feeds frames to the one- and two-finger double tap recognizers for the touch mouse and checks
 * how far the sequence gets. MouseRig gives a test its own engine with one recognizer. An
 * undisturbed sequence runs from NoGesture through AllFingersDownFirstTap, AllFingersUp and
 * AllFingersDownSecondTap to a start at the second lift. The other tests disturb it with recent
 * activity, clicks, mouse motion or badly placed fingers, which keeps it from starting or sends it
 * to RequiresLiftOff.
 */
#include <gtest/gtest.h>

#include "CrossPlatform/GestureLibrary/OneFingerDoubleTapMouseWindows.h"
#include "CrossPlatform/GestureLibrary/TwoFingerDoubleTapMouseWindows.h"
#include "CrossPlatform/GestureLibrary/tests/RecognizerHarness.h"

namespace gesture {
namespace {

using testing::Finger;
using testing::FrameFlags;
using testing::HarnessEngine;
using One = OneFingerDoubleTapMouseWindows;
using Two = TwoFingerDoubleTapMouseWindows;
using State = NFingersDoubleTap::eRecognizerState;

// The harness surface is 1000 sensor units high: the default tap area (753) ends at y = 0.753.
const std::vector<Finger> kInside = {{1, 0.5, 0.3}};
// Both fingers are at the same height and inside the tap area, so neither the vertical distance
// nor the area test refuses them.
const std::vector<Finger> kPair = {{1, 0.4, 0.3}, {2, 0.6, 0.3}};

// One engine with one recognizer, already installed when the constructor returns. tap keeps the
// concrete type, so tests can read its state directly.
template <class R>
struct MouseRig {
    MouseRig() {
        tap = engine.template Add<R>();
        engine.Install();
    }
    HarnessEngine engine;
    std::shared_ptr<R> tap;
};

// Both recognizers register two tables, the general double tap one and their own, under the same
// gesture id.
TEST(MouseDoubleTap, RegisterTheirTables) {
    MouseRig<One> one;
    testing::ExpectRegistered(one.engine, OneFingerDoubleTap::kProperties, Gesture1FingerDoubleTap);
    testing::ExpectRegistered(one.engine, One::kOwnProperties, Gesture1FingerDoubleTap);
    EXPECT_TRUE(one.engine.Traced("OneFingerDoubleTapMouse::OneFingerDoubleTapMouse()\n"));
    MouseRig<Two> two;
    testing::ExpectRegistered(two.engine, TwoFingerDoubleTap::kProperties, Gesture2FingerDoubleTap);
    testing::ExpectRegistered(two.engine, Two::kOwnProperties, Gesture2FingerDoubleTap);
}

// The pause runs from the last frame with points at 1000, not from the empty one at 1010. A
// landing at 1050 is accepted although the empty frame is just 40 ms back, while one at 1040 is
// refused.
TEST(MouseDoubleTap, OneFingerWaitsForAPauseAfterActivity) {
    const struct {
        uint64_t pause;
        State state;
    } cases[] = {{40, State::NoGesture}, {50, State::AllFingersDownFirstTap}};
    for (const auto& c : cases) {
        MouseRig<One> rig;
        rig.engine.Feed(1000, kInside);  // the last frame with points
        rig.engine.Feed(1010, {});       // too short a tap: back to NoGesture
        ASSERT_EQ(rig.tap->State(), State::NoGesture);
        rig.engine.Feed(1000 + c.pause, {{4, 0.5, 0.3}});
        EXPECT_EQ(rig.tap->State(), c.state) << c.pause;
        EXPECT_EQ(rig.engine.Traced("Activity within the last 40 ms. Cannot start double tap.\n"), c.pause == 40);
    }
}

TEST(MouseDoubleTap, TwoFingerActivityTestOnlyAfterAnEmptyFrame) {
    MouseRig<Two> rig;
    rig.engine.Feed(0, kInside);
    rig.engine.Feed(1000, {});
    rig.engine.Feed(1001, {{1, 0.4, 0.3}});
    rig.engine.Feed(1002, {});
    // Two fingers, the second a frame later: only the first frame is subject to the activity test.
    rig.engine.Feed(1400, {{1, 0.4, 0.3}});
    // The second finger lands 10 ms after a frame with a point, which would be recent activity if
    // it were tested here. The landing at 1400 was tested instead, 399 ms after the last point at
    // 1001.
    rig.engine.Feed(1410, kPair);
    EXPECT_EQ(rig.tap->State(), State::AllFingersDownFirstTap);
}

TEST(MouseDoubleTap, RequiresLiftOffAbandonsTheSequence) {
    MouseRig<One> rig;
    rig.engine.Feed(10000, kInside);
    ASSERT_EQ(rig.tap->State(), State::AllFingersDownFirstTap);
    rig.engine.SetProperty<bool>(One::ONE_FINGER_DOUBLETAP_REQUIRES_LIFTOFF, true);
    rig.engine.Feed(10010, kInside);
    EXPECT_EQ(rig.tap->State(), State::RequiresLiftOff);
    // The recognizer takes the request back itself, so setting the property abandons one sequence
    // and does not block the following ones.
    EXPECT_FALSE(rig.engine.GetProperty<bool>(One::ONE_FINGER_DOUBLETAP_REQUIRES_LIFTOFF));
    rig.engine.Feed(10020, {});
    EXPECT_EQ(rig.tap->State(), State::NoGesture);  // the swallow time counts as elapsed
}

// The filter is tried at two moments: set before the finger lands for the one-finger recognizer,
// and in the middle of the first tap for the two-finger one. Both end in RequiresLiftOff.
TEST(MouseDoubleTap, MouseMotionIsABadCondition) {
    MouseRig<One> rig;
    rig.engine.SetProperty<bool>(One::ONE_FINGER_DOUBLETAP_MOUSE_FILTER, true);
    rig.engine.Feed(0, kInside);
    EXPECT_EQ(rig.tap->State(), State::RequiresLiftOff);
    MouseRig<Two> two;
    two.engine.Feed(0, kPair);
    ASSERT_EQ(two.tap->State(), State::AllFingersDownFirstTap);
    two.engine.SetProperty<bool>(Two::TWO_FINGER_DOUBLETAP_MOUSE_FILTER, true);
    two.engine.Feed(10, kPair);
    EXPECT_EQ(two.tap->State(), State::RequiresLiftOff);
}

TEST(MouseDoubleTap, ClickEndingBetweenTheTapsEndsTheSequence) {
    MouseRig<One> rig;
    rig.engine.Feed(0, kInside);
    rig.engine.Feed(60, {});
    ASSERT_EQ(rig.tap->State(), State::AllFingersUp);
    // A click that is merely held leaves the sequence alone. It is the next frame, where the flag
    // is gone, that ends it.
    rig.engine.Feed(70, {}, FrameFlags{true});
    EXPECT_EQ(rig.tap->State(), State::AllFingersUp);
    rig.engine.Feed(80, {});
    EXPECT_EQ(rig.tap->State(), State::RequiresLiftOff);
    EXPECT_TRUE(rig.engine.Traced(
        "OneFingerDoubleTapMouseWindows::ProcessFrame(). Ending a click. Requesting lifting all fingers.\n"));
}

// The same click is played to both recognizers while the second tap is down, and it ends in the
// last frame. The one-finger recognizer stays in AllFingersDownSecondTap, the two-finger one gives
// up.
TEST(MouseDoubleTap, ClickEndingDuringTheSecondTapEndsOnlyTheTwoFingerSequence) {
    MouseRig<One> one;
    one.engine.Feed(0, kInside);
    one.engine.Feed(60, {});
    one.engine.Feed(120, kInside);
    ASSERT_EQ(one.tap->State(), State::AllFingersDownSecondTap);
    one.engine.Feed(130, kInside, FrameFlags{true});
    one.engine.Feed(140, kInside);
    EXPECT_EQ(one.tap->State(), State::AllFingersDownSecondTap);
    MouseRig<Two> two;
    two.engine.Feed(0, kPair);
    two.engine.Feed(60, {});
    two.engine.Feed(150, kPair);
    ASSERT_EQ(two.tap->State(), State::AllFingersDownSecondTap);
    two.engine.Feed(160, kPair, FrameFlags{true});
    two.engine.Feed(170, kPair);
    EXPECT_EQ(two.tap->State(), State::RequiresLiftOff);
}

// The horizontal gap of 0.2 is also above 10/67, but kPair has the same gap and is accepted, so
// the vertical distance is what gets these fingers refused.
TEST(MouseDoubleTap, FingersTooFarApartVerticallyAreSwallowed) {
    MouseRig<Two> rig;
    rig.engine.Feed(0, {{1, 0.4, 0.1}, {2, 0.6, 0.5}});  // 0.4 apart > 10/67
    EXPECT_EQ(rig.tap->State(), State::RequiresLiftOff);
    EXPECT_TRUE(rig.engine.Traced("exceeds maximum (0.149254). Rejecting all fingers."));
}

// Finger 1 alone would start a first tap. Finger 2 at y = 0.9 lies below the end of the area at
// 0.753 and still counts, so both are rejected together.
TEST(MouseDoubleTap, APointOutsideTheTapAreaRejectsAllButStillCounts) {
    MouseRig<One> rig;
    rig.engine.Feed(0, {{1, 0.5, 0.3}, {2, 0.5, 0.9}});
    EXPECT_EQ(rig.tap->State(), State::RequiresLiftOff);
    EXPECT_TRUE(rig.engine.Traced("fingers rejected in tap zone.\n"));
}

// Two taps of 60 ms with 60 ms between them. The start is reported in the frame of the second
// lift.
TEST(MouseDoubleTap, FullOneFingerDoubleTapOnTheTouchMouse) {
    MouseRig<One> rig;
    rig.engine.Feed(0, kInside);
    rig.engine.Feed(60, {});
    rig.engine.Feed(120, kInside);
    rig.engine.Feed(180, {});
    const GestureInfo* r = rig.engine.Reported(Gesture1FingerDoubleTap);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->status, gestureStarted);
}

} // namespace
} // namespace gesture
