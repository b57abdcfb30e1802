/*
 * Publishes the settings of a one-finger pan or scroll gesture under a horizontal swipe name. The
 * table is a template: the constructor supplies the id base and the text that replaces "%s", and
 * the base class combines them. The first row becomes id 3320 with the name
 * "ONE_FINGER_HORIZONTAL_SWIPE_GESTURE_ENABLE".
 */
#pragma once
// Stand-in for OneFingerHorizontalSwipe (the one-finger pan scroll under the
// gesture Gesture1FingerHorizontalSwipe, name part "HORIZONTAL_SWIPE", first
// id 3320): registers its property family and reports nothing until its
// recognizer is built.

#include "CrossPlatform/GestureLibrary/recognizers/StandInRecognizer.h"

namespace gesture {

// Offsets 0 to 13 occupy ids 3320 to 3333, so another family must not start inside that range. The
// two snapping rows are in degrees: 45 for the initial direction and 15 afterwards. Since no
// direction is more than 45 degrees from the nearest axis, the initial default covers every
// direction.
class OneFingerHorizontalSwipe : public StandInRecognizer {
public:
    // Ids relative to the first property id; "%s" in names is the name part.
    static constexpr RecognizerProperty kFamilyProperties[] = {
        {0, "ONE_FINGER_%s_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, true, "Enables the one finger %s gesture."},
        {1, "ONE_FINGER_%s_CONFIDENCE", PropertyReal, 0, 0, 0.2, true, "One finger %s confidence."},
        {2, "ONE_FINGER_%s_CONFIDENCE_THRESHOLD_VALUE", PropertyReal, 0.05, 0, 1, false, "One finger %s confidence threshold value."},
        {3, "ONE_FINGER_%s_EXTRA_FINGERS_MODE", PropertyBoolean, 0, 0, 1, true, "Enables extra fingers to start the one finger %s gesture."},
        {4, "ONE_FINGER_%s_MINIMUM_SIGNIFICANT_MOTION", PropertyReal, 0.002, 0, 1, false, "Minimum amount of motion (distance) to start increasing %s confidence value."},
        {5, "ONE_FINGER_%s_ANGLE_SNAPPING", PropertyReal, 15, 0, 45, false, "Max angle in degrees deviation from orthogonal to report direction (%s)."},
        {6, "ONE_FINGER_%s_HORIZONTAL", PropertyBoolean, 1, 0, 1, true, "Enables panning horizontally with one finger (%s)."},
        {7, "ONE_FINGER_%s_VERTICAL", PropertyBoolean, 1, 0, 1, true, "Enables scrolling vertically with one finger (%s)."},
        {8, "ONE_FINGER_%s_CONFIDENCE_THRESHOLD_VALUE_BOOST", PropertyReal, 1, 0, 10, false, "One finger %s confidence threshold value boost (multiplication factor, defaults to 1.0)."},
        {9, "ONE_FINGER_%s_SWIPE_MODE_HORIZONTAL", PropertyBoolean, 0, 0, 1, true, "One finger (%s) horizontal swiping mode."},
        {10, "ONE_FINGER_%s_MINIMUM_DISTANCE_FOR_ANGLE", PropertyReal, 0.002, 0, 1, false, "One finger %s: minimum distance required to calculate a meaningful angle."},
        {11, "ONE_FINGER_%s_NOTRACKING_BADCONDITIONS", PropertyBoolean, 1, 0, 1, false, "Do not allow one finger %s gesture to start tracking when bad conditions (move, click, lift) occur."},
        {12, "ONE_FINGER_%s_INITIAL_ANGLE_SNAPPING", PropertyReal, 45, 0, 45, false, "Max angle in degrees deviation from orthogonal to initially report direction (%s)."},
        {13, "ONE_FINGER_%s_THRESHOLD_FILTER", PropertyReal, 0.002, 0, 1, false, "One finger %s: threshold filter (minimum significant distance to be reported while scrolling)."},
    };

    // The description names the class "OneFingerPanScroll", so the construction trace shows that
    // name and not the C++ type name. Search logs for it. The name part affects property names and
    // descriptions, not the trace.
    explicit OneFingerHorizontalSwipe(GestureEngineImpl* engine)
        : StandInRecognizer(engine, {"OneFingerPanScroll", Gesture1FingerHorizontalSwipe, kFamilyProperties},
                            Gesture1FingerHorizontalSwipe, 3320, "HORIZONTAL_SWIPE") {}
};

} // namespace gesture
