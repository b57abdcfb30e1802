/*
 * Configures the general N-finger tap for three fingers and registers its limits with the engine.
 */
#include "CrossPlatform/GestureLibrary/ThreeFingerSingleTap.h"

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

// The property ids are matched by position, so their order must follow what NFingersSingleTap
// expects.
ThreeFingerSingleTap::ThreeFingerSingleTap(GestureEngineImpl* engine)
    : NFingersSingleTap(engine, 3,
                        {THREE_FINGER_SINGLETAP_MINIMUM_FINGER_DOWN_DURATION, THREE_FINGER_SINGLETAP_MAXIMUM_FINGER_DOWN_DURATION,
                         THREE_FINGER_SINGLETAP_MAXIMUM_FINGER_UP_DURATION, THREE_FINGER_SINGLETAP_GESTURE_ENABLE, THREE_FINGER_SINGLETAP_MAXIMUM_DISTANCE}) {
    CorvTrace2(3, "ThreeFingerSingleTap::ThreeFingerSingleTap()\n");
    RegisterProperties(engine, Gesture3FingerSingleTap, kProperties);
}

} // namespace gesture
