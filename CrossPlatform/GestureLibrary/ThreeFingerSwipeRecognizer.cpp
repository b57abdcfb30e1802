/*
 * Applies the rules shared by the three-finger swipes around the general N-finger swipe. A swipe
 * is enabled only while the three-finger drag is off, may start only after a minimum tracking
 * time, and loses its confidence when the fingers are too far apart vertically. The ids for these
 * limits come from the rules object given at construction.
 */
#include "CrossPlatform/GestureLibrary/ThreeFingerSwipeRecognizer.h"

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

// The rules are kept by reference, so the object passed in must outlive the recognizer. A static
// constant does.
ThreeFingerSwipeRecognizer::ThreeFingerSwipeRecognizer(GestureEngineImpl* engine, const SwipeAxis& axis,
                                                       const ThreeFingerSwipeRules& rules)
    : NFingerSwipeRecognizer(engine, 3, rules.gesture, rules.propertyIdBase, axis), m_rules(rules) {
    CorvTrace2(3, "%s::%s()\n", rules.className, rules.className);
    RegisterProperties(engine, rules.gesture, rules.properties);
}

bool ThreeFingerSwipeRecognizer::IsGestureEnabled() const {
    if (!Engine()->GetProperty<bool>(THREE_FINGER_DRAG_ENABLE)) return true;
    CorvTrace2(3, "%s::ProcessFrame() we are exclusively blocked by 3 finger drag.\n", GetClassName());
    return false;
}

bool ThreeFingerSwipeRecognizer::StartGesture(const TouchFramePtr& frame) {
    if (State() == GESTURE_STATE_TRACKING && frame) {
        // The stamps are unsigned, so the frame must not be older than the start of tracking.
        const uint64_t t = frame->TimeStamp() - TrackingStartTime();
        const int minimum = Engine()->GetProperty<int>(m_rules.minimumTrackingTimeId);
        // A minimum of 0 turns the wait off. With 50, a start after 30 ms is refused and one after
        // exactly 50 ms goes on.
        if (minimum > 0 && t < static_cast<uint64_t>(minimum)) {
            CorvTrace2(3, "%s::StartGesture(). Actual tracking time is %d, but we need at least %d. Not starting "
                          "gesture.\n",
                       m_rules.className, static_cast<int>(t), minimum);
            return false;
        }
        // Done before the base start, and only from the tracking state with a frame present.
        Engine()->StopAllOtherRecognizers(GestureId());
    }
    return NFingerSwipeRecognizer::StartGesture(frame);
}

void ThreeFingerSwipeRecognizer::ReportGesture(const TouchFramePtr& current, const TouchFramePtr& previous,
                                               GestureInfo& info, eGestureStatus status) {
    // The current frame is dereferenced at once, so it must not be null.
    const double span = current->VerticalSpan();
    const double maximum = Engine()->GetProperty<double>(m_rules.maximumVerticalSpanId);
    if (span > maximum) {
        CorvTrace2(3, "%s::EnsureVerticalSpan(). Actual span %f exceeds maximum allowed (%f). Resetting confidence.\n",
                   m_rules.className, span, maximum);
        // Must come before the base report, so that the report is made with the confidence already
        // at zero.
        SetConfidence(0.0);
    }
    NFingerSwipeRecognizer::ReportGesture(current, previous, info, status);
}

} // namespace gesture
