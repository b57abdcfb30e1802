#pragma once
// The flick of the touch mice: frames during a click and for 100 ms after it
// are not looked at, one- and two-finger detectors give the finger count, a
// flick needs matching instant and average directions, flicks out of three or
// four fingers are refused, and a flick makes the double taps wait for the
// fingers to lift. While a one-finger pan runs, fingers are not rejected.

#include "CrossPlatform/GestureLibrary/FlickRecognizer.h"
#include "CrossPlatform/GestureLibrary/GestureEventSink.h"
#include "CrossPlatform/GestureLibrary/NFingerFlickDetector.h"
#include "CrossPlatform/GestureLibrary/TimedBool.h"

namespace gesture {

class FlickRecognizerMouse : public FlickRecognizer, public GestureEventSink {
public:
    explicit FlickRecognizerMouse(GestureEngineImpl* engine);

    void EnableLogging(bool enable) override;
    void ProcessFrame(const TouchFramePtr& frame, GestureInfo& info) override;
    TouchFramePtr RejectFingers(const TouchFramePtr& frame) override;
    bool CanPerformALiftingFlick() override;
    void ReportAFlick(const TouchFramePtr& current, GestureInfo& info, int previousCount) override;
    void ReportGesture(const TouchFramePtr& frame, GestureInfo& info, eGestureStatus status) override;
    void OnGestureEvent(const TouchFramePtr& frame, const GestureInfo& result,
                        std::shared_ptr<GestureInfo>& extra) override;

private:
    NFingerFlickDetector<1> m_oneFingerDetector;
    NFingerFlickDetector<2> m_twoFingerDetector;
    bool m_oneFingerFlick = false;
    bool m_twoFingerFlick = false;
    bool m_scrollInProgress = false;
    TimedBool m_clicking;
};

} // namespace gesture
