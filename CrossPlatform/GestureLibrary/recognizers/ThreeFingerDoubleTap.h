#pragma once
// Stand-in for ThreeFingerDoubleTap (gesture Gesture3FingerDoubleTap): registers its properties and reports
// nothing until its recognizer is built.

#include "CrossPlatform/GestureLibrary/recognizers/StandInRecognizer.h"

namespace gesture {

class ThreeFingerDoubleTap : public StandInRecognizer {
public:
    static constexpr RecognizerProperty kProperties[] = {
        {800, "THREE_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_MIN_DURATION", PropertyInteger, 32, 0, 1000, false, "Minimum duration of a fingers down phase, in milliseconds."},
        {801, "THREE_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_DURATION", PropertyInteger, 200, 0, 1000, false, "Maximum duration of a fingers down phase, in milliseconds."},
        {802, "THREE_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_MIN_DURATION", PropertyInteger, 32, 0, 1000, false, "Minimum duration of the fingers up phase, in milliseconds."},
        {803, "THREE_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_DURATION", PropertyInteger, 200, 0, 1000, false, "Maximum duration of the fingers up phase, in milliseconds."},
        {804, "THREE_FINGER_DOUBLETAP_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, true, "Enables the three finger double tap gesture."},
        {805, "THREE_FINGER_DOUBLETAP_MAXIMUM_DISTANCE", PropertyReal, 0.04, 0, 1, false, "Maximum distance between the two taps."},
    };

    explicit ThreeFingerDoubleTap(GestureEngineImpl* engine)
        : StandInRecognizer(engine, {"ThreeFingerDoubleTap", Gesture3FingerDoubleTap, kProperties}, Gesture3FingerDoubleTap) {}
};

} // namespace gesture
