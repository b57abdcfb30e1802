/*
 * Publishes the settings of a three-finger drag through the base constructor, covering motion
 * limits, drag lock and hand-over to gestures with more fingers. The table is passed with absolute
 * ids, and its text is used as written.
 */
#pragma once
// Stand-in for ThreeFingerDrag (gesture Gesture3FingerDrag): registers its properties and reports
// nothing until its recognizer is built.

#include "CrossPlatform/GestureLibrary/recognizers/StandInRecognizer.h"

namespace gesture {

class ThreeFingerDrag : public StandInRecognizer {
public:
    // The enable row defaults to 0, so this gesture is registered as disabled. The ids run from
    // 1100 to 1117 without 1101 and 1111, so an id can't be worked out from a row's position.
    // Angles are in radians: 0.2618 is 15 degrees, 1.5708 is 90 and 2.356 is 135. The two traveled
    // distances form a ramp, with confidence 0.0 at 0.003 and 1.0 at 0.05, so the minimum must
    // stay below the maximum.
    static constexpr RecognizerProperty kProperties[] = {
        {1100, "THREE_FINGER_DRAG_ENABLE", PropertyBoolean, 0, 0, 1, true, "Enables or disables the 3 finger drag gesture."},
        {1102, "THREE_FINGER_MAXIMUM_VECTORS_ANGLE", PropertyReal, 0.2617993877991494, 0.0, 1.5707963267948966, false, "Maximum angle between any 2 displacement vectors."},
        {1103, "THREE_FINGER_MINIMUM_TRAVELED_DISTANCE", PropertyReal, 0.003, 0.0, 1.0, false, "Minimum traveled distance to produce 0.0 distance confidence."},
        {1104, "THREE_FINGER_MAXIMUM_TRAVELED_DISTANCE", PropertyReal, 0.05, 0.0, 1.0, false, "Maximum traveled distance to produce 1.0 distance confidence."},
        {1105, "THREE_FINGER_MINIMUM_MOTION", PropertyReal, 0.0005, 0.0, 1.0, false, "Minimum significant amount of motion for dragging. Anything below is considered noise/jitter."},
        {1106, "THREE_FINGER_DRAG_LOCK_ENABLED", PropertyBoolean, 0, 0, 1, true, "Enables three finger drag lock."},
        {1107, "THREE_FINGER_DRAG_MAXIMUM_LIFT_TIME_WHILE_DRAGGING", PropertyInteger, 200, 0, 1000, false, "When drag lock is not enabled, user can lift fingers for at most this duration and then resume dragging."},
        {1108, "THREE_FINGER_DOWN_TRANSITION_TIME", PropertyInteger, 50, 0, 1000, false, "The amount of time we allow for the user to put his 3 fingers back down, since it may take a few frames until all fingers are down."},
        {1109, "THREE_FINGER_DRAG_ONE_FINGER_MINIMUM_DISTANCE", PropertyReal, 0.001, 0.0, 1.0, false, "With drag lock enabled, user can tap to end the gesture, or put 1 finger down and move this minimum amount."},
        {1110, "THREE_FINGER_DRAG_CONFIDENCE", PropertyReal, 0.0, 0.0, 0.2, true, "Three finger drag confidence"},
        {1112, "THREE_FINGER_DRAG_MAX_ONE_FINGER", PropertyReal, 0.01, 0.0, 1.0, false, "Maximum distance of one finger in three finger drag"},
        {1113, "THREE_FINGER_DRAG_MAX_ONETWO_FINGER", PropertyReal, 0.02, 0.0, 1.0, false, "Maximum distance of two fingers in three finger drag"},
        {1114, "THREE_FINGER_DRAG_MAX_ONETWOTHREE_FINGER", PropertyReal, 0.03, 0.0, 1.0, false, "Maximum distance of three fingers in three finger drag"},
        {1115, "THREE_FINGER_DRAG_MINIMUM_DISTANCE_FOR_ANGLE", PropertyReal, 0.002, 0.0, 1.0, false, "Minimum distance used to perform angle calculations"},
        {1116, "THREE_FINGER_DRAG_WORST_ANGLE_BETWEEN_MOTION_VECTORS", PropertyReal, 2.356194490192345, 0.0, 6.283185307179586, false, "the worst angle between the fingers' motion vectors, at which the angle factor reaches 0"},
        {1117, "THREE_FINGER_DRAG_NONEXCLUSIVE_DURATION", PropertyInteger, 100, 0, 1000, false, "Duration in ms during which gestures with higher number of fingers may take over after 3 finger drag starts."},
    };

    // The gesture id passed last is attached to every property registered from the table and is
    // also what GestureId() returns, so it should agree with the one inside the description.
    explicit ThreeFingerDrag(GestureEngineImpl* engine)
        : StandInRecognizer(engine, {"ThreeFingerDrag", Gesture3FingerDrag, kProperties}, Gesture3FingerDrag) {}
};

} // namespace gesture
