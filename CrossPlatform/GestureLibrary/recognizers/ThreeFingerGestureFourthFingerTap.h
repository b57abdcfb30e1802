/*
 * Publishes the settings for a fourth finger tapping while three are in use, through the base
 * constructor and with absolute ids.
 */
#pragma once
// Stand-in for ThreeFingerGestureFourthFingerTap (gesture Gesture3Fingers4thFingerTap): registers its properties and reports
// nothing until its recognizer is built.

#include "CrossPlatform/GestureLibrary/recognizers/StandInRecognizer.h"

namespace gesture {

class ThreeFingerGestureFourthFingerTap : public StandInRecognizer {
public:
    // The default tap window is 22 to 250 ms. A reporting delay of 0 means no extra wait, whereas
    // the wait for lift-off is active at 200 ms. The enable row has its exposed flag set to false,
    // and the confidence row is the one with it set to true. The flag is passed on to the engine
    // unchanged.
    static constexpr RecognizerProperty kProperties[] = {
        {700, "FOURTHFINGERTAP_MINIMUM_TIME", PropertyInteger, 22, 0, 1000, false, "Minimum duration of tap, in milliseconds."},
        {701, "FOURTHFINGERTAP_MAXIMUM_TIME", PropertyInteger, 250, 0, 1000, false, "Maximum duration of tap, in milliseconds."},
        {702, "FOURTHFINGERTAP_MAXIMUM_DISTANCE", PropertyReal, 0.05, 0.0, 1.0, false, "Maximum traveled distance for a 3rd finger tap. If distance is too high, tap will be discarded."},
        {703, "FOURTHFINGERTAP_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, false, "Enables the fourth finger tap gesture."},
        {704, "FOURTHFINGERTAP_CONFIDENCE", PropertyReal, 0.0, 0.0, 0.2, true, "Third finger tap gesture confidence."},
        {705, "FOURTHFINGERTAP_THICKNESS", PropertyReal, 7.0, 0.0, 64.0, false, "Third finger tap finger thickness."},
        {706, "FOURTHFINGERTAP_TIME_BEFORE_REPORTING", PropertyInteger, 0, 0, 1000, false, "If not 0, time to wait with finger up before reporting a tap."},
        {707, "FOURTHFINGERTAP_SWALLOW_TIME_BEFORE_LIFTOFF", PropertyInteger, 200, 0, 1000, false, "If not 0, time to wait before fingers should be lifted."},
        {708, "FOURTHFINGERTAP_MIN_TRACKING_TIME", PropertyInteger, 200, 0, 1000, false, "Minimum duration of 2 fingers before tap, in milliseconds."},
    };

    // With idBase left at 0, ids 700 to 708 reach the engine as written.
    explicit ThreeFingerGestureFourthFingerTap(GestureEngineImpl* engine)
        : StandInRecognizer(engine, {"ThreeFingerGestureFourthFingerTap", Gesture3Fingers4thFingerTap, kProperties}, Gesture3Fingers4thFingerTap) {}
};

} // namespace gesture
