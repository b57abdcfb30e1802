/*
 * Pairs Gesture2FingerSingleTap with its time and travel limits and leaves the rest to the base
 * class.
 */
#pragma once
// Stand-in for TwoFingerSingleTap (gesture Gesture2FingerSingleTap): registers its properties and reports
// nothing until its recognizer is built.

#include "CrossPlatform/GestureLibrary/recognizers/StandInRecognizer.h"

namespace gesture {

class TwoFingerSingleTap : public StandInRecognizer {
public:
    // The starting values match those of ThreeFingerSingleTap (30, 200 and 300 ms, travel 0.04),
    // but the ids are separate, 1900 to 1904 against 1400 to 1404, so each gesture is tuned apart.
    // A touch of 150 ms fits the down phase; one of 250 ms is past it.
    static constexpr RecognizerProperty kProperties[] = {
        {1900, "TWO_FINGER_SINGLETAP_MINIMUM_FINGER_DOWN_DURATION", PropertyInteger, 30, 0, 1000, false, "Minimum duration of the fingers down phase, in milliseconds."},
        {1901, "TWO_FINGER_SINGLETAP_MAXIMUM_FINGER_DOWN_DURATION", PropertyInteger, 200, 0, 1000, false, "Maximum duration of the fingers down phase, in milliseconds."},
        {1902, "TWO_FINGER_SINGLETAP_MAXIMUM_FINGER_UP_DURATION", PropertyInteger, 300, 0, 1000, false, "Maximum duration of the fingers up phase, in milliseconds."},
        {1903, "TWO_FINGER_SINGLETAP_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, true, "Enables the two finger single tap gesture."},
        {1904, "TWO_FINGER_SINGLETAP_MAXIMUM_DISTANCE", PropertyReal, 0.04, 0, 1, false, "Maximum distance between the fingers down and up positions."},
    };

    explicit TwoFingerSingleTap(GestureEngineImpl* engine)
        : StandInRecognizer(engine, {"TwoFingerSingleTap", Gesture2FingerSingleTap, kProperties}, Gesture2FingerSingleTap) {}
};

} // namespace gesture
