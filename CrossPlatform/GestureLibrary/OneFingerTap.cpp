#include "CrossPlatform/GestureLibrary/OneFingerTap.h"

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

OneFingerTap::OneFingerTap(GestureEngineImpl* engine)
    : LastFingerTap(engine, 1,
                    {ONEFINGERTAP_MIN_TRACKING_TIME, ONEFINGERTAP_MINIMUM_TIME, ONEFINGERTAP_MAXIMUM_TIME,
                     ONEFINGERTAP_MAXIMUM_DISTANCE, ONEFINGERTAP_THICKNESS, ONEFINGERTAP_CONFIDENCE,
                     ONEFINGERTAP_TIME_BEFORE_REPORTING, ONEFINGERTAP_SWALLOW_TIME_BEFORE_LIFTOFF},
                    true) {
    CorvTrace2(3, "OneFingerTap::OneFingerTap() new state = TrackingLastFingerTap\n");
    BeginTracking();
    RegisterProperties(engine, GestureTapClick, kProperties);
}

void OneFingerTap::ProcessFrame(const TouchFramePtr& frame, GestureInfo& result) {
    if (!Engine()->GetProperty<bool>(ONEFINGERTAP_GESTURE_ENABLE)) {
        GestureRecognizer::ProcessFrame(frame, result);
        return;
    }
    LastFingerTap::ProcessFrame(frame, result);
}

} // namespace gesture
