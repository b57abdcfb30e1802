/*
 * Provides the limits for the two finger spread and pinch and ties them to
 * Gesture2FingerSpreadPinch through the base constructor. The rows cover telling a zoom from other
 * two finger motion, deciding when it may start, giving way to gestures of more fingers, and a
 * short hold of the zoom lock after a finger leaves over the edge.
 */
#pragma once
// Stand-in for TwoFingerZoomRecognizer (gesture Gesture2FingerSpreadPinch): registers its properties and reports
// nothing until its recognizer is built.

#include "CrossPlatform/GestureLibrary/recognizers/StandInRecognizer.h"

namespace gesture {

class TwoFingerZoomRecognizer : public StandInRecognizer {
public:
    // 117 to 119 describe one case together: a finger lifted within 0.05 of an edge counts as
    // leaving, a speed of at least 0.025 then holds the zoom lock, and the hold ends after 1000
    // ms. 112 and 116 set one finger's travel against the other's, 116 over the whole tracking
    // phase. Angles are in radians; 1.396 in 115 is 80 degrees. Ids skip 102 to 104 and 107, so an
    // id says nothing about a row's position.
    static constexpr RecognizerProperty kProperties[] = {
        {101, "ZOOM_GESTURE_LOCKED", PropertyBoolean, 1, 0, 1, false, "Whether the zoom gesture is exclusive or not."},
        {105, "ZOOM_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, true, "Enables the zoom gesture."},
        {106, "ZOOM_CONFIDENCE", PropertyReal, 0.0, 0.0, 0.2, true, "Zoom gesture confidence value."},
        {108, "ZOOM_DISPLACEMENT_ANGLE", PropertyReal, 0.0, 0.0, 3.141592653589793, false, "Zoom gesture, angle between displacement vectors."},
        {109, "ZOOM_SINGLE_FINGER_DISTANCE", PropertyReal, 0.01, 0.0, 1.0, false, "Max expected single finger travel before second finger arrives."},
        {110, "ZOOM_CONFIDENCE_THRESHOLD_VALUE", PropertyReal, 0.01, 0.0, 100.0, false, "Min required distance before zoom gesture can be detected."},
        {111, "ZOOM_GESTURE_MINIMUM_DISTANCE_FOR_ANGLE", PropertyReal, 0.0007083333333333334, 0.0, 1.0, false, "Minimum distance to perform angle calculations between displacement vectors."},
        {112, "ZOOM_GESTURE_MINIMUM_COMPARATIVE_DISTANCE", PropertyReal, 0.35, 0.0, 1.0, false, "Minimum distance one finger must move compared to the other."},
        {113, "ZOOM_INCLUDE_REJECTEDTHUMB_DURATION", PropertyInteger, 0, 0, 1000, false, "Duration from now for which rejected thumb will be included while tracking."},
        {114, "ZOOM_NONEXCLUSIVE_DURATION", PropertyInteger, 100, 0, 1000, false, "Duration in ms during which gestures with higher number of fingers may take over after zooming starts."},
        {115, "ZOOM_MAXIMUM_DEVIATION_ANGLE", PropertyReal, 1.3962634015954636, 0.0, 3.141592653589793, false, "Maximum deviation angle measured between displacement vectors and radius vectors"},
        {116, "ZOOM_GESTURE_MINIMUM_COMPARATIVE_DISTANCE_OVERALL", PropertyReal, 0.4, 0.0, 1.0, false, "Minimum distance one finger must move compared to the other over the whole tracking phase."},
        {117, "ZOOM_GESTURE_TEMPORARY_ZOOMLOCK_TIMEOUT", PropertyInteger, 1000, 0, 10000, false, "Duration in milliseconds after temporary zoom lock expires."},
        {118, "ZOOM_GESTURE_EXITDISTANCE_FROM_EDGE", PropertyReal, 0.05, 0.0, 1.0, false, "Distance from edge where a finger is considered exiting when lifted."},
        {119, "ZOOM_GESTURE_MINIMUM_EXIT_VELOCITY", PropertyReal, 0.025, 0.0, 10.0, false, "Minimum exit velocity when finger exits touch pad to temporarily hold zoom lock operation."},
    };

    explicit TwoFingerZoomRecognizer(GestureEngineImpl* engine)
        : StandInRecognizer(engine, {"TwoFingerZoomRecognizer", Gesture2FingerSpreadPinch, kProperties}, Gesture2FingerSpreadPinch) {}
};

} // namespace gesture
