/*
 * Specializes the shared N-finger tap by supplying its property ids, defaults and identity, while
 * the tap detection itself stays in NFingersSingleTap.
 */
#pragma once
// The single tap made with 2 fingers.

#include "CrossPlatform/GestureLibrary/NFingersSingleTap.h"
#include "CrossPlatform/GestureLibrary/RecognizerProperties.h"

namespace gesture {

class TwoFingerSingleTap : public NFingersSingleTap {
public:
    // The constructor passes these ids to the base, which reads its limits through them, so every
    // tap variant can have limits of its own.
    enum ePropertyId : uint32_t {
        TWO_FINGER_SINGLETAP_MINIMUM_FINGER_DOWN_DURATION = 1900,
        TWO_FINGER_SINGLETAP_MAXIMUM_FINGER_DOWN_DURATION = 1901,
        TWO_FINGER_SINGLETAP_MAXIMUM_FINGER_UP_DURATION = 1902,
        TWO_FINGER_SINGLETAP_GESTURE_ENABLE = 1903,
        TWO_FINGER_SINGLETAP_MAXIMUM_DISTANCE = 1904,
    };
    // Durations are in milliseconds. With the defaults, fingers held for 120 ms fall inside the 30
    // to 200 ms window, while 20 ms is too short and 250 ms too long.
    static constexpr PropertySpec kProperties[] = {
        {TWO_FINGER_SINGLETAP_MINIMUM_FINGER_DOWN_DURATION, "TWO_FINGER_SINGLETAP_MINIMUM_FINGER_DOWN_DURATION", PropertyInteger, 30, 0, 1000, false,
         true, "Minimum time fingers can be down for a 2 finger Single tap."},
        {TWO_FINGER_SINGLETAP_MAXIMUM_FINGER_DOWN_DURATION, "TWO_FINGER_SINGLETAP_MAXIMUM_FINGER_DOWN_DURATION", PropertyInteger, 200, 0, 1000, false,
         true, "Maximum time fingers can be down for a 2 finger Single tap."},
        {TWO_FINGER_SINGLETAP_MAXIMUM_FINGER_UP_DURATION, "TWO_FINGER_SINGLETAP_MAXIMUM_FINGER_UP_DURATION", PropertyInteger, 300, 0, 1000, false, true,
         "Maximum time fingers can be up in the middle of a 2 finger Single tap."},
        {TWO_FINGER_SINGLETAP_GESTURE_ENABLE, "TWO_FINGER_SINGLETAP_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, true, false, "Enables the two finger Single tap gesture."},
        {TWO_FINGER_SINGLETAP_MAXIMUM_DISTANCE, "TWO_FINGER_SINGLETAP_MAXIMUM_DISTANCE", PropertyReal, 0.04, 0.0, 1.0, false, true,
         "Maximum finger travel for a 2 finger single tap gesture"},
    };

    explicit TwoFingerSingleTap(GestureEngineImpl* engine);

    eGestureId GestureId() const override { return Gesture2FingerSingleTap; }
    // Gives the shared base code a name for this variant, since the base class alone can't tell
    // which finger count it runs for.
    const char* GetRecognizerClassName() const override { return "TwoFingerSingleTap"; }
};

} // namespace gesture
