#pragma once
// The double tap made with 1 finger(s).

#include "CrossPlatform/GestureLibrary/NFingersDoubleTap.h"
#include "CrossPlatform/GestureLibrary/RecognizerProperties.h"

namespace gesture {

class OneFingerDoubleTap : public NFingersDoubleTap {
public:
    enum ePropertyId : uint32_t {
        ONE_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_MIN_DURATION = 3000,
        ONE_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_DURATION = 3001,
        ONE_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_MIN_DURATION = 3002,
        ONE_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_DURATION = 3003,
        ONE_FINGER_DOUBLETAP_GESTURE_ENABLE = 3004,
        ONE_FINGER_DOUBLETAP_MAXIMUM_DISTANCE = 3005,
        ONE_FINGER_DOUBLETAP_MAXIMUM_SLOPE_DURATION = 3006,
        ONE_FINGER_DOUBLETAP_SWALLOW_TIME_BEFORE_LIFTOFF = 3007,
    };
    static constexpr PropertySpec kProperties[] = {
        {ONE_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_MIN_DURATION, "ONE_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_MIN_DURATION", PropertyInteger, 32, 0, 1000,
         false, true, "Minimum time fingers can be down for a 1 finger double tap."},
        {ONE_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_MIN_DURATION, "ONE_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_MIN_DURATION", PropertyInteger, 32, 0, 1000, false,
         true, "Minimum time fingers can be up in the middle of a 1 finger double tap."},
        {ONE_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_DURATION, "ONE_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_DURATION", PropertyInteger, 200, 0, 1000, false,
         true, "Maximum time fingers can be down for a 1 finger double tap."},
        {ONE_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_DURATION, "ONE_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_DURATION", PropertyInteger, 200, 0, 1000, false, true,
         "Maximum time fingers can be up in the middle of a 1 finger double tap."},
        {ONE_FINGER_DOUBLETAP_GESTURE_ENABLE, "ONE_FINGER_DOUBLETAP_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, true, false, "Enables the 1 finger double tap gesture."},
        {ONE_FINGER_DOUBLETAP_MAXIMUM_DISTANCE, "ONE_FINGER_DOUBLETAP_MAXIMUM_DISTANCE", PropertyReal, 0.04, 0.0, 1.0, false, true,
         "Maximum distance that the fingers can travel during a 1 finger double tap (distance per tap)"},
        {ONE_FINGER_DOUBLETAP_MAXIMUM_SLOPE_DURATION, "ONE_FINGER_DOUBLETAP_MAXIMUM_SLOPE_DURATION", PropertyInteger, 40, 0, 1000, false, true,
         "Maximum slope duration for a double tap."},
        {ONE_FINGER_DOUBLETAP_SWALLOW_TIME_BEFORE_LIFTOFF, "ONE_FINGER_DOUBLETAP_SWALLOW_TIME_BEFORE_LIFTOFF", PropertyInteger, 320, 0, 1000, false, true,
         "Duration for which 1 finger double tap gesture should swallow touch points before all fingers should be "
         "lifted."},
    };

    explicit OneFingerDoubleTap(GestureEngineImpl* engine);

    eGestureId GestureId() const override { return Gesture1FingerDoubleTap; }
    const char* GetRecognizerClassName() const override { return "OneFingerDoubleTap"; }
};

} // namespace gesture
