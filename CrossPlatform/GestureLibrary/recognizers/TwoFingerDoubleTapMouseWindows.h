/*
 * Describes the two finger double tap with settings that also cover mouse motion, as one table and
 * one constructor. It shares its gesture id and property ids 1200 to 1207 with TwoFingerDoubleTap,
 * and adds 1230 to 1236 for the tap area, liftoff, motion filter and quiet time. The shared rows
 * are a second copy, so changing one table leaves the other as it was.
 */
#pragma once
// Stand-in for TwoFingerDoubleTapMouseWindows (gesture Gesture2FingerDoubleTap): registers its properties and reports
// nothing until its recognizer is built.

#include "CrossPlatform/GestureLibrary/recognizers/StandInRecognizer.h"

namespace gesture {

class TwoFingerDoubleTapMouseWindows : public StandInRecognizer {
public:
    // Lengths come in different units: 1205 and 1230 are reals from 0 to 1, while 1231 is a whole
    // number of sensor units, 753 of at most 1353, counted from the bottom. The motion filter is
    // described by two rows together, a vector length of 4.0 in 1233 and a window of 100 ms in
    // 1234. 1235, which filters out double taps, starts at 0. 1236 asks for 300 ms of quiet before
    // a tap begins.
    static constexpr RecognizerProperty kProperties[] = {
        {1200, "TWO_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_MIN_DURATION", PropertyInteger, 32, 0, 1000, false, "Minimum time fingers can be down for a 2 finger double tap."},
        {1201, "TWO_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_DURATION", PropertyInteger, 200, 0, 1000, false, "Maximum time fingers can be down for a 2 finger double tap."},
        {1202, "TWO_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_MIN_DURATION", PropertyInteger, 32, 0, 1000, false, "Minimum time fingers can be up in the middle of a 2 finger double tap."},
        {1203, "TWO_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_DURATION", PropertyInteger, 200, 0, 1000, false, "Maximum time fingers can be up in the middle of a 2 finger double tap."},
        {1204, "TWO_FINGER_DOUBLETAP_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, true, "Enables the two finger double tap gesture."},
        {1205, "TWO_FINGER_DOUBLETAP_MAXIMUM_DISTANCE", PropertyReal, 0.04, 0.0, 1.0, false, "Maximum distance that the fingers can travel during a 2 finger double tap (distance per tap)"},
        {1206, "TWO_FINGER_DOUBLETAP_MAXIMUM_SLOPE_DURATION", PropertyInteger, 80, 0, 1000, false, "Maximum slope duration for a 2 finger double tap (time it took for fingers to be put down or lifted)."},
        {1207, "TWO_FINGER_DOUBLETAP_SWALLOW_TIME_BEFORE_LIFTOFF", PropertyInteger, 320, 0, 1000, false, "Duration for which 2 finger double tap gesture should swallow touch points before all fingers should be lifted."},
        {1230, "TWO_FINGER_DOUBLETAP_MAXIMUM_VERTICAL_DISTANCE", PropertyReal, 0.14925373134328357, 0.0, 1.0, false, "Maximum vertical distance between the 2 touch points."},
        {1231, "TWO_FINGER_DOUBLETAP_AREA_HEIGHT_FROM_BOTTOM", PropertyInteger, 753, 0, 1353, true, "Height of tap area, in sensor units from the bottom."},
        {1232, "TWO_FINGER_DOUBLETAP_REQUIRES_LIFTOFF", PropertyBoolean, 0, 0, 1, false, "When set to true, forces the two finger double tap gesture to exit current sequence and wait for a while."},
        {1233, "TWO_FINGER_DOUBLETAP_MOTION_FILTER_AMOUNT", PropertyReal, 4.0, 1.0, 100.0, false, "Maximum length of mouse motion vector that is not considered movement."},
        {1234, "TWO_FINGER_DOUBLETAP_MOTION_FILTER_DURATION", PropertyInteger, 100, 0, 10000, false, "If there is mouse movement during the duration specified by this property, activates the motion filter."},
        {1235, "TWO_FINGER_DOUBLETAP_MOUSE_FILTER", PropertyBoolean, 0, 0, 1, true, "Filters out 2 F double taps (mouse motion)."},
        {1236, "TWO_FINGER_DOUBLETAP_NOACTIVITY_DURATION", PropertyInteger, 300, 0, 10000, false, "Ensures there a pause of at least this time in ms before starting a double tap."},
    };

    // The gesture id is passed twice, inside the braces and again as the last argument, so a
    // change of gesture touches both.
    explicit TwoFingerDoubleTapMouseWindows(GestureEngineImpl* engine)
        : StandInRecognizer(engine, {"TwoFingerDoubleTapMouseWindows", Gesture2FingerDoubleTap, kProperties}, Gesture2FingerDoubleTap) {}
};

} // namespace gesture
