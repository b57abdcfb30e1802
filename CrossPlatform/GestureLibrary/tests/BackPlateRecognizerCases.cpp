/*
 * Feeds frames of finger positions to a two-finger recognizer through a harness engine and checks,
 * frame by frame, what is reported and which state the recognizer lands in. The frame sequences
 * sit in a table of scripts, and one test replays each script on an engine of its own. The other
 * tests use the fixture's engine for what a script row cannot express: registration, switching by
 * property, blocking and a direct start. Steps within a script build on each other, because the
 * recognizer also takes the previous frame into account.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CrossPlatform/GestureLibrary/TwoFingerBackPlateRecognizer.h"
#include "CrossPlatform/GestureLibrary/tests/RecognizerHarness.h"

namespace gesture {
namespace {

using testing::Finger;
using testing::FrameFlags;
using testing::HarnessEngine;
using State = TwoFingerBackPlateRecognizer::eRecognizerState;

// The harness device is 1000 sensor units high: the tap area ends at y = 0.676.
class BackPlate : public ::testing::Test {
protected:
    BackPlate() {
        plate = engine.Add<TwoFingerBackPlateRecognizer>();
        engine.Install();
    }
    HarnessEngine engine;
    std::shared_ptr<TwoFingerBackPlateRecognizer> plate;
};

TEST_F(BackPlate, RegistersItsTable) {
    testing::ExpectRegistered(engine, TwoFingerBackPlateRecognizer::kProperties, Gesture2FingersOnTapArea);
    EXPECT_TRUE(engine.Traced("TwoFingerBackPlateRecognizer::TwoFingerBackPlateRecognizer().\n"));
    // The list starts with one entry so that the later check proves the call empties it; an empty
    // list beforehand would pass either way.
    std::vector<eGestureId> allowed{GestureRotate};
    EXPECT_FALSE(plate->IsExclusive(allowed));
    EXPECT_TRUE(allowed.empty());
}

struct Step {
    uint64_t t;
    std::vector<Finger> fingers;
    FrameFlags flags;
    std::optional<eGestureStatus> status;  // none: nothing reported
    State state;
    // Left null, the step makes no claim about the trace.
    const char* trace = nullptr;           // a line this frame must write
};

struct Script {
    const char* name;
    std::vector<Step> steps;
};

const Finger A{1, 0.40, 0.30};
const Finger B{2, 0.60, 0.44};      // 0.14 above A: close enough
const Finger BFar{2, 0.60, 0.45};   // 0.15 above A: too far apart
const Finger Outside{3, 0.50, 0.80};  // beyond the tap area
const FrameFlags Still{};
// The flags are positional: the third one marks a moving mouse, the second a lifted one.
const FrameFlags Moving{false, false, true};
const FrameFlags Lifted{false, true, false};

// Distances decide the first two scripts: A and B are 0.44 - 0.30 = 0.14 apart, below the maximum
// of 0.149254, while A and BFar are 0.15 apart and just above it. In the lift-off script the
// second pair is only 0.05 apart and would be close enough, yet the finger at y = 0.80 in the
// frame before forces RequiresLiftOff, and an empty frame must come before A and B can start. In
// the last script the finger at y = 0.7 has passed the limit of 0.676.
const Script kScripts[] = {
    {"close fingers start at once, one lifted stops",
     {{100, {A, B}, Still, gestureStarted, State::InProgress,
       "TwoFingerBackPlateRecognizer::ProcessFrame(): New state = InProgress.\n"},
      {108, {A, B}, Still, gestureOngoing, State::InProgress},
      // Moving the mouse does not stop a running gesture.
      {116, {A, B}, Moving, gestureOngoing, State::InProgress},
      {124, {A}, Still, gestureStopped, State::NoGesture,
       "TwoFingerBackPlateRecognizer::ProcessFrame(): New state = NoGesture.\n"},
      {132, {}, Still, std::nullopt, State::NoGesture}}},
    {"fingers 0.15 apart are ignored",
     {{100, {A, BFar}, Still, std::nullopt, State::NoGesture,
       "TwoFingerBackPlateRecognizer::ProcessFrame(): Vertical distance (0.150000) between points too much (maximum "
       "0.149254). Ignoring.\n"}}},
    {"a third finger beyond the tap area empties the frame",
     {{100, {A, B, Outside}, Still, std::nullopt, State::NoGesture},
      {108, {A, B, Outside}, Still, std::nullopt, State::NoGesture}}},
    {"moving or lifted mouse starts nothing; once still it starts",
     {{100, {A, B}, Moving, std::nullopt, State::NoGesture,
       "TwoFingerBackPlateRecognizer::ProcessFrame(): Mouse moving or lifted. Middle click not allowed.\n"},
      {108, {A, B}, Lifted, std::nullopt, State::NoGesture},
      {116, {A, B}, Still, gestureStarted, State::InProgress}}},
    {"a finger beyond the tap area on the previous frame requires lift-off",
     {{100, {A, Outside}, Still, std::nullopt, State::NoGesture},
      {108, {A, {3, 0.6, 0.35}}, Still, std::nullopt, State::RequiresLiftOff,
       "TwoFingerBackPlateRecognizer::ProcessFrame(): some fingers in previous frame outside tap zone, or rejected "
       "in tap zone.\nNew state = RequiresLiftOff.\n"},
      {116, {A, {3, 0.6, 0.35}}, Still, std::nullopt, State::RequiresLiftOff,
       "TwoFingerBackPlateRecognizer::StateRequiresLiftOff(2 fingers): waiting for liftoff...\n"},
      {124, {}, Still, std::nullopt, State::NoGesture,
       "TwoFingerBackPlateRecognizer::StateRequiresLiftOff(no fingers): new state = NoGesture\n"},
      {132, {A, B}, Still, gestureStarted, State::InProgress}}},
    {"a finger moving out of the tap area stops the gesture",
     {{100, {A, B}, Still, gestureStarted, State::InProgress},
      {108, {A, {2, 0.6, 0.7}}, Still, gestureStopped, State::NoGesture}}},
};

TEST_F(BackPlate, Scripts) {
    for (const Script& script : kScripts) {
        SCOPED_TRACE(script.name);
        // A new engine per script keeps state, such as a pending lift-off, from reaching the next
        // one.
        HarnessEngine local;
        auto r = local.Add<TwoFingerBackPlateRecognizer>();
        local.Install();
        for (size_t i = 0; i < script.steps.size(); ++i) {
            const Step& s = script.steps[i];
            SCOPED_TRACE(::testing::Message() << "step " << i << " t=" << s.t);
            // Cleared before each frame, so a matching line must come from this step and not from
            // an earlier one.
            local.ClearTrace();
            local.Feed(s.t, s.fingers, s.flags);
            const GestureInfo* info = local.Reported(Gesture2FingersOnTapArea);
            if (s.status) {
                // Fatal, since the checks below dereference info; a failure here also ends the
                // remaining scripts.
                ASSERT_NE(info, nullptr);
                EXPECT_EQ(info->status, *s.status);
                EXPECT_EQ(info->confidence, kNonExclusiveConfidence);
                EXPECT_EQ(info->x, 0.0);
                EXPECT_EQ(info->initialDirection, directionNone);
            } else {
                EXPECT_EQ(info, nullptr);
            }
            EXPECT_EQ(r->State(), s.state) << TwoFingerBackPlateRecognizer::StateName(r->State());
            if (s.trace) {
                EXPECT_TRUE(local.Traced(s.trace)) << local.TraceText();
            }
        }
    }
}

TEST_F(BackPlate, DisabledOrBlockedReportsNothingAndKeepsItsState) {
    engine.SetProperty<bool>(TwoFingerBackPlateRecognizer::TWO_FINGER_BACK_PLATE_ENABLE, false);
    engine.Feed(100, {A, B});
    EXPECT_EQ(engine.Reported(Gesture2FingersOnTapArea), nullptr);
    EXPECT_EQ(plate->State(), State::NoGesture);

    engine.SetProperty<bool>(TwoFingerBackPlateRecognizer::TWO_FINGER_BACK_PLATE_ENABLE, true);
    // The same two fingers that did nothing at 100 start the gesture now, so the property alone
    // made the difference.
    engine.Feed(108, {A, B});
    ASSERT_EQ(plate->State(), State::InProgress);
    plate->Block();
    engine.ClearTrace();
    // Losing a finger stops an unblocked gesture, as the first script shows; blocked, the
    // recognizer stays InProgress and reports nothing.
    engine.Feed(116, {});
    EXPECT_EQ(engine.Reported(Gesture2FingersOnTapArea), nullptr);
    EXPECT_EQ(plate->State(), State::InProgress);
    EXPECT_TRUE(engine.Traced("TwoFingerBackPlateRecognizer::ProcessFrame(): we are blocked.\n"));
}

TEST_F(BackPlate, StartAlwaysAccepted) {
    // StartGesture is called directly with a frame that has no fingers: it still returns true and
    // leaves the state at NoGesture.
    const TouchFramePtr frame = engine.Push(100, {});
    EXPECT_TRUE(plate->StartGesture(frame));
    EXPECT_EQ(plate->State(), State::NoGesture);
}

} // namespace
} // namespace gesture
