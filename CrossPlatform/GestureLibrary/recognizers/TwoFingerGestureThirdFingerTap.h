/*
 * Supplies the identity and limits for a tap made by a third finger while two others are already
 * down. The base class receives them through the constructor, and the class keeps nothing per
 * instance.
 */
#pragma once
// Stand-in for TwoFingerGestureThirdFingerTap (gesture Gesture2Fingers3rdFingerTap): registers its properties and reports
// nothing until its recognizer is built.

#include "CrossPlatform/GestureLibrary/recognizers/StandInRecognizer.h"

namespace gesture {

class TwoFingerGestureThirdFingerTap : public StandInRecognizer {
public:
    // The times chain together: two fingers are to be down for 200 ms (408) before a third
    // finger's touch of 22 to 250 ms counts as a tap, so a 15 ms touch is too short and a 300 ms
    // one too long. For 406 and 407 zero means no waiting; 406 starts at zero and 407 at 200 ms.
    static constexpr RecognizerProperty kProperties[] = {
        {400, "THIRDFINGERTAP_MINIMUM_TIME", PropertyInteger, 22, 0, 1000, false, "Minimum duration of tap, in milliseconds."},
        {401, "THIRDFINGERTAP_MAXIMUM_TIME", PropertyInteger, 250, 0, 1000, false, "Maximum duration of tap, in milliseconds."},
        {402, "THIRDFINGERTAP_MAXIMUM_DISTANCE", PropertyReal, 0.05, 0.0, 1.0, false, "Maximum traveled distance for a 3rd finger tap. If distance is too high, tap will be discarded."},
        {403, "THIRDFINGERTAP_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, false, "Enables the third finger tap gesture."},
        {404, "THIRDFINGERTAP_CONFIDENCE", PropertyReal, 0.0, 0.0, 0.2, true, "Third finger tap gesture confidence."},
        {405, "THIRDFINGERTAP_THICKNESS", PropertyReal, 7.0, 0.0, 64.0, false, "Third finger tap finger thickness."},
        {406, "THIRDFINGERTAP_TIME_BEFORE_REPORTING", PropertyInteger, 0, 0, 1000, false, "If not 0, time to wait with finger up before reporting a tap."},
        {407, "THIRDFINGERTAP_SWALLOW_TIME_BEFORE_LIFTOFF", PropertyInteger, 200, 0, 1000, false, "If not 0, time to wait before fingers should be lifted."},
        {408, "THIRDFINGERTAP_MIN_TRACKING_TIME", PropertyInteger, 200, 0, 1000, false, "Minimum duration of 2 fingers before tap, in milliseconds."},
    };

    explicit TwoFingerGestureThirdFingerTap(GestureEngineImpl* engine)
        : StandInRecognizer(engine, {"TwoFingerGestureThirdFingerTap", Gesture2Fingers3rdFingerTap, kProperties}, Gesture2Fingers3rdFingerTap) {}
};

} // namespace gesture
