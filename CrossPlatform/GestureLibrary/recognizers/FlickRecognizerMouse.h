#pragma once
// Stand-in for FlickRecognizerMouse (gesture GestureFlick): registers its properties and reports
// nothing until its recognizer is built.

#include "CrossPlatform/GestureLibrary/recognizers/StandInRecognizer.h"

namespace gesture {

class FlickRecognizerMouse : public StandInRecognizer {
public:
    static constexpr RecognizerProperty kProperties[] = {
        {1300, "MINIMUM_FLICK_VELOCITY", PropertyReal, 0.1, 0.0, 1.0, false, "Minimum velocity to consider a flick."},
        {1301, "FLICK_TIMEOUT", PropertyInteger, 10000, 0, 100000, false, "Time in milliseconds after which a flick gesture stops."},
        {1302, "FLICK_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, false, "Enables the flick gesture."},
        {1303, "FLICK_STOP_TIME", PropertyInteger, 30, 0, 1000, false, "Time in milliseconds a finger must be down to stop a flick."},
        {1304, "FLICK_ONE_FINGER_ENABLED", PropertyBoolean, 0, 0, 1, true, "Enables one finger flicks."},
        {1305, "FLICK_MINIMUM_DISTANCE", PropertyReal, 0.05, 0.0, 1.0, false, "Minimum difference in distance traveled to trigger a flick"},
        {1306, "FLICK_ANGLE_SNAPPING", PropertyReal, 15.0, 0.0, 45.0, false, "Max angle in degrees deviation from orthogonal to report direction."},
        {1307, "FLICK_HORZ_ENABLE", PropertyBoolean, 1, 0, 1, true, "Enables flicks on the horizontal axis."},
        {1308, "FLICK_VERT_ENABLE", PropertyBoolean, 1, 0, 1, true, "Enables flicks on the vertical axis."},
        {1309, "FLICK_TEMPORARY_DISABLE", PropertyBoolean, 0, 0, 1, false, "Temporarily disables the flick gesture."},
    };

    explicit FlickRecognizerMouse(GestureEngineImpl* engine)
        : StandInRecognizer(engine, {"FlickRecognizerMouse", GestureFlick, kProperties}, GestureFlick) {}
};

} // namespace gesture
