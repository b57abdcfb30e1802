/*
 * Defines the settings of the two finger scroll and attaches them to GesturePanScroll; the
 * constructor is the only code. The settings fall into groups that work together: when tracking
 * may turn into a scroll, which directions are allowed and snapped, how extra or missing fingers
 * are treated, and when the gesture yields to another.
 */
#pragma once
// Stand-in for TwoFingerScrollRecognizer (gesture GesturePanScroll): registers its properties and reports
// nothing until its recognizer is built.

#include "CrossPlatform/GestureLibrary/recognizers/StandInRecognizer.h"

namespace gesture {

class TwoFingerScrollRecognizer : public StandInRecognizer {
public:
    // Several rows decide together how soon a scroll may start: not under 50 ms (319), from 50 to
    // 200 ms only past 0.02 of travel (317 and 318), after that once 0.01 is reached (309). At 120
    // ms a travel of 0.015 is too little and 0.025 is enough. Angle units differ: 300 is in
    // radians, 2.094 being 120 degrees, while 311 and 324 are in degrees, 15 of at most 45. 312
    // matters only when 310, off at the start, allows extra fingers. 315 and 316 switch each
    // direction apart from the overall enable in 305.
    static constexpr RecognizerProperty kProperties[] = {
        {300, "SCROLL_MAXIMUM_VECTORS_ANGLE", PropertyReal, 2.0943951023931953, 0, 3.141592653589793, false, "Maximum acceptable angle between the 2 displacement vectors to start a scroll gesture."},
        {305, "SCROLL_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, true, "Enables the scroll gesture."},
        {306, "SCROLL_CONFIDENCE", PropertyReal, 0, 0, 0.2, true, "Scroll gesture confidence value."},
        {307, "SCROLL_CONFIDENCE_VECTORS_ANGLE", PropertyReal, 0, 0, 1, false, "Scroll gesture confidence (angle between vectors)."},
        {308, "SCROLL_SINGLE_FINGER_DISTANCE", PropertyReal, 0.01, 0, 1, false, "Max expected single finger travel before second finger arrives."},
        {309, "SCROLL_CONFIDENCE_THRESHOLD_VALUE", PropertyReal, 0.01, 0, 1, false, "Min required distance before scroll gesture can be detected."},
        {310, "SCROLL_EXTRA_FINGERS_MODE", PropertyBoolean, 0, 0, 1, true, "Extra fingers mode for scrolling gesture. Allows to start scrolling with 2+ fingers."},
        {311, "SCROLL_ANGLE_SNAPPING", PropertyReal, 15, 0, 45, false, "Max angle in degrees deviation from orthogonal to report direction."},
        {312, "SCROLL_MAXIMUM_FINGERS_EXTRA_MODE", PropertyInteger, 3, 0, 5, false, "Maximum number of fingers in extra fingers mode."},
        {313, "SCROLL_GESTURE_ONE_FINGER_MODE", PropertyBoolean, 0, 0, 1, false, "Allows scrolling to continue with only one finger."},
        {314, "SCROLL_GESTURE_MINIMUM_DISTANCE_FOR_ANGLE", PropertyReal, 0.002, 0, 1, false, "Minimum distance to perform angle calculations between displacement vectors."},
        {315, "SCROLL_GESTURE_HORZ_ENABLE", PropertyBoolean, 1, 0, 1, true, "Enables horizontal scrolling"},
        {316, "SCROLL_GESTURE_VERT_ENABLE", PropertyBoolean, 1, 0, 1, true, "Enables vertical scrolling"},
        {317, "SCROLL_GESTURE_MINIMUM_TRACKING_TIME", PropertyInteger, 200, 0, 1000, false, "Minimum tracking time before gesture can be started, unless finger motion is high enough."},
        {318, "SCROLL_CONFIDENCE_THRESHOLD_NO_MINIMUM_TIME", PropertyReal, 0.02, 0, 1, false, "Past this distance, no minimum tracking time is required."},
        {319, "SCROLL_GESTURE_MINIMUM_TRACKING_TIME_NO_CONDITIONS", PropertyInteger, 50, 0, 1000, false, "Minimum tracking time before gesture can be started, no matter how much fingers moved."},
        {320, "SCROLL_MAXIMUM_VERTICAL_SPAN", PropertyReal, 0.33, 0, 1, false, "Maximum vertical distance between touch points. Past this distance confidence resets back to 0."},
        {321, "SCROLL_NONEXCLUSIVE_DURATION", PropertyInteger, 100, 0, 1000, false, "Duration in ms during which gestures with higher number of fingers may take over after scrolling starts."},
        {322, "SCROLL_STOP_ON_FLICK", PropertyBoolean, 1, 0, 1, false, "Stops scroll gesture whenever a flick occurs."},
        {323, "SCROLL_GESTURE_MINIMUM_COMPARATIVE_DISTANCE", PropertyReal, 0.3, 0, 1, false, "Minimum distance one finger must move compared to the other."},
        {324, "SCROLL_INITIAL_ANGLE_SNAPPING", PropertyReal, 15, 0, 45, false, "Max angle in degrees deviation from orthogonal to report direction during tracking stage."},
    };

    // The braces build the description the base class takes: name, gesture id and table. The
    // array's length follows from its rows, so a new row needs no count changed.
    explicit TwoFingerScrollRecognizer(GestureEngineImpl* engine)
        : StandInRecognizer(engine, {"TwoFingerScrollRecognizer", GesturePanScroll, kProperties}, GesturePanScroll) {}
};

} // namespace gesture
