/*
 * Sets up the shared N-finger double tap for two fingers by handing it this gesture's property ids
 * and registering the properties themselves.
 */
#include "CrossPlatform/GestureLibrary/TwoFingerDoubleTap.h"

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

// The ids are passed by position, each minimum before its maximum; the order differs from that of
// kProperties.
TwoFingerDoubleTap::TwoFingerDoubleTap(GestureEngineImpl* engine)
    : NFingersDoubleTap(engine, 2,
                        {TWO_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_MIN_DURATION, TWO_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_DURATION,
                         TWO_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_MIN_DURATION, TWO_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_DURATION, TWO_FINGER_DOUBLETAP_GESTURE_ENABLE,
                         TWO_FINGER_DOUBLETAP_MAXIMUM_DISTANCE, TWO_FINGER_DOUBLETAP_MAXIMUM_SLOPE_DURATION, TWO_FINGER_DOUBLETAP_SWALLOW_TIME_BEFORE_LIFTOFF}) {
    CorvTrace2(3, "TwoFingerDoubleTap::TwoFingerDoubleTap()\n");
    // Runs after the base constructor, which receives ids, not values.
    RegisterProperties(engine, Gesture2FingerDoubleTap, kProperties);
}

} // namespace gesture
