/*
 * Sets up the last-finger tap for four fingers and lets a property switch it off frame by frame.
 */
#include "CrossPlatform/GestureLibrary/ThreeFingerGestureFourthFingerTap.h"

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

// The ids in braces are matched by position, not by number: the minimum tracking time, 708, comes
// first.
ThreeFingerGestureFourthFingerTap::ThreeFingerGestureFourthFingerTap(GestureEngineImpl* engine)
    : LastFingerTap(engine, 4,
                    {FOURTHFINGERTAP_MIN_TRACKING_TIME, FOURTHFINGERTAP_MINIMUM_TIME, FOURTHFINGERTAP_MAXIMUM_TIME, FOURTHFINGERTAP_MAXIMUM_DISTANCE, FOURTHFINGERTAP_THICKNESS,
                     FOURTHFINGERTAP_CONFIDENCE, FOURTHFINGERTAP_TIME_BEFORE_REPORTING, FOURTHFINGERTAP_SWALLOW_TIME_BEFORE_LIFTOFF},
                    false) {
    CorvTrace2(3, "ThreeFingerGestureFourthFingerTap::ThreeFingerGestureFourthFingerTap()\n");
    RegisterProperties(engine, Gesture3Fingers4thFingerTap, kProperties);
}

void ThreeFingerGestureFourthFingerTap::ProcessFrame(const TouchFramePtr& frame, GestureInfo& result) {
    if (!Engine()->GetProperty<bool>(FOURTHFINGERTAP_GESTURE_ENABLE)) {
        // Calls the root recognizer directly, skipping LastFingerTap, so the tap logic does not
        // see frames while the gesture is disabled.
        GestureRecognizer::ProcessFrame(frame, result);
        return;
    }
    LastFingerTap::ProcessFrame(frame, result);
}

} // namespace gesture
