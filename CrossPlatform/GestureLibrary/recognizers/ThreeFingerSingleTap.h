#pragma once
// Stand-in for ThreeFingerSingleTap (gesture Gesture3FingerSingleTap): registers its properties and reports
// nothing until its recognizer is built.

#include "CrossPlatform/GestureLibrary/recognizers/StandInRecognizer.h"

namespace gesture {

class ThreeFingerSingleTap : public StandInRecognizer {
public:
    static constexpr RecognizerProperty kProperties[] = {
        {1400, "THREE_FINGER_SINGLETAP_MINIMUM_FINGER_DOWN_DURATION", PropertyInteger, 30, 0, 1000, false, ""},
        {1401, "THREE_FINGER_SINGLETAP_MAXIMUM_FINGER_DOWN_DURATION", PropertyInteger, 200, 0, 1000, false, ""},
        {1402, "THREE_FINGER_SINGLETAP_MAXIMUM_FINGER_UP_DURATION", PropertyInteger, 300, 0, 1000, false, ""},
        {1403, "THREE_FINGER_SINGLETAP_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, false, ""},
        {1404, "THREE_FINGER_SINGLETAP_MAXIMUM_DISTANCE", PropertyReal, 0.04, 0.0, 1.0, false, ""},
    };

    explicit ThreeFingerSingleTap(GestureEngineImpl* engine)
        : StandInRecognizer(engine, {"ThreeFingerSingleTap", Gesture3FingerSingleTap, kProperties}, Gesture3FingerSingleTap) {}
};

} // namespace gesture
