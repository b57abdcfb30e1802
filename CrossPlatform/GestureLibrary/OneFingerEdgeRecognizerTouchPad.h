#pragma once
// The touchpad's one-finger edge swipe: counts the fingers the engine's
// rejectors set aside, refuses to start in a band that other touches reached
// during the cool-off, resets its confidence on a mechanical click while
// tracking, and asks the agent (request 3) on the first tracking report.

#include "CrossPlatform/GestureLibrary/ActivityDetector.h"
#include "CrossPlatform/GestureLibrary/OneFingerEdgeRecognizer.h"

namespace gesture {

class OneFingerEdgeRecognizerTouchPad : public OneFingerEdgeRecognizer {
public:
    static constexpr uint32_t kIdBase = 3400;
    enum ePropertyId : uint32_t { TOUCHPAD_ONE_FINGER_EDGE_COOLOFF = 45000 };
    static constexpr PropertySpec kTouchPadProperties[] = {
        {TOUCHPAD_ONE_FINGER_EDGE_COOLOFF, "TOUCHPAD_ONE_FINGER_EDGE_COOLOFF", PropertyInteger, 900, 0, 1000, false,
         true, "Minimum duration of no activity before an edge gesture can start"},
    };
    // The agent request carried by the first tracking report of a run.
    static constexpr uint32_t kEdgeAgentRequest = 3;

    explicit OneFingerEdgeRecognizerTouchPad(GestureEngineImpl* engine);

    void ProcessFrame(const TouchFramePtr& frame, GestureInfo& info) override;
    TouchFramePtr RejectFingers(const TouchFramePtr& frame) override;
    bool CanStartTracking(const TouchFramePtr& frame, eGestureDirection direction) override;
    void ReportGesture(const TouchFramePtr& frame, const TouchFramePtr& previous, GestureInfo& info,
                       eGestureStatus status) override;

    const ActivityDetector& Activity() const { return m_activity; }

private:
    ActivityDetector m_activity;
};

} // namespace gesture
