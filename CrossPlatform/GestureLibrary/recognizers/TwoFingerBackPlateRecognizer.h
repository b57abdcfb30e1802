#pragma once
// Stand-in for TwoFingerBackPlateRecognizer (gesture Gesture2FingersOnTapArea): registers its properties and reports
// nothing until its recognizer is built.

#include "CrossPlatform/GestureLibrary/recognizers/StandInRecognizer.h"

namespace gesture {

class TwoFingerBackPlateRecognizer : public StandInRecognizer {
public:
    static constexpr RecognizerProperty kProperties[] = {
        {3500, "TWO_FINGER_BACK_PLATE_ENABLE", PropertyBoolean, 1, 0, 1, true, "Enables the 2 finger back plate recognizer"},
        {3501, "TWO_FINGER_BACK_PLATE_MAXIMUM_VERTICAL_DISTANCE", PropertyReal, 0.14925373134328357, 0.0, 1.0, false, "Maximum vertical distance between the two touch points."},
    };

    explicit TwoFingerBackPlateRecognizer(GestureEngineImpl* engine)
        : StandInRecognizer(engine, {"TwoFingerBackPlateRecognizer", Gesture2FingersOnTapArea, kProperties}, Gesture2FingersOnTapArea) {}
};

} // namespace gesture
