#pragma once
// The two-finger vertical swipe of the touch mice: no tracking while the mouse
// moves, clicks or is lifted, rejected fingers left out, no angle factor, a
// filter that zeroes the velocity of runs of small displacements, and a stop
// when a flick starts.

#include "CrossPlatform/GestureLibrary/GestureEventSink.h"
#include "CrossPlatform/GestureLibrary/NFingerSwipeRecognizer.h"
#include "CrossPlatform/GestureLibrary/PropertyChangeSink.h"
#include "CrossPlatform/GestureLibrary/TimedBool.h"

namespace gesture {

class TwoFingerVertSwipeRecognizer : public NFingerVertSwipeRecognizer,
                                     public GestureEventSink,
                                     public PropertyChangeSink {
public:
    enum eOwnPropertyId : uint32_t {
        TWO_FINGER_VERT_SWIPE_NOTRACKING_BADCONDITIONS = 3130,
        TWO_FINGER_VERT_SWIPE_THRESHOLD_FILTER = 3131,
    };
    static constexpr int kPropertyIdBase = 3100;
    static constexpr PropertySpec kOwnProperties[] = {
        {TWO_FINGER_VERT_SWIPE_NOTRACKING_BADCONDITIONS, "TWO_FINGER_VERT_SWIPE_NOTRACKING_BADCONDITIONS",
         PropertyBoolean, 1, 0, 1, false, true,
         "Do not allow 2 finger vertical swipe to start tracking when bad conditions (move, click, lift) occur."},
        {TWO_FINGER_VERT_SWIPE_THRESHOLD_FILTER, "TWO_FINGER_VERT_SWIPE_THRESHOLD_FILTER", PropertyReal, 0.0, 0.0, 1.0,
         false, true, "Threshold filter for 2 finger vertical swipe."},
    };

    explicit TwoFingerVertSwipeRecognizer(GestureEngineImpl* engine);

    const char* GetClassName() const override { return "TwoFingerVertSwipeRecognizer"; }
    eGestureId GestureId() const override { return Gesture2FingerVerticalSwipe; }
    bool IsGestureEnabled() const override { return true; }
    void HandleGestureStateTracking(const TouchFramePtr& current, const TouchFramePtr& previous,
                                    GestureInfo& info) override;
    void ReportGesture(const TouchFramePtr& current, const TouchFramePtr& previous, GestureInfo& info,
                       eGestureStatus status) override;
    double CalculateAngleFactor(const TouchFramePtr&, double, double& biggestAngle) override {
        biggestAngle = 0.0;
        return 1.0;
    }
    TouchFramePtr RejectFingers(const TouchFramePtr& frame) override;

    void OnGestureEvent(const TouchFramePtr& frame, const GestureInfo& info,
                        std::shared_ptr<GestureInfo>& extra) override;
    void OnPropertyChange(const SEngineProperty& property) override;

    double ThresholdFilter() const { return m_thresholdFilter; }

private:
    TimedBool m_clickHold;
    int m_smallDeltaCount = 0;
    // Until the property changes, the filter keeps this value, not the property's default.
    double m_thresholdFilter = 0.1;
};

} // namespace gesture
