/*
 * Declares the tap of a third finger beside two resting ones, as a configuration of LastFingerTap.
 * The constructor passes on the ids of the timing, distance, thickness and confidence settings,
 * and the inherited code does the tracking. ProcessFrame() is overridden only to add the enable
 * switch.
 */
#pragma once
// A tap of the third finger while 2 fingers stay down.

#include "CrossPlatform/GestureLibrary/LastFingerTap.h"
#include "CrossPlatform/GestureLibrary/RecognizerProperties.h"

namespace gesture {

class TwoFingerGestureThirdFingerTap : public LastFingerTap {
public:
    // The tracking time has the last number, 408, though it comes first both in the table and in
    // the constructor's list; go by the names, not by the position.
    enum ePropertyId : uint32_t {
        THIRDFINGERTAP_MINIMUM_TIME = 400,
        THIRDFINGERTAP_MAXIMUM_TIME = 401,
        THIRDFINGERTAP_MAXIMUM_DISTANCE = 402,
        THIRDFINGERTAP_GESTURE_ENABLE = 403,
        THIRDFINGERTAP_CONFIDENCE = 404,
        THIRDFINGERTAP_THICKNESS = 405,
        THIRDFINGERTAP_TIME_BEFORE_REPORTING = 406,
        THIRDFINGERTAP_SWALLOW_TIME_BEFORE_LIFTOFF = 407,
        THIRDFINGERTAP_MIN_TRACKING_TIME = 408,
    };
    // With the defaults, two fingers must have been down for 200 ms before the tap. A third finger
    // down for 100 ms then lies within the limits of 22 and 250 ms, while 300 ms is too long. The
    // reporting delay of 0 means a tap isn't held back after the finger lifts.
    static constexpr PropertySpec kProperties[] = {
        {THIRDFINGERTAP_MIN_TRACKING_TIME, "THIRDFINGERTAP_MIN_TRACKING_TIME", PropertyInteger, 200, 0, 1000, false, true,
         "Minimum duration of 2 fingers before tap, in milliseconds."},
        {THIRDFINGERTAP_MINIMUM_TIME, "THIRDFINGERTAP_MINIMUM_TIME", PropertyInteger, 22, 0, 1000, false, true, "Minimum duration of tap, in milliseconds."},
        {THIRDFINGERTAP_MAXIMUM_TIME, "THIRDFINGERTAP_MAXIMUM_TIME", PropertyInteger, 250, 0, 1000, false, true, "Maximum duration of tap, in milliseconds."},
        {THIRDFINGERTAP_MAXIMUM_DISTANCE, "THIRDFINGERTAP_MAXIMUM_DISTANCE", PropertyReal, 0.05, 0.0, 1.0, false, true, "Maximum traveled distance for a 3rd finger tap. If distance is too high, tap will be discarded."},
        {THIRDFINGERTAP_GESTURE_ENABLE, "THIRDFINGERTAP_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, false, true, "Enables the third finger tap gesture."},
        {THIRDFINGERTAP_CONFIDENCE, "THIRDFINGERTAP_CONFIDENCE", PropertyReal, 0.0, 0.0, 0.2, true, true, "Third finger tap gesture confidence."},
        {THIRDFINGERTAP_THICKNESS, "THIRDFINGERTAP_THICKNESS", PropertyReal, 7.0, 0.0, 64.0, false, true, "Third finger tap finger thickness."},
        {THIRDFINGERTAP_TIME_BEFORE_REPORTING, "THIRDFINGERTAP_TIME_BEFORE_REPORTING", PropertyInteger, 0, 0, 1000, false, true,
         "If not 0, time to wait with finger up before reporting a tap."},
        {THIRDFINGERTAP_SWALLOW_TIME_BEFORE_LIFTOFF, "THIRDFINGERTAP_SWALLOW_TIME_BEFORE_LIFTOFF", PropertyInteger, 200, 0, 1000, false,
         true, "If not 0, time to wait before fingers should be lifted."},
    };

    explicit TwoFingerGestureThirdFingerTap(GestureEngineImpl* engine);

    // The enable test sits here because LastFingerTap isn't given that id, unlike
    // NFingersDoubleTap, which gets its enable id through the constructor.
    void ProcessFrame(const TouchFramePtr& frame, GestureInfo& result) override;
    eGestureId GestureId() const override { return Gesture2Fingers3rdFingerTap; }
    const char* GetRecognizerClassName() const override { return "TwoFingerGestureThirdFingerTap"; }
};

} // namespace gesture
