/*
 * Publishes the timing and distance limits of a one-finger double tap through the base
 * constructor. The rows carry absolute ids and finished names, so they reach the engine without an
 * offset or a name part.
 */
#pragma once
// Stand-in for OneFingerDoubleTap (gesture Gesture1FingerDoubleTap): registers its properties and reports
// nothing until its recognizer is built.

#include "CrossPlatform/GestureLibrary/recognizers/StandInRecognizer.h"

namespace gesture {

class OneFingerDoubleTap : public StandInRecognizer {
public:
    // Each phase has a lower and an upper bound: by default a finger is down for 32 to 200 ms and
    // up for 32 to 200 ms. Keep each minimum below its maximum, since registration does not
    // compare rows.
    static constexpr RecognizerProperty kProperties[] = {
        {3000, "ONE_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_MIN_DURATION", PropertyInteger, 32, 0, 1000, false, "Minimum duration of a finger down phase, in milliseconds."},
        {3001, "ONE_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_DURATION", PropertyInteger, 200, 0, 1000, false, "Maximum duration of a finger down phase, in milliseconds."},
        {3002, "ONE_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_MIN_DURATION", PropertyInteger, 32, 0, 1000, false, "Minimum duration of the finger up phase, in milliseconds."},
        {3003, "ONE_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_DURATION", PropertyInteger, 200, 0, 1000, false, "Maximum duration of the finger up phase, in milliseconds."},
        {3004, "ONE_FINGER_DOUBLETAP_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, true, "Enables the one finger double tap gesture."},
        {3005, "ONE_FINGER_DOUBLETAP_MAXIMUM_DISTANCE", PropertyReal, 0.04, 0, 1, false, "Maximum distance between the two taps."},
        {3007, "ONE_FINGER_DOUBLETAP_SWALLOW_TIME_BEFORE_LIFTOFF", PropertyInteger, 320, 0, 1000, false, "If not 0, time to wait before fingers should be lifted."},
    };

    // The table has static storage, so the span in the temporary description stays valid
    // throughout registration.
    explicit OneFingerDoubleTap(GestureEngineImpl* engine)
        : StandInRecognizer(engine, {"OneFingerDoubleTap", Gesture1FingerDoubleTap, kProperties}, Gesture1FingerDoubleTap) {}
};

} // namespace gesture
