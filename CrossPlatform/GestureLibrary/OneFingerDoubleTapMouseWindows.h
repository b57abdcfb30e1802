#pragma once
// The one-finger double tap of the Kesho and Quibor touch mice: taps count
// only inside a tap area near one end of the surface, a double tap cannot
// start shortly after other touch activity, the end of a click and an outside
// request (the flick) abandon the sequence, and mouse motion is a bad
// condition.

#include "CrossPlatform/GestureLibrary/DoubleTapMouseWindows.h"
#include "CrossPlatform/GestureLibrary/OneFingerDoubleTapMouse.h"

namespace gesture {

class OneFingerDoubleTapMouseWindows : public DoubleTapMouseWindows<OneFingerDoubleTapMouseWindows, OneFingerDoubleTapMouse> {
public:
    enum eOwnPropertyId : uint32_t {
        ONE_FINGER_DOUBLETAP_AREA_HEIGHT_FROM_BOTTOM = 3030,
        ONE_FINGER_DOUBLETAP_MOUSE_FILTER = 3031,
        ONE_FINGER_DOUBLETAP_REQUIRES_LIFTOFF = 3032,
        ONE_FINGER_DOUBLETAP_MOTION_FILTER_AMOUNT = 3033,
        ONE_FINGER_DOUBLETAP_MOTION_FILTER_DURATION = 3034,
        ONE_FINGER_DOUBLETAP_NOACTIVITY_DURATION = 3035,
    };
    static constexpr PropertySpec kOwnProperties[] = {
        {ONE_FINGER_DOUBLETAP_AREA_HEIGHT_FROM_BOTTOM, "ONE_FINGER_DOUBLETAP_AREA_HEIGHT_FROM_BOTTOM", PropertyInteger,
         753, 0, 1353, true, false, "Height of tap area, in sensor units from the bottom."},
        {ONE_FINGER_DOUBLETAP_MOUSE_FILTER, "ONE_FINGER_DOUBLETAP_MOUSE_FILTER", PropertyBoolean, 0, 0, 1, true, true,
         "Filters out 1 F double taps (mouse motion)."},
        {ONE_FINGER_DOUBLETAP_REQUIRES_LIFTOFF, "ONE_FINGER_DOUBLETAP_REQUIRES_LIFTOFF", PropertyBoolean, 0, 0, 1, false,
         true,
         "When set to true, forces the one finger double tap gesture to exit current sequence and wait for a while."},
        {ONE_FINGER_DOUBLETAP_MOTION_FILTER_AMOUNT, "ONE_FINGER_DOUBLETAP_MOTION_FILTER_AMOUNT", PropertyReal, 4.0, 1.0,
         100.0, false, true, "Maximum length of mouse motion vector that is not considered movement."},
        {ONE_FINGER_DOUBLETAP_MOTION_FILTER_DURATION, "ONE_FINGER_DOUBLETAP_MOTION_FILTER_DURATION", PropertyInteger, 100,
         0, 10000, false, true,
         "If there is mouse movement during the duration specified by this property, activates the motion filter."},
        {ONE_FINGER_DOUBLETAP_NOACTIVITY_DURATION, "ONE_FINGER_DOUBLETAP_NOACTIVITY_DURATION", PropertyInteger, 50, 0,
         10000, false, true, "Ensures there a pause of at least this time in ms before starting a double tap."},
    };

    explicit OneFingerDoubleTapMouseWindows(GestureEngineImpl* engine);

    // What the steps around the double-tap machine read.
    static constexpr uint32_t kRequiresLiftOff = ONE_FINGER_DOUBLETAP_REQUIRES_LIFTOFF;
    static constexpr uint32_t kNoActivityDuration = ONE_FINGER_DOUBLETAP_NOACTIVITY_DURATION;
    static constexpr uint32_t kMouseFilter = ONE_FINGER_DOUBLETAP_MOUSE_FILTER;
    static constexpr bool kActivityOnlyAfterEmptyFrame = false;
    static bool ClickEndAbandons(eRecognizerState state) {
        return state == AllFingersDownFirstTap || state == AllFingersUp;
    }

    void EnableLogging(bool enable) override;
    const char* GetRecognizerClassName() const override { return "OneFingerDoubleTapMouseWindows"; }

protected:
    bool AreRejectedFingersInTapZone(const FrameArgs& args) override;
    TouchFramePtr RejectFingers(const TouchFramePtr& frame) override;
    int AcceptedFingerCount(const TouchFramePtr& frame) override;
};

} // namespace gesture
