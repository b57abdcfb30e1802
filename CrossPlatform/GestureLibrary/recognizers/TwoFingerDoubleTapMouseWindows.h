#pragma once
// Stand-in for TwoFingerDoubleTapMouseWindows (gesture Gesture2FingerDoubleTap): registers its properties and reports
// nothing until its recognizer is built.

#include "CrossPlatform/GestureLibrary/recognizers/StandInRecognizer.h"

namespace gesture {

class TwoFingerDoubleTapMouseWindows : public StandInRecognizer {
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
        {1230, "TWO_FINGER_DOUBLETAP_MAXIMUM_VERTICAL_DISTANCE", PropertyReal, 0.14925373134328357, 0.0, 1.0, false, ""},
        {1231, "TWO_FINGER_DOUBLETAP_AREA_HEIGHT_FROM_BOTTOM", PropertyInteger, 753, 0, 1353, false, ""},
        {1232, "TWO_FINGER_DOUBLETAP_REQUIRES_LIFTOFF", PropertyBoolean, 0, 0, 1, false, ""},
        {1233, "TWO_FINGER_DOUBLETAP_MOTION_FILTER_AMOUNT", PropertyReal, 4.0, 1.0, 100.0, false, ""},
        {1234, "TWO_FINGER_DOUBLETAP_MOTION_FILTER_DURATION", PropertyInteger, 100, 0, 10000, false, ""},
        {1235, "TWO_FINGER_DOUBLETAP_MOUSE_FILTER", PropertyBoolean, 0, 0, 1, false, ""},
        {1236, "TWO_FINGER_DOUBLETAP_NOACTIVITY_DURATION", PropertyInteger, 300, 0, 10000, false, ""},
    };

    explicit TwoFingerDoubleTapMouseWindows(GestureEngineImpl* engine)
        : StandInRecognizer(engine, {"TwoFingerDoubleTapMouseWindows", Gesture2FingerDoubleTap, kProperties}, Gesture2FingerDoubleTap) {}
};

} // namespace gesture
