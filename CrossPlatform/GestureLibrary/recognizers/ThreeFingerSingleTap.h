/*
 * Ties the limits of the three finger single tap to its name and gesture id and hands all of them
 * to StandInRecognizer; the class adds no methods or per-instance state of its own.
 */
#pragma once
// Stand-in for ThreeFingerSingleTap (gesture Gesture3FingerSingleTap): registers its properties and reports
// nothing until its recognizer is built.

#include "CrossPlatform/GestureLibrary/recognizers/StandInRecognizer.h"

namespace gesture {

class ThreeFingerSingleTap : public StandInRecognizer {
public:
    // Each row gives an id, name, type, three numbers (starting value, lowest, highest), a flag
    // and a description. The down phase is bounded to 30 to 200 ms. A finger script's "set"
    // addresses a property by the name given here.
    static constexpr RecognizerProperty kProperties[] = {
        {1400, "THREE_FINGER_SINGLETAP_MINIMUM_FINGER_DOWN_DURATION", PropertyInteger, 30, 0, 1000, false, "Minimum time fingers can be down for a 3 finger Single tap."},
        {1401, "THREE_FINGER_SINGLETAP_MAXIMUM_FINGER_DOWN_DURATION", PropertyInteger, 200, 0, 1000, false, "Maximum time fingers can be down for a 3 finger Single tap."},
        {1402, "THREE_FINGER_SINGLETAP_MAXIMUM_FINGER_UP_DURATION", PropertyInteger, 300, 0, 1000, false, "Maximum time fingers can be up in the middle of a 3 finger Single tap."},
        {1403, "THREE_FINGER_SINGLETAP_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, false, "Enables the three finger single tap gesture."},
        {1404, "THREE_FINGER_SINGLETAP_MAXIMUM_DISTANCE", PropertyReal, 0.04, 0.0, 1.0, false, "Maximum finger travel for a 3 finger single tap gesture"},
    };

    explicit ThreeFingerSingleTap(GestureEngineImpl* engine)
        : StandInRecognizer(engine, {"ThreeFingerSingleTap", Gesture3FingerSingleTap, kProperties}, Gesture3FingerSingleTap) {}
};

} // namespace gesture
