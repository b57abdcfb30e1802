/*
 * Gives the general last-finger tap its ids, limits and names for the case of a fourth finger. The
 * timing and distance rules are plain data in kProperties, while the constructor tells the base
 * which id plays which part. ProcessFrame is overridden so that the enable property can bypass the
 * tap logic.
 */
#pragma once
// A tap of the fourth finger while 3 fingers stay down.

#include "CrossPlatform/GestureLibrary/LastFingerTap.h"
#include "CrossPlatform/GestureLibrary/RecognizerProperties.h"

namespace gesture {

class ThreeFingerGestureFourthFingerTap : public LastFingerTap {
public:
    enum ePropertyId : uint32_t {
        // With the defaults a tap of 100 ms lies inside the 22 to 250 ms window, while one of 10
        // ms is too short and one of 300 ms too long.
        FOURTHFINGERTAP_MINIMUM_TIME = 700,
        FOURTHFINGERTAP_MAXIMUM_TIME = 701,
        FOURTHFINGERTAP_MAXIMUM_DISTANCE = 702,
        FOURTHFINGERTAP_GESTURE_ENABLE = 703,
        FOURTHFINGERTAP_CONFIDENCE = 704,
        FOURTHFINGERTAP_THICKNESS = 705,
        // Starts at 0, which means no waiting with the finger up before the report.
        FOURTHFINGERTAP_TIME_BEFORE_REPORTING = 706,
        // Here too 0 turns the wait off, but the default is 200 ms.
        FOURTHFINGERTAP_SWALLOW_TIME_BEFORE_LIFTOFF = 707,
        // Concerns the three resting fingers, not the tapping one: they must have been down this
        // long first, 200 ms by default.
        FOURTHFINGERTAP_MIN_TRACKING_TIME = 708,
    };
    // The bounds follow the starting value in each row. Times are whole milliseconds, distance and
    // thickness are real numbers.
    static constexpr PropertySpec kProperties[] = {
        {FOURTHFINGERTAP_MIN_TRACKING_TIME, "FOURTHFINGERTAP_MIN_TRACKING_TIME", PropertyInteger, 200, 0, 1000, false, true,
         "Minimum duration of 3 fingers before tap, in milliseconds."},
        {FOURTHFINGERTAP_MINIMUM_TIME, "FOURTHFINGERTAP_MINIMUM_TIME", PropertyInteger, 22, 0, 1000, false, true, "Minimum duration of a fourth finger tap in milliseconds."},
        {FOURTHFINGERTAP_MAXIMUM_TIME, "FOURTHFINGERTAP_MAXIMUM_TIME", PropertyInteger, 250, 0, 1000, false, true, "Maximum duration of a fourth finger tap in milliseconds."},
        {FOURTHFINGERTAP_MAXIMUM_DISTANCE, "FOURTHFINGERTAP_MAXIMUM_DISTANCE", PropertyReal, 0.05, 0.0, 1.0, false, true, "Maximum traveled distance for a 4th finger tap. If distance is too high, tap will be discarded."},
        {FOURTHFINGERTAP_GESTURE_ENABLE, "FOURTHFINGERTAP_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, false, true, "Enables the fourth finger tap gesture."},
        {FOURTHFINGERTAP_CONFIDENCE, "FOURTHFINGERTAP_CONFIDENCE", PropertyReal, 0.0, 0.0, 0.2, true, true, "Fourth finger tap gesture confidence."},
        {FOURTHFINGERTAP_THICKNESS, "FOURTHFINGERTAP_THICKNESS", PropertyReal, 7.0, 0.0, 64.0, false, true, "Fourth finger tap finger thickness."},
        {FOURTHFINGERTAP_TIME_BEFORE_REPORTING, "FOURTHFINGERTAP_TIME_BEFORE_REPORTING", PropertyInteger, 0, 0, 1000, false, true,
         "If not 0, time to wait with finger up before reporting a tap."},
        {FOURTHFINGERTAP_SWALLOW_TIME_BEFORE_LIFTOFF, "FOURTHFINGERTAP_SWALLOW_TIME_BEFORE_LIFTOFF", PropertyInteger, 200, 0, 1000, false,
         true, "If not 0, time to wait before fingers should be lifted."},
    };

    explicit ThreeFingerGestureFourthFingerTap(GestureEngineImpl* engine);

    void ProcessFrame(const TouchFramePtr& frame, GestureInfo& result) override;
    eGestureId GestureId() const override { return Gesture3Fingers4thFingerTap; }
    const char* GetRecognizerClassName() const override { return "ThreeFingerGestureFourthFingerTap"; }
};

} // namespace gesture
