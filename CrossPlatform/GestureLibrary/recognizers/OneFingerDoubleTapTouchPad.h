/*
 * Publishes the touch pad settings of a one-finger double tap through the base constructor, under
 * the same gesture id that OneFingerDoubleTap uses.
 */
#pragma once
// Stand-in for OneFingerDoubleTapTouchPad (gesture Gesture1FingerDoubleTap): registers its properties and reports
// nothing until its recognizer is built.

#include "CrossPlatform/GestureLibrary/recognizers/StandInRecognizer.h"

namespace gesture {

class OneFingerDoubleTapTouchPad : public StandInRecognizer {
public:
    // Ids 3000 to 3005 and 3007 match OneFingerDoubleTap in name, type, default, range and exposed
    // flag, and differ in description. Id 3006, the slope duration, is found in this table and not
    // in that one. A change to a shared default has to be made in both tables to keep them equal.
    static constexpr RecognizerProperty kProperties[] = {
        {3000, "ONE_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_MIN_DURATION", PropertyInteger, 32, 0, 1000, false, "Minimum time fingers can be down for a 1 finger double tap."},
        {3001, "ONE_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_DURATION", PropertyInteger, 200, 0, 1000, false, "Maximum time fingers can be down for a 1 finger double tap."},
        {3002, "ONE_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_MIN_DURATION", PropertyInteger, 32, 0, 1000, false, "Minimum time fingers can be up in the middle of a 1 finger double tap."},
        {3003, "ONE_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_DURATION", PropertyInteger, 200, 0, 1000, false, "Maximum time fingers can be up in the middle of a 1 finger double tap."},
        {3004, "ONE_FINGER_DOUBLETAP_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, true, "Enables the 1 finger double tap gesture."},
        {3005, "ONE_FINGER_DOUBLETAP_MAXIMUM_DISTANCE", PropertyReal, 0.04, 0.0, 1.0, false, "Maximum distance that the fingers can travel during a 1 finger double tap (distance per tap)"},
        {3006, "ONE_FINGER_DOUBLETAP_MAXIMUM_SLOPE_DURATION", PropertyInteger, 80, 0, 1000, false, "Maximum slope duration for a 1 finger double tap (time it took for fingers to be put down or lifted)."},
        {3007, "ONE_FINGER_DOUBLETAP_SWALLOW_TIME_BEFORE_LIFTOFF", PropertyInteger, 320, 0, 1000, false, "Duration for which 1 finger double tap gesture should swallow touch points before all fingers should be lifted."},
    };

    // The class name given here goes into the base's construction trace, which tells this class
    // apart from OneFingerDoubleTap even though both pass the same gesture id.
    explicit OneFingerDoubleTapTouchPad(GestureEngineImpl* engine)
        : StandInRecognizer(engine, {"OneFingerDoubleTapTouchPad", Gesture1FingerDoubleTap, kProperties}, Gesture1FingerDoubleTap) {}
};

} // namespace gesture
