#include "CrossPlatform/GestureLibrary/ThreeFingerDoubleTap.h"

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

ThreeFingerDoubleTap::ThreeFingerDoubleTap(GestureEngineImpl* engine)
    : NFingersDoubleTap(engine, 3,
                        {THREE_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_MIN_DURATION, THREE_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_DURATION,
                         THREE_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_MIN_DURATION, THREE_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_DURATION, THREE_FINGER_DOUBLETAP_GESTURE_ENABLE,
                         THREE_FINGER_DOUBLETAP_MAXIMUM_DISTANCE, THREE_FINGER_DOUBLETAP_MAXIMUM_SLOPE_DURATION, THREE_FINGER_DOUBLETAP_SWALLOW_TIME_BEFORE_LIFTOFF}) {
    CorvTrace2(3, "ThreeFingerDoubleTap::ThreeFingerDoubleTap()\n");
    RegisterProperties(engine, Gesture3FingerDoubleTap, kProperties);
}

} // namespace gesture
