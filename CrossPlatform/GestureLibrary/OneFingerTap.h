#pragma once
// Tap to click: one finger down briefly and lifted, with nothing else down.

#include "CrossPlatform/GestureLibrary/LastFingerTap.h"
#include "CrossPlatform/GestureLibrary/RecognizerProperties.h"

namespace gesture {

class OneFingerTap : public LastFingerTap {
public:
    enum ePropertyId : uint32_t {
        ONEFINGERTAP_MINIMUM_TIME = 900,
        ONEFINGERTAP_MAXIMUM_TIME = 901,
        ONEFINGERTAP_MAXIMUM_DISTANCE = 902,
        ONEFINGERTAP_GESTURE_ENABLE = 903,
        ONEFINGERTAP_CONFIDENCE = 904,
        ONEFINGERTAP_THICKNESS = 905,
        ONEFINGERTAP_TIME_BEFORE_REPORTING = 906,
        ONEFINGERTAP_SWALLOW_TIME_BEFORE_LIFTOFF = 907,
        ONEFINGERTAP_MIN_TRACKING_TIME = 908,
    };
    static constexpr PropertySpec kProperties[] = {
        {ONEFINGERTAP_MIN_TRACKING_TIME, "ONEFINGERTAP_MIN_TRACKING_TIME", PropertyInteger, 0, 0, 1000, false, true,
         "Minimum time with 0 fingers before tap, in milliseconds."},
        {ONEFINGERTAP_MINIMUM_TIME, "ONEFINGERTAP_MINIMUM_TIME", PropertyInteger, 22, 0, 1000, false, true,
         "Minimum duration of a one finger tap, in milliseconds."},
        {ONEFINGERTAP_MAXIMUM_TIME, "ONEFINGERTAP_MAXIMUM_TIME", PropertyInteger, 250, 0, 1000, false, true,
         "Maximum duration of a one finger tap, in milliseconds."},
        {ONEFINGERTAP_MAXIMUM_DISTANCE, "ONEFINGERTAP_MAXIMUM_DISTANCE", PropertyReal, 0.05, 0.0, 1.0, false, true,
         "Maximum distance above which we will discard a tap."},
        {ONEFINGERTAP_GESTURE_ENABLE, "ONEFINGERTAP_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, true, false,
         "Enables the one finger tap gesture."},
        {ONEFINGERTAP_CONFIDENCE, "ONEFINGERTAP_CONFIDENCE", PropertyReal, 0.0, 0.0, 0.2, true, true,
         "Tap gesture confidence value."},
        {ONEFINGERTAP_THICKNESS, "ONEFINGERTAP_THICKNESS", PropertyReal, 7.0, 0.0, 64.0, false, true,
         "One finger tap finger thickness."},
        {ONEFINGERTAP_TIME_BEFORE_REPORTING, "ONEFINGERTAP_TIME_BEFORE_REPORTING", PropertyInteger, 0, 0, 1000, false,
         true, "If not 0, time to wait with finger up before reporting a tap."},
        {ONEFINGERTAP_SWALLOW_TIME_BEFORE_LIFTOFF, "ONEFINGERTAP_SWALLOW_TIME_BEFORE_LIFTOFF", PropertyInteger, 200, 0,
         1000, false, true, "If not 0, time to wait before fingers should be lifted."},
    };

    explicit OneFingerTap(GestureEngineImpl* engine);

    void ProcessFrame(const TouchFramePtr& frame, GestureInfo& result) override;
    eGestureId GestureId() const override { return GestureTapClick; }
    const char* GetRecognizerClassName() const override { return "OneFingerTap"; }
};

} // namespace gesture
