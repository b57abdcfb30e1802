/*
 * Sets up the two-finger tap by handing its finger count and property ids to the shared tap
 * recognizer.
 */
#include "CrossPlatform/GestureLibrary/TwoFingerSingleTap.h"

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

TwoFingerSingleTap::TwoFingerSingleTap(GestureEngineImpl* engine)
    : NFingersSingleTap(engine, 2,
                        {TWO_FINGER_SINGLETAP_MINIMUM_FINGER_DOWN_DURATION, TWO_FINGER_SINGLETAP_MAXIMUM_FINGER_DOWN_DURATION,
                         TWO_FINGER_SINGLETAP_MAXIMUM_FINGER_UP_DURATION, TWO_FINGER_SINGLETAP_GESTURE_ENABLE, TWO_FINGER_SINGLETAP_MAXIMUM_DISTANCE}) {
    CorvTrace2(3, "TwoFingerSingleTap::TwoFingerSingleTap()\n");
    RegisterProperties(engine, Gesture2FingerSingleTap, kProperties);
}

} // namespace gesture
