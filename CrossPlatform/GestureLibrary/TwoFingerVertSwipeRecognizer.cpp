/*
 * Adapts the N-finger vertical swipe to a surface that itself moves and clicks. Tracking frames
 * first pass a check for movement, clicks and lifting before the base class sees them. Reports
 * come from the base and then have their velocity corrected. A starting flick ends a running swipe
 * outside the normal frame path, and a property listener keeps the threshold used by the velocity
 * correction up to date.
 */
#include "CrossPlatform/GestureLibrary/TwoFingerVertSwipeRecognizer.h"

#include <cmath>

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

namespace {
constexpr int kClickHoldMs = 100;
constexpr double kMinimumSignificantMotion = 0.002;
} // namespace

TwoFingerVertSwipeRecognizer::TwoFingerVertSwipeRecognizer(GestureEngineImpl* engine)
    : NFingerVertSwipeRecognizer(engine, 2, Gesture2FingerVerticalSwipe, kPropertyIdBase),
      m_clickHold(engine, "TwoFingerVertSwipeRecognizer") {
    m_clickHold.RemainsTrue(kClickHoldMs);
    CorvTrace2(3, "TwoFingerVertSwipeRecognizer::TwoFingerVertSwipeRecognizer()\n");
    // Set by name once the base constructor has run, because the id isn't among this class's own
    // properties.
    engine->SetProperty<double>(std::string("2_FINGER_VERT_SWIPE_MINIMUM_SIGNIFICANT_MOTION"),
                                kMinimumSignificantMotion);
    RegisterProperties(engine, Gesture2FingerVerticalSwipe, kOwnProperties);
    engine->RegisterForGestureEvent(GestureFlick, this);
    engine->RegisterForPropertyChangeEvent("TWO_FINGER_VERT_SWIPE_THRESHOLD_FILTER", this);
}

void TwoFingerVertSwipeRecognizer::HandleGestureStateTracking(const TouchFramePtr& current,
                                                              const TouchFramePtr& previous, GestureInfo& info) {
    // Fed before the property is checked, so the click history stays current even while the
    // bad-condition check is switched off.
    m_clickHold.SetValue(current->Clicking(), current->TimeStamp());
    const bool bad = current->Moving() || m_clickHold.Value(current->TimeStamp()) || current->Lifted();
    if (bad && Engine()->GetProperty<bool>(TWO_FINGER_VERT_SWIPE_NOTRACKING_BADCONDITIONS)) {
        CorvTrace2(3, "TwoFingerVertSwipeRecognizer::ProcessFrame(GESTURE_STATE_TRACKING, %d fingers): bad conditions "
                      "(move | click | lift). Resetting confidence.\n",
                   current->PointCount());
        // Returning without calling the base discards the confidence gathered so far, so the swipe
        // has to build it up again from 0.
        SetConfidence(0.0);
        return;
    }
    NFingerSwipeRecognizer::HandleGestureStateTracking(current, previous, info);
}

TouchFramePtr TwoFingerVertSwipeRecognizer::RejectFingers(const TouchFramePtr& frame) {
    return Engine()->CloneWithoutRejectedFingers(frame);
}

void TwoFingerVertSwipeRecognizer::ReportGesture(const TouchFramePtr& current, const TouchFramePtr& previous,
                                                 GestureInfo& info, eGestureStatus status) {
    NFingerSwipeRecognizer::ReportGesture(current, previous, info, status);
    const double length = std::hypot(info.deltaX, info.deltaY);
    // With a threshold of 0.1, a first displacement of 0.05 keeps its velocity and raises the
    // count to 1; a second one in a row gets velocity 0. A displacement of 0.1 or more restarts
    // the count. A threshold of 0 turns this off, as every length reaches it.
    if (length >= m_thresholdFilter) {
        m_smallDeltaCount = 0;
    } else if (m_smallDeltaCount++ > 0) {
        info.velocityX = info.velocityY = 0.0;
        return;
    }
    // Catches the first small displacement of a run when it is exactly zero. Only velocities are
    // cleared here; the deltas stay as reported.
    if (info.deltaX == 0.0 && info.deltaY == 0.0) info.velocityX = info.velocityY = 0.0;
}

void TwoFingerVertSwipeRecognizer::OnPropertyChange(const SEngineProperty& property) {
    CorvTrace2(0, "TWO_FINGER_VERT_SWIPE_THRESHOLD_FILTER set to %g\n", property.realValue);
    // The property isn't checked because the constructor subscribes to just this one; another
    // subscription would overwrite the threshold.
    m_thresholdFilter = property.realValue;
}

void TwoFingerVertSwipeRecognizer::OnGestureEvent(const TouchFramePtr& frame, const GestureInfo& info,
                                                  std::shared_ptr<GestureInfo>& extra) {
    if (info.gestureId != GestureFlick || info.status != gestureStarted || State() != GESTURE_STATE_INPROGRESS ||
        !frame) {
        return;
    }
    CorvTrace2(1, "TwoFingerVertSwipeRecognizer::OnGestureEvent(): a flick has started\n");
    extra = std::make_shared<GestureInfo>();
    // The stop is reported before the confidence and state are reset, and the other gestures
    // resume only after this one has ended.
    ReportGesture(frame, Engine()->PreviousFrame(), *extra, gestureStopped);
    CorvTrace2(3, "TwoFingerVertSwipeRecognizer::ProcessFrame(InProgress): stopping gesture due to flick. New state = "
                  "GESTURE_STATE_NONE.\n");
    SetConfidence(0.0);
    EndWithoutFrame();
    Engine()->ResumeAllGestures(GestureId());
}

} // namespace gesture
