/*
 * Adds three- and four-finger counts to the flick report. Each frame goes through both detectors
 * before the base recognizer runs, because ReportGesture is called from within the base and reads
 * the flags they set.
 */
#include "CrossPlatform/GestureLibrary/FlickRecognizerTouchPad.h"

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

FlickRecognizerTouchPad::FlickRecognizerTouchPad(GestureEngineImpl* engine)
    : FlickRecognizer(engine), m_threeFingerDetector(engine), m_fourFingerDetector(engine) {
    CorvTrace2(3, "FlickRecognizerTouchPad::FlickRecognizerTouchPad() initial state = NoGesture\n");
}

void FlickRecognizerTouchPad::EnableLogging(bool enable) {
    FlickRecognizer::EnableLogging(enable);
    m_threeFingerDetector.EnableLogging(enable);
    m_fourFingerDetector.EnableLogging(enable);
}

void FlickRecognizerTouchPad::ProcessFrame(const TouchFramePtr& frame, GestureInfo& info) {
    // A null frame has no count or time for the detectors, but the base still receives it.
    if (frame) {
        const TouchFramePtr copy = Engine()->Clone(frame);
        const int count = copy ? copy->PointCount() : frame->PointCount();
        // Cleared first, so a detection from an earlier frame cannot label this one.
        m_threeFingerFlick = false;
        m_threeFingerDetector.Event(count, frame->TimeStamp(), m_threeFingerFlick);
        m_fourFingerFlick = false;
        m_fourFingerDetector.Event(count, frame->TimeStamp(), m_fourFingerFlick);
    }
    FlickRecognizer::ProcessFrame(frame, info);
}

void FlickRecognizerTouchPad::ReportGesture(const TouchFramePtr& frame, GestureInfo& info, eGestureStatus status) {
    FlickRecognizer::ReportGesture(frame, info, status);
    // Four takes precedence over three. If neither detector fired on this frame the count is 1,
    // whatever number of fingers lifted.
    info.flickFingerCount = m_fourFingerFlick ? 4 : (m_threeFingerFlick ? 3 : 1);
    if (status == gestureTracking) {
        CorvTrace2(2, "FlickRecognizerTouchPad::ReportGesture() flick finger count = %d\n", info.flickFingerCount);
    }
}

} // namespace gesture
