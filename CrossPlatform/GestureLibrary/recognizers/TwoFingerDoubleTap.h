/*
 * Holds the settings of the two finger double tap as constant data and passes them, with the
 * recognizer's name and gesture id, to the base constructor. The class itself handles no input.
 * TwoFingerDoubleTapMouseWindows names the same gesture and starts its table with the same eight
 * rows, so the two stay alike only if both are edited.
 */
#pragma once
// Stand-in for TwoFingerDoubleTap (gesture Gesture2FingerDoubleTap): registers its properties and reports
// nothing until its recognizer is built.

#include "CrossPlatform/GestureLibrary/recognizers/StandInRecognizer.h"

namespace gesture {

class TwoFingerDoubleTap : public StandInRecognizer {
public:
    // The rows bound both phases of a tap: 32 to 200 ms with the fingers down, and the same again
    // for the pause between taps. The names of 1200 and 1202 hold both MAXIMUM and MIN; they are
    // the lower bounds, as their descriptions say.
    static constexpr RecognizerProperty kProperties[] = {
        {1200, "TWO_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_MIN_DURATION", PropertyInteger, 32, 0, 1000, false, "Minimum time fingers can be down for a 2 finger double tap."},
        {1201, "TWO_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_DURATION", PropertyInteger, 200, 0, 1000, false, "Maximum time fingers can be down for a 2 finger double tap."},
        {1202, "TWO_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_MIN_DURATION", PropertyInteger, 32, 0, 1000, false, "Minimum time fingers can be up in the middle of a 2 finger double tap."},
        {1203, "TWO_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_DURATION", PropertyInteger, 200, 0, 1000, false, "Maximum time fingers can be up in the middle of a 2 finger double tap."},
        {1204, "TWO_FINGER_DOUBLETAP_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, true, "Enables the two finger double tap gesture."},
        {1205, "TWO_FINGER_DOUBLETAP_MAXIMUM_DISTANCE", PropertyReal, 0.04, 0.0, 1.0, false, "Maximum distance that the fingers can travel during a 2 finger double tap (distance per tap)"},
        {1206, "TWO_FINGER_DOUBLETAP_MAXIMUM_SLOPE_DURATION", PropertyInteger, 80, 0, 1000, false, "Maximum slope duration for a 2 finger double tap (time it took for fingers to be put down or lifted)."},
        {1207, "TWO_FINGER_DOUBLETAP_SWALLOW_TIME_BEFORE_LIFTOFF", PropertyInteger, 320, 0, 1000, false, "Duration for which 2 finger double tap gesture should swallow touch points before all fingers should be lifted."},
    };

    explicit TwoFingerDoubleTap(GestureEngineImpl* engine)
        : StandInRecognizer(engine, {"TwoFingerDoubleTap", Gesture2FingerDoubleTap, kProperties}, Gesture2FingerDoubleTap) {}
};

} // namespace gesture
