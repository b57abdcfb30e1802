/*
 * Publishes the settings of a tap followed by a drag, including its drag lock options, through the
 * base constructor. Ids and names are registered exactly as the table gives them.
 */
#pragma once
// Stand-in for OneFingerTapDrag (gesture GestureTapDrag): registers its properties and reports
// nothing until its recognizer is built.

#include "CrossPlatform/GestureLibrary/recognizers/StandInRecognizer.h"

namespace gesture {

class OneFingerTapDrag : public StandInRecognizer {
public:
    // Drag lock is off by default, so by the row descriptions the 150 ms lift limit is the one
    // that applies, and the 200 ms tap that ends a drag belongs to the locked mode. The temporary
    // lock is a separate switch, also off, with its own timeout of 1000 ms. That timeout may go up
    // to 10000, while the other durations stop at 1000.
    static constexpr RecognizerProperty kProperties[] = {
        {1000, "ONE_FINGER_TAPDRAG_MINIMUM_HOLD_TIME", PropertyInteger, 200, 0, 1000, false, "Minimum amount of time user needs to hold finger down to start dragging."},
        {1001, "ONE_FINGER_TAPDRAG_MINIMUM_TIME_UP", PropertyInteger, 50, 0, 1000, false, "Minimum amount of time in milliseconds that finger needs to be up after tap."},
        {1002, "ONE_FINGER_TAPDRAG_MAXIMUM_TIME_UP", PropertyInteger, 200, 0, 1000, false, "Maximum amount of time in milliseconds that finger can be up after the tap, or drag will not start."},
        {1003, "ONE_FINGER_TAPDRAG_DRAGLOCK", PropertyBoolean, 0, 0, 1, true, "Drag lock allows user to lift finger for as long as desired and then resume dragging."},
        {1004, "ONE_FINGER_TAPDRAG_MAXIMUM_LIFT_TIME_WHILE_DRAGGING", PropertyInteger, 150, 0, 1000, false, "With drag lock turned off, this is the maximum amount of time that the user can lift his finger and resume dragging."},
        {1005, "ONE_FINGER_TAPDRAG_MAXIMUM_TAP_TIME_TO_END", PropertyInteger, 200, 0, 1000, false, "Duration of a tap to end drag with drag lock enabled."},
        {1006, "ONE_FINGER_TAPDRAG_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, true, "Enables the one finger tap drag gesture."},
        {1007, "ONE_FINGER_TAPDRAG_CONFIDENCE", PropertyReal, 0.0, 0.0, 0.2, true, "One finger tap drag confidence"},
        {1008, "ONE_FINGER_TAPDRAG_EXITDISTANCE_FROM_EDGE", PropertyReal, 0.05, 0.0, 1.0, false, "Distance from edge where a finger is considered exiting when lifted."},
        {1009, "ONE_FINGER_TAPDRAG_MINIMUM_EXIT_VELOCITY", PropertyReal, 0.025, 0.0, 10.0, false, "Minimum exit velocity when finger exits touch pad to temporarily hold drag lock operation."},
        {1010, "ONE_FINGER_TAPDRAG_TEMPORARY_DRAGLOCK", PropertyBoolean, 0, 0, 1, false, "Temporary drag lock used in finger exit on edge scenario."},
        {1011, "ONE_FINGER_TAPDRAG_TEMPORARY_DRAGLOCK_TIMEOUT", PropertyInteger, 1000, 0, 10000, false, "Duration in milliseconds after which temporary drag lock expires."},
    };

    // Registration runs inside this call, so the engine must already be able to accept properties
    // when the recognizer is constructed.
    explicit OneFingerTapDrag(GestureEngineImpl* engine)
        : StandInRecognizer(engine, {"OneFingerTapDrag", GestureTapDrag, kProperties}, GestureTapDrag) {}
};

} // namespace gesture
