#pragma once
// Stand-in for OneFingerTapDrag (gesture GestureTapDrag): registers its properties and reports
// nothing until its recognizer is built.

#include "CrossPlatform/GestureLibrary/recognizers/StandInRecognizer.h"

namespace gesture {

class OneFingerTapDrag : public StandInRecognizer {
public:
    static constexpr RecognizerProperty kProperties[] = {
        {1000, "ONE_FINGER_TAPDRAG_MINIMUM_HOLD_TIME", PropertyInteger, 200, 0, 1000, false, ""},
        {1001, "ONE_FINGER_TAPDRAG_MINIMUM_TIME_UP", PropertyInteger, 50, 0, 1000, false, ""},
        {1002, "ONE_FINGER_TAPDRAG_MAXIMUM_TIME_UP", PropertyInteger, 200, 0, 1000, false, ""},
        {1003, "ONE_FINGER_TAPDRAG_DRAGLOCK", PropertyBoolean, 0, 0, 1, false, ""},
        {1004, "ONE_FINGER_TAPDRAG_MAXIMUM_LIFT_TIME_WHILE_DRAGGING", PropertyInteger, 150, 0, 1000, false, ""},
        {1005, "ONE_FINGER_TAPDRAG_MAXIMUM_TAP_TIME_TO_END", PropertyInteger, 200, 0, 1000, false, ""},
        {1006, "ONE_FINGER_TAPDRAG_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, false, ""},
        {1007, "ONE_FINGER_TAPDRAG_CONFIDENCE", PropertyReal, 0.0, 0.0, 0.2, false, ""},
        {1008, "ONE_FINGER_TAPDRAG_EXITDISTANCE_FROM_EDGE", PropertyReal, 0.05, 0.0, 1.0, false, ""},
        {1009, "ONE_FINGER_TAPDRAG_MINIMUM_EXIT_VELOCITY", PropertyReal, 0.025, 0.0, 10.0, false, ""},
        {1010, "ONE_FINGER_TAPDRAG_TEMPORARY_DRAGLOCK", PropertyBoolean, 0, 0, 1, false, ""},
        {1011, "ONE_FINGER_TAPDRAG_TEMPORARY_DRAGLOCK_TIMEOUT", PropertyInteger, 1000, 0, 10000, false, ""},
    };

    explicit OneFingerTapDrag(GestureEngineImpl* engine)
        : StandInRecognizer(engine, {"OneFingerTapDrag", GestureTapDrag, kProperties}, GestureTapDrag) {}
};

} // namespace gesture
