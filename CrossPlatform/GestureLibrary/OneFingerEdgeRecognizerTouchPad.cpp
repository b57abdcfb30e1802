/*
 * Adapts the shared one-finger edge state machine to a touchpad by overriding four of its steps.
 * Each frame goes through the base machine, or through a confidence reset on a click, and then
 * into m_activity. CanStartTracking later reads that record to refuse a start, and a stop report
 * wipes its time stamp so that the next swipe need not wait.
 */
#include "CrossPlatform/GestureLibrary/OneFingerEdgeRecognizerTouchPad.h"

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

OneFingerEdgeRecognizerTouchPad::OneFingerEdgeRecognizerTouchPad(GestureEngineImpl* engine)
    : OneFingerEdgeRecognizer(engine, Gesture1FingerEdgeSwipe, kIdBase, "") {
    CorvTrace2(3, "OneFingerEdgeRecognizerTouchPad::OneFingerEdgeRecognizerTouchPad()\n");
    RegisterProperties(engine, Gesture1FingerEdgeSwipe, kTouchPadProperties);
}

void OneFingerEdgeRecognizerTouchPad::ProcessFrame(const TouchFramePtr& frame, GestureInfo& info) {
    // A click while tracking takes the place of the base step, so the state stays Tracking and the
    // distance has to build up again from zero.
    if (State() == Tracking && frame && frame->Clicking()) {
        CorvTrace2(3, "OneFingerEdgeRecognizerTouchPad::ProcessFrame(): mechanical click. Resetting confidence.\n");
        SetConfidence(0.0);
    } else {
        OneFingerEdgeRecognizer::ProcessFrame(frame, info);
    }
    // After the base step, so that the step still saw the last earlier frame with points.
    m_activity.Event(frame);
}

TouchFramePtr OneFingerEdgeRecognizerTouchPad::RejectFingers(const TouchFramePtr& frame) {
    if (!frame) return frame;
    // The fingers are put back on a clone, so the frame passed in keeps its own set.
    TouchFramePtr all = Engine()->Clone(frame);
    all->AddRejectedFingersBack();
    return all;
}

bool OneFingerEdgeRecognizerTouchPad::CanStartTracking(const TouchFramePtr& frame, eGestureDirection direction) {
    // A time stamp of 0 means no activity to wait for. With a cool-off of 900, activity at 5000
    // and a frame at 5600 give 600, so the band test below decides; a frame at 5900 passes at
    // once.
    const uint64_t coolOff = static_cast<uint64_t>(Engine()->GetProperty<int>(TOUCHPAD_ONE_FINGER_EDGE_COOLOFF));
    const uint64_t elapsed = frame->TimeStamp() - m_activity.timeStamp;
    if (m_activity.timeStamp == 0 || elapsed >= coolOff) return true;
    CorvTrace2(3, "OneFingerEdgeRecognizerTouchPad::CanStartTracking(). There was activity during last %d ms\n",
               static_cast<int>(elapsed));
    // Recent activity that reached into the same band refuses the start.
    TouchPoint corner;
    switch (direction) {
    case directionDown:
        corner.y = m_activity.maximumY;
        return !IsPointInTopEdge(corner);
    case directionLeft:
        corner.x = m_activity.maximumX;
        return !IsPointInRightEdge(corner);
    case directionRight:
        corner.x = m_activity.minimumX;
        return !IsPointInLeftEdge(corner);
    default: return false;
    }
}

void OneFingerEdgeRecognizerTouchPad::ReportGesture(const TouchFramePtr& frame, const TouchFramePtr& previous,
                                                    GestureInfo& info, eGestureStatus status) {
    if (status == gestureTracking && State() == NoGesture) info.hint = kEdgeAgentRequest;
    OneFingerEdgeRecognizer::ReportGesture(frame, previous, info, status);
    // No cool-off after an edge gesture of our own.
    if (status == gestureStopped) m_activity.timeStamp = 0;
}

} // namespace gesture
