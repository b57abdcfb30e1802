/*
 * Adapts the N-finger horizontal swipe to two fingers by overriding hooks of the base class. The
 * base receives the finger count, gesture id and property base, while this class adds three
 * properties and a click hold that lives as long as the recognizer.
 */
#pragma once
// The two-finger horizontal swipe of the touch mice: no tracking while the
// mouse clicks or is lifted, fingers that are not part of the swipe rejected,
// no angle factor.

#include "CrossPlatform/GestureLibrary/NFingerSwipeRecognizer.h"
#include "CrossPlatform/GestureLibrary/TimedBool.h"

namespace gesture {

class TwoFingerHorzSwipeRecognizer : public NFingerHorzSwipeRecognizer {
public:
    // These ids start 30 above kPropertyIdBase, which is handed to the base class for its own
    // properties; the two ranges must not overlap.
    enum eOwnPropertyId : uint32_t {
        TWO_FINGER_HORZ_SWIPE_MAXIMUM_DISTANCE_BETWEEN_FINGERS = 3230,
        TWO_FINGER_HORZ_SWIPE_DISTANCE_BETWEEN_REJECTED_AND_NONREJECTED = 3231,
        TWO_FINGER_HORZ_SWIPE_NOTRACKING_BADCONDITIONS = 3232,
    };
    static constexpr int kPropertyIdBase = 3200;
    static constexpr PropertySpec kOwnProperties[] = {
        {TWO_FINGER_HORZ_SWIPE_MAXIMUM_DISTANCE_BETWEEN_FINGERS,
         "TWO_FINGER_HORZ_SWIPE_MAXIMUM_DISTANCE_BETWEEN_FINGERS", PropertyReal, 0.5, 0.0, 1.0, false, true,
         "Maximum distance between fingers for 2 fingers horizontal swipe."},
        {TWO_FINGER_HORZ_SWIPE_DISTANCE_BETWEEN_REJECTED_AND_NONREJECTED,
         "TWO_FINGER_HORZ_SWIPE_DISTANCE_BETWEEN_REJECTED_AND_NONREJECTED", PropertyReal, 0.25, 0.0, 1.0, false, true,
         "Vertical distance to distinguish rejected / non rejected fingers"},
        {TWO_FINGER_HORZ_SWIPE_NOTRACKING_BADCONDITIONS, "TWO_FINGER_HORZ_SWIPE_NOTRACKING_BADCONDITIONS",
         PropertyBoolean, 1, 0, 1, false, true,
         "Do not allow 2 finger horizontal swipe to start tracking when bad conditions (move, click, lift) occur."},
    };

    explicit TwoFingerHorzSwipeRecognizer(GestureEngineImpl* engine);

    const char* GetClassName() const override { return "TwoFingerHorzSwipeRecognizer"; }
    eGestureId GestureId() const override { return Gesture2FingerHorizontalSwipe; }
    // Always on: no property is consulted here.
    bool IsGestureEnabled() const override { return true; }
    void HandleGestureStateTracking(const TouchFramePtr& current, const TouchFramePtr& previous,
                                    GestureInfo& info) override;
    // A factor of 1.0 leaves a product unchanged, so direction does not weaken the swipe. The
    // output angle is still written, so the caller never reads an unset value.
    double CalculateAngleFactor(const TouchFramePtr&, double, double& biggestAngle) override {
        biggestAngle = 0.0;
        return 1.0;
    }
    TouchFramePtr RejectFingers(const TouchFramePtr& frame) override;

private:
    // Carries the click state across frames; HandleGestureStateTracking feeds it with frame time
    // stamps.
    TimedBool m_clickHold;
};

} // namespace gesture
