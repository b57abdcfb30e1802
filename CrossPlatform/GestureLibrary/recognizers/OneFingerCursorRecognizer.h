/*
 * Publishes the settings of the one-finger cursor gesture by passing a fixed table to the base
 * constructor.
 */
#pragma once
// Stand-in for OneFingerCursorRecognizer (gesture Gesture1FingerCursor): registers its properties and reports
// nothing until its recognizer is built.

#include "CrossPlatform/GestureLibrary/recognizers/StandInRecognizer.h"

namespace gesture {

class OneFingerCursorRecognizer : public StandInRecognizer {
public:
    // The ids are absolute, because the constructor leaves the base's idBase at 0: row 3 is
    // registered as id 3. Whole-number literals in the real rows are converted to double by the
    // row type.
    static constexpr RecognizerProperty kProperties[] = {
        {3, "MOVE_MAXIMUM_DISTANCE_OUT", PropertyReal, 0.002, 0, 1, false, "Maximum move to keep cursor gesture active. Below this amount, gesture is paused."},
        {5, "MOVE_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, false, "Enables the cursor recognizer"},
        {6, "MOVE_CONFIDENCE", PropertyReal, 0, 0, 0.2, true, "Cursor gesture confidence value."},
        {7, "MOVE_NONEXCLUSIVE_DURATION", PropertyInteger, 100, 0, 1000, false, "Time in ms during which gestures with higher number of fingers may take over after cursor starts."},
    };

    // The names hold no "%d" or "%s", so no name part is needed.
    explicit OneFingerCursorRecognizer(GestureEngineImpl* engine)
        : StandInRecognizer(engine, {"OneFingerCursorRecognizer", Gesture1FingerCursor, kProperties}, Gesture1FingerCursor) {}
};

} // namespace gesture
