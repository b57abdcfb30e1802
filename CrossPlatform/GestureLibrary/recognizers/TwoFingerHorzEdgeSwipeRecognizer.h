/*
 * Gives the two finger edge swipe its name, gesture id and thresholds, fixed at compile time and
 * handed to the base class on construction. Nothing here looks at touch points; the table says
 * where a swipe may start, how steep it may be and how far fingers move before it starts or
 * closes.
 */
#pragma once
// Stand-in for TwoFingerHorzEdgeSwipeRecognizer (gesture Gesture2FingerEdgeSwipe): registers its properties and reports
// nothing until its recognizer is built.

#include "CrossPlatform/GestureLibrary/recognizers/StandInRecognizer.h"

namespace gesture {

class TwoFingerHorzEdgeSwipeRecognizer : public StandInRecognizer {
public:
    // Distances are fractions of the surface, so an edge size of 0.05 means the rightmost
    // twentieth. The angle is in radians: 0.436 is 25 degrees off horizontal. 1805 and 1806 are
    // the two ends of one range, with closing confidence 0.0 at 0.003 and 1.0 at 0.05, so keep the
    // first below the second.
    static constexpr RecognizerProperty kProperties[] = {
        {1800, "TWO_FINGER_EDGE_SWIPE_GESTURE_ENABLED", PropertyBoolean, 1, 0, 1, false, "Enables the two finger edge swipe gesture."},
        {1801, "TWO_FINGER_EDGE_SWIPE_RIGHT_EDGE_SIZE", PropertyReal, 0.05, 0, 1, false, "The width of the right edge. This is where one of the two fingers needs to be in order to start an edge swipe gesture."},
        {1802, "TWO_FINGER_EDGE_SWIPE_MAXIMUM_ANGLE", PropertyReal, 0.4363323129985824, 0, 3.141592653589793, false, "Maximum angle of displacement vectors relative to horizontal axis below which an edge swipe gesture can still start."},
        {1803, "TWO_FINGER_EDGE_SWIPE_MINIMUM_HORIZONTAL_MOTION", PropertyReal, 0.002, 0, 1, false, "Minimum amount of horizontal motion for edge swipe. Below this amount, it is considered sensor jitter."},
        {1804, "TWO_FINGER_EDGE_SWIPE_MINIMUM_LEFT_MOTION", PropertyReal, 0.01, 0, 1, false, "Minimum amount of horizontal motion for edge swipe. Below this amount, it is considered sensor jitter."},
        {1805, "TWO_FINGER_EDGE_SWIPE_CLOSING_MINIMUM_MOVE", PropertyReal, 0.003, 0, 1, false, "Minimum amount of motion to start closing 2 finger swipe, producing a 0.0 confidence."},
        {1806, "TWO_FINGER_EDGE_SWIPE_CLOSING_MAXIMUM_MOVE", PropertyReal, 0.05, 0, 1, false, "Maximum amount of motion to start closing 2 finger swipe, producing a 1.0 confidence."},
        {1807, "TWO_FINGER_EDGE_SWIPE_CONFIDENCE", PropertyReal, 0, 0, 1, true, "2 finger horz edge swipe confidence"},
    };

    explicit TwoFingerHorzEdgeSwipeRecognizer(GestureEngineImpl* engine)
        : StandInRecognizer(engine, {"TwoFingerHorzEdgeSwipeRecognizer", Gesture2FingerEdgeSwipe, kProperties}, Gesture2FingerEdgeSwipe) {}
};

} // namespace gesture
