#pragma once
// The double tap made with 3 finger(s).

#include "CrossPlatform/GestureLibrary/NFingersDoubleTap.h"
#include "CrossPlatform/GestureLibrary/RecognizerProperties.h"

namespace gesture {

class ThreeFingerDoubleTap : public NFingersDoubleTap {
public:
    enum ePropertyId : uint32_t {
        THREE_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_MIN_DURATION = 800,
        THREE_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_DURATION = 801,
        THREE_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_MIN_DURATION = 802,
        THREE_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_DURATION = 803,
        THREE_FINGER_DOUBLETAP_GESTURE_ENABLE = 804,
        THREE_FINGER_DOUBLETAP_MAXIMUM_DISTANCE = 805,
        THREE_FINGER_DOUBLETAP_MAXIMUM_SLOPE_DURATION = 806,
        THREE_FINGER_DOUBLETAP_SWALLOW_TIME_BEFORE_LIFTOFF = 807,
    };
    static constexpr PropertySpec kProperties[] = {
        {THREE_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_MIN_DURATION, "THREE_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_MIN_DURATION", PropertyInteger, 32, 0, 1000,
         false, true, "Minimum time fingers can be down for a 3 finger double tap."},
        {THREE_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_MIN_DURATION, "THREE_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_MIN_DURATION", PropertyInteger, 32, 0, 1000, false,
         true, "Minimum time fingers can be up in the middle of a 3 finger double tap."},
        {THREE_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_DURATION, "THREE_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_DURATION", PropertyInteger, 200, 0, 1000, false,
         true, "Maximum time fingers can be down for a 3 finger double tap."},
        {THREE_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_DURATION, "THREE_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_DURATION", PropertyInteger, 200, 0, 1000, false, true,
         "Maximum time fingers can be up in the middle of a 3 finger double tap."},
        {THREE_FINGER_DOUBLETAP_GESTURE_ENABLE, "THREE_FINGER_DOUBLETAP_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, false, true, "Enables the three finger double tap gesture."},
        {THREE_FINGER_DOUBLETAP_MAXIMUM_DISTANCE, "THREE_FINGER_DOUBLETAP_MAXIMUM_DISTANCE", PropertyReal, 0.04, 0.0, 1.0, false, true,
         "Maximum distance that the fingers can travel during a 3 finger double tap (distance per tap)"},
        {THREE_FINGER_DOUBLETAP_MAXIMUM_SLOPE_DURATION, "THREE_FINGER_DOUBLETAP_MAXIMUM_SLOPE_DURATION", PropertyInteger, 40, 0, 1000, false, true,
         "Maximum slope duration for a 3 finger double tap (time it took for fingers to be put down or lifted)."},
        {THREE_FINGER_DOUBLETAP_SWALLOW_TIME_BEFORE_LIFTOFF, "THREE_FINGER_DOUBLETAP_SWALLOW_TIME_BEFORE_LIFTOFF", PropertyInteger, 320, 0, 1000, false, true,
         "Duration for which 3 finger double tap gesture should swallow touch points before all fingers should be "
         "lifted."},
    };

    explicit ThreeFingerDoubleTap(GestureEngineImpl* engine);

    eGestureId GestureId() const override { return Gesture3FingerDoubleTap; }
    const char* GetRecognizerClassName() const override { return "ThreeFingerDoubleTap"; }
};

} // namespace gesture
