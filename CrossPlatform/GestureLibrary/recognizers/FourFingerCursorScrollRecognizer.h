#pragma once
// Stand-in for FourFingerCursorScrollRecognizer (gesture GestureEngineEvent): registers its properties and reports
// nothing until its recognizer is built.

#include "CrossPlatform/GestureLibrary/recognizers/StandInRecognizer.h"

namespace gesture {

class FourFingerCursorScrollRecognizer : public StandInRecognizer {
public:
    static constexpr RecognizerProperty kProperties[] = {
        {2100, "FOUR_FINGER_CURSOR_SCROLL_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, false, "Enables the 4 finger cursor/scroll gesture."},
        {2101, "FOUR_FINGER_MINIMUM_TRAVEL", PropertyReal, 0.01, 0, 1, false, "Minimum amount of travel to start cursor from 4 fingers."},
    };

    explicit FourFingerCursorScrollRecognizer(GestureEngineImpl* engine)
        : StandInRecognizer(engine, {"FourFingerCursorScrollRecognizer", GestureEngineEvent, kProperties}, GestureEngineEvent) {}
};

} // namespace gesture
