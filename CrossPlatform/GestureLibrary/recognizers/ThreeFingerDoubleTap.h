/*
 * Publishes the timing and distance limits of a three-finger double tap through the base
 * constructor. The rows need no id offset or name part.
 */
#pragma once
// Stand-in for ThreeFingerDoubleTap (gesture Gesture3FingerDoubleTap): registers its properties and reports
// nothing until its recognizer is built.

#include "CrossPlatform/GestureLibrary/recognizers/StandInRecognizer.h"

namespace gesture {

class ThreeFingerDoubleTap : public StandInRecognizer {
public:
    // Ids 800 to 807 are absolute. The down and up phases each default to a window of 32 to 200
    // ms, and putting down or lifting the fingers may take up to 80 ms by the slope row. The
    // distance limit of 0.04 is per tap, not for the whole double tap.
    static constexpr RecognizerProperty kProperties[] = {
        {800, "THREE_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_MIN_DURATION", PropertyInteger, 32, 0, 1000, false, "Minimum time fingers can be down for a 3 finger double tap."},
        {801, "THREE_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_DURATION", PropertyInteger, 200, 0, 1000, false, "Maximum time fingers can be down for a 3 finger double tap."},
        {802, "THREE_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_MIN_DURATION", PropertyInteger, 32, 0, 1000, false, "Minimum time fingers can be up in the middle of a 3 finger double tap."},
        {803, "THREE_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_DURATION", PropertyInteger, 200, 0, 1000, false, "Maximum time fingers can be up in the middle of a 3 finger double tap."},
        {804, "THREE_FINGER_DOUBLETAP_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, true, "Enables the three finger double tap gesture."},
        {805, "THREE_FINGER_DOUBLETAP_MAXIMUM_DISTANCE", PropertyReal, 0.04, 0.0, 1.0, false, "Maximum distance that the fingers can travel during a 3 finger double tap (distance per tap)"},
        {806, "THREE_FINGER_DOUBLETAP_MAXIMUM_SLOPE_DURATION", PropertyInteger, 80, 0, 1000, false, "Maximum slope duration for a 3 finger double tap (time it took for fingers to be put down or lifted)."},
        {807, "THREE_FINGER_DOUBLETAP_SWALLOW_TIME_BEFORE_LIFTOFF", PropertyInteger, 320, 0, 1000, false, "Duration for which 3 finger double tap gesture should swallow touch points before all fingers should be lifted."},
    };

    // kProperties converts to a span that carries its own length, so a row added to the table is
    // registered without any change here.
    explicit ThreeFingerDoubleTap(GestureEngineImpl* engine)
        : StandInRecognizer(engine, {"ThreeFingerDoubleTap", Gesture3FingerDoubleTap, kProperties}, Gesture3FingerDoubleTap) {}
};

} // namespace gesture
