/*
 * Describes the three-finger single tap to the general N-finger tap: which property ids it uses,
 * their starting values and bounds, and the gesture id it reports. The class adds no tap logic of
 * its own.
 */
#pragma once
// The single tap made with 3 fingers.

#include "CrossPlatform/GestureLibrary/NFingersSingleTap.h"
#include "CrossPlatform/GestureLibrary/RecognizerProperties.h"

namespace gesture {

class ThreeFingerSingleTap : public NFingersSingleTap {
public:
    enum ePropertyId : uint32_t {
        // Shortest contact that counts. With the defaults, fingers down for 100 ms fit the window
        // of 30 to 200 ms, and a contact of 250 ms is too long.
        THREE_FINGER_SINGLETAP_MINIMUM_FINGER_DOWN_DURATION = 1400,
        THREE_FINGER_SINGLETAP_MAXIMUM_FINGER_DOWN_DURATION = 1401,
        // Measures the time with fingers up, so it is separate from the two contact limits above.
        THREE_FINGER_SINGLETAP_MAXIMUM_FINGER_UP_DURATION = 1402,
        THREE_FINGER_SINGLETAP_GESTURE_ENABLE = 1403,
        // Travel allowed to a finger during the tap, 0.04 by default on a scale of 0 to 1.
        THREE_FINGER_SINGLETAP_MAXIMUM_DISTANCE = 1404,
    };
    // The ids here are the ones the constructor passes to the base, so a row removed here would
    // leave the base asking for an unregistered property.
    static constexpr PropertySpec kProperties[] = {
        {THREE_FINGER_SINGLETAP_MINIMUM_FINGER_DOWN_DURATION, "THREE_FINGER_SINGLETAP_MINIMUM_FINGER_DOWN_DURATION", PropertyInteger, 30, 0, 1000, false,
         true, "Minimum time fingers can be down for a 3 finger Single tap."},
        {THREE_FINGER_SINGLETAP_MAXIMUM_FINGER_DOWN_DURATION, "THREE_FINGER_SINGLETAP_MAXIMUM_FINGER_DOWN_DURATION", PropertyInteger, 200, 0, 1000, false,
         true, "Maximum time fingers can be down for a 3 finger Single tap."},
        {THREE_FINGER_SINGLETAP_MAXIMUM_FINGER_UP_DURATION, "THREE_FINGER_SINGLETAP_MAXIMUM_FINGER_UP_DURATION", PropertyInteger, 300, 0, 1000, false, true,
         "Maximum time fingers can be up in the middle of a 3 finger Single tap."},
        {THREE_FINGER_SINGLETAP_GESTURE_ENABLE, "THREE_FINGER_SINGLETAP_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, false, true, "Enables the three finger single tap gesture."},
        {THREE_FINGER_SINGLETAP_MAXIMUM_DISTANCE, "THREE_FINGER_SINGLETAP_MAXIMUM_DISTANCE", PropertyReal, 0.04, 0.0, 1.0, false, true,
         "Maximum finger travel for a 3 finger single tap gesture"},
    };

    explicit ThreeFingerSingleTap(GestureEngineImpl* engine);

    eGestureId GestureId() const override { return Gesture3FingerSingleTap; }
    const char* GetRecognizerClassName() const override { return "ThreeFingerSingleTap"; }
};

} // namespace gesture
