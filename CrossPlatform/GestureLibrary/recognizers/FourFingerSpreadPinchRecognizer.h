#pragma once
// Stand-in for FourFingerSpreadPinchRecognizer (gesture Gesture4FingerSpreadPinch): registers its properties and reports
// nothing until its recognizer is built.

#include "CrossPlatform/GestureLibrary/recognizers/StandInRecognizer.h"

namespace gesture {

class FourFingerSpreadPinchRecognizer : public StandInRecognizer {
public:
    static constexpr RecognizerProperty kProperties[] = {
        {2001, "FOUR_FINGER_SPREAD_PINCH_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, false, "Enables the four finger spread pinch gesture. "},
        {2002, "4_FINGER_PINCH_SPREAD_MAX_ONE_FINGER", PropertyReal, 0.01, 0.0, 1.0, false, "Maximum distance of one finger motion in 4-5 finger pinch"},
        {2003, "4_FINGER_PINCH_SPREAD_MAX_ONETWO_FINGER", PropertyReal, 0.02, 0.0, 1.0, false, "Maximum distance of one or two finger motion in 4-5 finger pinch"},
        {2004, "4_FINGER_PINCH_SPREAD_MAX_ONETWOTHREE_FINGER", PropertyReal, 0.03, 0.0, 1.0, false, "(see Left to the implementer)"},
        {2005, "4_FINGER_PINCH_SPREAD_CONFIDENCE", PropertyReal, 0.0, 0.0, 0.2, true, "4 finger spread / pinch confidence."},
        {2006, "4_FINGER_PINCH_SPREAD_MAX_ONETWOTHREEFOUR_FINGER", PropertyReal, 0.06, 0.0, 1.0, false, "(see Left to the implementer)"},
        {2007, "FOUR_FINGER_SPREAD_PINCH_MINIMUM_TO_MAXIMUM_MOTION_RATION", PropertyReal, 0.6, 0.0, 10.0, false, "4 finger spread / pinch, minimum to maximum finger motion ratio to increase confidence at nominal rate."},
        {2008, "FOUR_FINGER_SPREAD_MINIMUM_DISTANCE_FOR_ANGLE_CALCULATIONS", PropertyReal, 0.0008333333333333334, 0.0, 1.0, false, "4 finger spread / pinch, minimum displacement vector length of any touch point in order to perform angle calculations"},
        {2009, "FOUR_FINGER_SPREAD_PINCH_ACCUMULATED_DIST", PropertyReal, 0.0, 0.0, 1.0, true, "4 finger spread / pinch, accumulated distance"},
    };

    explicit FourFingerSpreadPinchRecognizer(GestureEngineImpl* engine)
        : StandInRecognizer(engine, {"FourFingerSpreadPinchRecognizer", Gesture4FingerSpreadPinch, kProperties}, Gesture4FingerSpreadPinch) {}
};

} // namespace gesture
