/*
 * Carries the settings for the two finger rotate gesture and binds them to GestureRotate through
 * the base constructor. The table is static, so all instances share it and it outlives them.
 */
#pragma once
// Stand-in for TwoFingerRotateRecognizer (gesture GestureRotate): registers its properties and reports
// nothing until its recognizer is built.

#include "CrossPlatform/GestureLibrary/recognizers/StandInRecognizer.h"

namespace gesture {

class TwoFingerRotateRecognizer : public StandInRecognizer {
public:
    // Ids have gaps (206, 208 and 212 are absent), so an id can't serve as an index into the
    // array. Angles are in radians: turns below the 0.005 of 207, about 0.29 degrees, count as
    // jitter, and 218 starts at 1.396, which is 80 degrees. 210, 211 and 213 hold confidences that
    // start at 0, while 215 and 216 are a distance and a factor to tune.
    static constexpr RecognizerProperty kProperties[] = {
        {205, "ROTATE_GESTURE_LOCKED", PropertyBoolean, 1, 0, 1, false, "Whether the rotate gesture is exclusive."},
        {207, "ROTATE_FILTERED_OUT_ANGLE", PropertyReal, 0.005, 0.0, 3.141592653589793, false, "Minimum meaningful rotation angle in radians. Below this value we think it is noise/jitter."},
        {209, "ROTATE_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, false, "Enables the rotate gesture."},
        {210, "ROTATE_CONFIDENCE", PropertyReal, 0.0, 0.0, 0.2, true, "Rotate gesture confidence."},
        {211, "ROTATE_CONFIDENCE_VECTORS", PropertyReal, 0.0, 0.0, 1.0, true, "Rotate gesture confidence (angle between vectors)."},
        {213, "ROTATE_CONFIDENCE_RADIUS_DISPLACEMENT_ANGLE", PropertyReal, 0.0, 0.0, 1.0, true, "Rotate gesture confidence (angle between radius and displacement)."},
        {214, "ROTATE_SINGLE_FINGER_DISTANCE", PropertyReal, 0.01, 0.0, 1.0, false, "Max expected single finger travel before second finger arives."},
        {215, "ROTATE_CONFIDENCE_THRESHOLD_VALUE", PropertyReal, 0.01, 0.0, 100.0, false, "Min required distance before rotate gesture can be detected."},
        {216, "ROTATE_CONFIDENCE_THRESHOLD_FACTOR", PropertyReal, 1.2, 0.0, 100.0, false, "Factor to override another gesture"},
        {217, "ROTATE_GESTURE_MINIMUM_DISTANCE_FOR_ANGLE", PropertyReal, 0.0007083333333333334, 0.0, 1.0, false, "Minimum distance to perform angle calculations between displacement vectors."},
        {218, "ROTATE_MAXIMUM_DEVIATION_ANGLE", PropertyReal, 1.3962634015954636, 0.0, 90.0, false, "Maximum deviation angle between displacement vectors and line that is perpendicular to radius vector."},
    };

    // explicit keeps a bare engine pointer from turning into a recognizer by implicit conversion.
    explicit TwoFingerRotateRecognizer(GestureEngineImpl* engine)
        : StandInRecognizer(engine, {"TwoFingerRotateRecognizer", GestureRotate, kProperties}, GestureRotate) {}
};

} // namespace gesture
