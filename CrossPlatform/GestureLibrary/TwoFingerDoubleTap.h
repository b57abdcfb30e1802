/*
 * Declares the two-finger form of the double tap: the property ids, their table of settings and
 * the gesture's identity. The tap logic itself is inherited from NFingersDoubleTap, which learns
 * through the ids given to its constructor which settings belong to this gesture. The mouse
 * recognizers derive from this class and so share its settings.
 */
#pragma once
// The double tap made with 2 finger(s).

#include "CrossPlatform/GestureLibrary/NFingersDoubleTap.h"
#include "CrossPlatform/GestureLibrary/RecognizerProperties.h"

namespace gesture {

class TwoFingerDoubleTap : public NFingersDoubleTap {
public:
    // The numbers identify the properties in the engine, so they must stay distinct from those of
    // other recognizers, such as 1230 to 1236 of the Windows mouse form.
    enum ePropertyId : uint32_t {
        TWO_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_MIN_DURATION = 1200,
        TWO_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_DURATION = 1201,
        TWO_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_MIN_DURATION = 1202,
        TWO_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_DURATION = 1203,
        TWO_FINGER_DOUBLETAP_GESTURE_ENABLE = 1204,
        TWO_FINGER_DOUBLETAP_MAXIMUM_DISTANCE = 1205,
        TWO_FINGER_DOUBLETAP_MAXIMUM_SLOPE_DURATION = 1206,
        TWO_FINGER_DOUBLETAP_SWALLOW_TIME_BEFORE_LIFTOFF = 1207,
    };
    // Each row carries its own id, so the rows needn't follow the enum's order. With the defaults,
    // a down or up phase of 100 lies within its limits of 32 and 200, while one of 20 or 250 falls
    // outside. The distance limit of 0.04 applies to each tap, not to the pair together.
    static constexpr PropertySpec kProperties[] = {
        {TWO_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_MIN_DURATION, "TWO_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_MIN_DURATION", PropertyInteger, 32, 0, 1000,
         false, true, "Minimum time fingers can be down for a 2 finger double tap."},
        {TWO_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_MIN_DURATION, "TWO_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_MIN_DURATION", PropertyInteger, 32, 0, 1000, false,
         true, "Minimum time fingers can be up in the middle of a 2 finger double tap."},
        {TWO_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_DURATION, "TWO_FINGER_DOUBLETAP_MAXIMUM_FINGER_DOWN_DURATION", PropertyInteger, 200, 0, 1000, false,
         true, "Maximum time fingers can be down for a 2 finger double tap."},
        {TWO_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_DURATION, "TWO_FINGER_DOUBLETAP_MAXIMUM_FINGER_UP_DURATION", PropertyInteger, 200, 0, 1000, false, true,
         "Maximum time fingers can be up in the middle of a 2 finger double tap."},
        {TWO_FINGER_DOUBLETAP_GESTURE_ENABLE, "TWO_FINGER_DOUBLETAP_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, true, false, "Enables the two finger double tap gesture."},
        {TWO_FINGER_DOUBLETAP_MAXIMUM_DISTANCE, "TWO_FINGER_DOUBLETAP_MAXIMUM_DISTANCE", PropertyReal, 0.04, 0.0, 1.0, false, true,
         "Maximum distance that the fingers can travel during a 2 finger double tap (distance per tap)"},
        {TWO_FINGER_DOUBLETAP_MAXIMUM_SLOPE_DURATION, "TWO_FINGER_DOUBLETAP_MAXIMUM_SLOPE_DURATION", PropertyInteger, 80, 0, 1000, false, true,
         "Maximum slope duration for a 2 finger double tap (time it took for fingers to be put down or lifted)."},
        {TWO_FINGER_DOUBLETAP_SWALLOW_TIME_BEFORE_LIFTOFF, "TWO_FINGER_DOUBLETAP_SWALLOW_TIME_BEFORE_LIFTOFF", PropertyInteger, 320, 0, 1000, false, true,
         "Duration for which 2 finger double tap gesture should swallow touch points before all fingers should be "
         "lifted."},
    };

    explicit TwoFingerDoubleTap(GestureEngineImpl* engine);

    // TwoFingerDoubleTapMouse keeps this id and changes only the class name, so its results belong
    // to the same gesture.
    eGestureId GestureId() const override { return Gesture2FingerDoubleTap; }
    const char* GetRecognizerClassName() const override { return "TwoFingerDoubleTap"; }
};

} // namespace gesture
