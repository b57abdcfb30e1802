#include "CrossPlatform/GestureLibrary/OneFingerDoubleTap.h"

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

OneFingerDoubleTap::OneFingerDoubleTap(GestureEngineImpl* engine)
    : NFingersDoubleTap(engine, 1,
                        {ONE_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_MIN_DURATION, ONE_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_DURATION,
                         ONE_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_MIN_DURATION, ONE_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_DURATION, ONE_FINGER_DOUBLETAP_GESTURE_ENABLE,
                         ONE_FINGER_DOUBLETAP_MAXIMUM_DISTANCE, ONE_FINGER_DOUBLETAP_MAXIMUM_SLOPE_DURATION, ONE_FINGER_DOUBLETAP_SWALLOW_TIME_BEFORE_LIFTOFF}) {
    CorvTrace2(3, "OneFingerDoubleTap::OneFingerDoubleTap()\n");
    RegisterProperties(engine, Gesture1FingerDoubleTap, kProperties);
}

} // namespace gesture
