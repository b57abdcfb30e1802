#pragma once
// Stand-in for TwoFingerDoubleTap (gesture Gesture2FingerDoubleTap): registers its properties and reports
// nothing until its recognizer is built.

#include "CrossPlatform/GestureLibrary/recognizers/StandInRecognizer.h"

namespace gesture {

class TwoFingerDoubleTap : public StandInRecognizer {
public:
    static constexpr RecognizerProperty kProperties[] = {
        {1200, "TWO_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_MIN_DURATION", PropertyInteger, 32, 0, 1000, false, ""},
        {1201, "TWO_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_DURATION", PropertyInteger, 200, 0, 1000, false, ""},
        {1202, "TWO_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_MIN_DURATION", PropertyInteger, 32, 0, 1000, false, ""},
        {1203, "TWO_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_DURATION", PropertyInteger, 200, 0, 1000, false, ""},
        {1204, "TWO_FINGER_DOUBLETAP_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, false, ""},
        {1205, "TWO_FINGER_DOUBLETAP_MAXIMUM_DISTANCE", PropertyReal, 0.04, 0.0, 1.0, false, ""},
        {1206, "TWO_FINGER_DOUBLETAP_MAXIMUM_SLOPE_DURATION", PropertyInteger, 80, 0, 1000, false, ""},
        {1207, "TWO_FINGER_DOUBLETAP_SWALLOW_TIME_BEFORE_LIFTOFF", PropertyInteger, 320, 0, 1000, false, ""},
    };

    explicit TwoFingerDoubleTap(GestureEngineImpl* engine)
        : StandInRecognizer(engine, {"TwoFingerDoubleTap", Gesture2FingerDoubleTap, kProperties}, Gesture2FingerDoubleTap) {}
};

} // namespace gesture
