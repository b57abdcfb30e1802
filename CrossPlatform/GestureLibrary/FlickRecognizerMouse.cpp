/*
 * Adapts the flick recognizer to mouse frames by wrapping the base steps. ProcessFrame first
 * checks for clicks, then runs the finger-count detectors, then the base machine, which calls back
 * into the overrides for rejection, acceptance and reporting. The detector flags must be set
 * before the base runs, since ReportGesture reads them during that call. Pan events set
 * m_scrollInProgress, which turns rejection off until the next frame has been through the base
 * machine.
 */
#include "CrossPlatform/GestureLibrary/FlickRecognizerMouse.h"

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"
#include "CrossPlatform/GestureLibrary/GestureNames.h"

namespace gesture {

FlickRecognizerMouse::FlickRecognizerMouse(GestureEngineImpl* engine)
    : FlickRecognizer(engine),
      m_oneFingerDetector(engine),
      m_twoFingerDetector(engine),
      m_clicking(engine, "FlickRecognizerMouse") {
    m_clicking.RemainsTrue(100);
    CorvTrace2(3, "FlickRecognizerMouse::FlickRecognizerMouse() initial state = NoGesture\n");
    // The engine receives a pointer to this object, which must stay alive as long as events can
    // arrive.
    engine->RegisterForGestureEvent(Gesture1FingerPanScroll, this);
}

void FlickRecognizerMouse::EnableLogging(bool enable) {
    FlickRecognizer::EnableLogging(enable);
    m_oneFingerDetector.EnableLogging(enable);
    m_twoFingerDetector.EnableLogging(enable);
}

void FlickRecognizerMouse::ProcessFrame(const TouchFramePtr& frame, GestureInfo& info) {
    if (!frame) {
        GestureRecognizer::ProcessFrame(frame, info);
        return;
    }
    const uint64_t t = frame->TimeStamp();
    // Stored before it is read below, so a click that starts on this frame already blocks it.
    m_clicking.SetValue(frame->Clicking(), t);
    if (m_clicking.Value(t)) {
        // Goes straight to the root class and past the flick machine, so the state, the grace
        // period and the detectors stand still while travel is discarded.
        GestureRecognizer::ProcessFrame(frame, info);
        ClearMaps();
        return;
    }
    // The flags hold for one frame only; a detector must raise its flag again for the count to be
    // reported.
    m_oneFingerFlick = false;
    m_twoFingerFlick = false;
    const TouchFramePtr copy = Engine()->Clone(frame);
    const int count = copy ? copy->PointCount() : frame->PointCount();
    m_oneFingerDetector.Event(count, t, m_oneFingerFlick);
    m_twoFingerDetector.Event(count, t, m_twoFingerFlick);
    FlickRecognizer::ProcessFrame(frame, info);
    // Cleared only after the base has filtered both frames, so they share one mode. A pan that
    // continues has to raise it again through OnGestureEvent.
    m_scrollInProgress = false;
}

TouchFramePtr FlickRecognizerMouse::RejectFingers(const TouchFramePtr& frame) {
    if (m_scrollInProgress) {
        CorvTrace2(3, "FlickRecognizerMouse::RejectFingers(). Will not perform rejection because scroll gesture is in "
                      "progress.\n");
        return frame;
    }
    return Engine()->CloneWithoutRejectedFingers(frame);
}

bool FlickRecognizerMouse::CanPerformALiftingFlick() {
    if (!FlickRecognizer::CanPerformALiftingFlick()) return false;
    const double tolerance = Engine()->GetProperty<double>(FLICK_ANGLE_SNAPPING);
    const eGestureDirection instant = SnapAngle(InstantAngle(), tolerance);
    const eGestureDirection average = SnapAngle(FilteredAngle(), tolerance);
    // The last step must agree with the stroke's average, so a finger that veers off just before
    // lifting gives no flick.
    if (instant == average) return true;
    CorvTrace2(3, "FlickRecognizerMouse::CanPerformAFlick(): Instant direction (%s) doesn't match average direction "
                  "(%s) ... not reporting flick.\n",
               GestureDirectionNameOf(instant), GestureDirectionNameOf(average));
    return false;
}

void FlickRecognizerMouse::ReportAFlick(const TouchFramePtr& current, GestureInfo& info, int previousCount) {
    const int currentCount = current->PointCount();
    // From the lifts the base can offer, this refuses 4 to 3, 3 to 2 and 3 to 0, while 2 to 1, 2
    // to 0 and 1 to 0 go on. Returning here leaves info untouched and no flick marked as ongoing.
    if ((previousCount == 4 && currentCount == 3) || (previousCount == 3 && currentCount < 3)) {
        CorvTrace2(3, "FlickRecognizerMouse::ReportAFlick(previous num fingers = %d, current num fingers = %d): flick "
                      "not allowed.\n",
                   previousCount, currentCount);
        return;
    }
    CorvTrace2(2, "FlickRecognizerMouse::ReportAFlick() preventing double taps a for while.\n");
    // Set only once the flick is accepted, so a refused one leaves the double taps as they were.
    Engine()->SetProperty<bool>(std::string("ONE_FINGER_DOUBLETAP_REQUIRES_LIFTOFF"), true);
    Engine()->SetProperty<bool>(std::string("TWO_FINGER_DOUBLETAP_REQUIRES_LIFTOFF"), true);
    FlickRecognizer::ReportAFlick(current, info, previousCount);
}

void FlickRecognizerMouse::ReportGesture(const TouchFramePtr& frame, GestureInfo& info, eGestureStatus status) {
    FlickRecognizer::ReportGesture(frame, info, status);
    // Two fingers win if both detectors fired; 0 means that neither fired on this frame, which can
    // happen on a stop.
    info.flickFingerCount = m_twoFingerFlick ? 2 : (m_oneFingerFlick ? 1 : 0);
    if (status == gestureTracking) {
        CorvTrace2(2, "FlickRecognizerMouse::ReportGesture() flick finger count = %d\n", info.flickFingerCount);
    }
}

void FlickRecognizerMouse::OnGestureEvent(const TouchFramePtr&, const GestureInfo& result,
                                          std::shared_ptr<GestureInfo>&) {
    if (result.gestureId != Gesture1FingerPanScroll) return;
    // Other statuses, such as a stop, do not clear the flag; ProcessFrame does that.
    if (result.status != gestureStarted && result.status != gestureOngoing) return;
    CorvTrace2(3, "FlickRecognizerMouse::OnGestureEvent(). A scroll gesture has started or is ongoing.\n");
    m_scrollInProgress = true;
}

} // namespace gesture
