/*
 * Sets up the last-finger tap for a third finger and puts an enable switch in front of it.
 */
#include "CrossPlatform/GestureLibrary/TwoFingerGestureThirdFingerTap.h"

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

// The ids go to LastFingerTap by position, in an order unlike that of the enum. The enable id
// isn't among them.
TwoFingerGestureThirdFingerTap::TwoFingerGestureThirdFingerTap(GestureEngineImpl* engine)
    : LastFingerTap(engine, 3,
                    {THIRDFINGERTAP_MIN_TRACKING_TIME, THIRDFINGERTAP_MINIMUM_TIME, THIRDFINGERTAP_MAXIMUM_TIME, THIRDFINGERTAP_MAXIMUM_DISTANCE, THIRDFINGERTAP_THICKNESS,
                     THIRDFINGERTAP_CONFIDENCE, THIRDFINGERTAP_TIME_BEFORE_REPORTING, THIRDFINGERTAP_SWALLOW_TIME_BEFORE_LIFTOFF},
                    false) {
    CorvTrace2(3, "TwoFingerGestureThirdFingerTap::TwoFingerGestureThirdFingerTap()\n");
    RegisterProperties(engine, Gesture2Fingers3rdFingerTap, kProperties);
}

void TwoFingerGestureThirdFingerTap::ProcessFrame(const TouchFramePtr& frame, GestureInfo& result) {
    // Read for each frame. While disabled, the frame still reaches the common GestureRecognizer
    // step, but LastFingerTap doesn't see it.
    if (!Engine()->GetProperty<bool>(THIRDFINGERTAP_GESTURE_ENABLE)) {
        GestureRecognizer::ProcessFrame(frame, result);
        return;
    }
    LastFingerTap::ProcessFrame(frame, result);
}

} // namespace gesture
