#pragma once
// The flick of the Vunel touchpad: three- and four-finger detectors give the
// finger count that goes out with the flick.

#include "CrossPlatform/GestureLibrary/FlickRecognizer.h"
#include "CrossPlatform/GestureLibrary/NFingerFlickDetector.h"

namespace gesture {

class FlickRecognizerTouchPad : public FlickRecognizer {
public:
    explicit FlickRecognizerTouchPad(GestureEngineImpl* engine);

    void EnableLogging(bool enable) override;
    void ProcessFrame(const TouchFramePtr& frame, GestureInfo& info) override;
    void ReportGesture(const TouchFramePtr& frame, GestureInfo& info, eGestureStatus status) override;

private:
    NFingerFlickDetector<3> m_threeFingerDetector;
    NFingerFlickDetector<4> m_fourFingerDetector;
    bool m_threeFingerFlick = false;
    bool m_fourFingerFlick = false;
};

} // namespace gesture
