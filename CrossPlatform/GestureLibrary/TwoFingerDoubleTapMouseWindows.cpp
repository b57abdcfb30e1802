#include "CrossPlatform/GestureLibrary/TwoFingerDoubleTapMouseWindows.h"

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"
#include "CrossPlatform/GestureLibrary/MouseDoubleTapSpacingFingerRejector.h"
#include "CrossPlatform/GestureLibrary/MouseThickFingerFingerRejector.h"
#include "CrossPlatform/GestureLibrary/TapAreaMouseFingerRejector.h"

namespace gesture {

TwoFingerDoubleTapMouseWindows::TwoFingerDoubleTapMouseWindows(GestureEngineImpl* engine)
    : TwoFingerDoubleTapMouse(engine), m_clickDetector(engine) {
    CorvTrace2(3, "TwoFingerDoubleTapMouseWindows::TwoFingerDoubleTapMouseWindows()\n");
    RegisterProperties(engine, Gesture2FingerDoubleTap, kOwnProperties);
}

void TwoFingerDoubleTapMouseWindows::ProcessFrame(const TouchFramePtr& frame, GestureInfo& result) {
    GestureEngineImpl* engine = Engine();
    if (engine->GetProperty<bool>(TWO_FINGER_DOUBLETAP_REQUIRES_LIFTOFF)) {
        CorvTrace2(1, "TwoFingerDoubleTapMouseWindows::ProcessFrame(). Someone requested lifting all fingers.\n");
        engine->SetProperty<bool>(TWO_FINGER_DOUBLETAP_REQUIRES_LIFTOFF, false);
        ChangeState(RequiresLiftOff, 0);
    }
    if (!frame) {
        GestureRecognizer::ProcessFrame(frame, result);
        return;
    }
    const TouchFramePtr previous = engine->PreviousFrame();
    const TouchFramePtr previousFiltered = previous ? RejectFingers(previous) : TouchFramePtr{};
    const int previousCount = previousFiltered ? previousFiltered->PointCount() : 0;
    const uint64_t t = frame->TimeStamp();
    const int noActivity = engine->GetProperty<int>(TWO_FINGER_DOUBLETAP_NOACTIVITY_DURATION);
    if (State() == NoGesture && m_activity.timeStamp != 0 && previousCount == 0 && t >= m_activity.timeStamp &&
        static_cast<int64_t>(t - m_activity.timeStamp) < noActivity) {
        CorvTrace2(3, "TwoFingerDoubleTapMouseWindows::ProcessFrame(). Activity within the last %d ms. Cannot start "
                      "double tap.\n",
                   static_cast<int>(t - m_activity.timeStamp));
        GestureRecognizer::ProcessFrame(frame, result);
        m_activity.Event(RejectFingers(frame));
        return;
    }
    m_activity.Event(RejectFingers(frame));
    m_clickDetector.Event(frame->Clicking());
    if (m_clickDetector.EndOfClickDetected() && State() != NoGesture && State() != RequiresLiftOff) {
        CorvTrace2(1, "TwoFingerDoubleTapMouseWindows::ProcessFrame(). Ending a click. Requesting lifting all "
                      "fingers.\n");
        ClearPendingStop();
        ChangeState(RequiresLiftOff, t);
    }
    NFingersDoubleTap::ProcessFrame(frame, result);
}

bool TwoFingerDoubleTapMouseWindows::BadConditions(const TouchFramePtr& frame) {
    if (Engine()->GetProperty<bool>(TWO_FINGER_DOUBLETAP_MOUSE_FILTER)) return true;
    if (!frame) return false;
    if (frame->Clicking() && (State() == AllFingersDownFirstTap || State() == RequiresLiftOff)) return true;
    return frame->Lifted();
}

TouchFramePtr TwoFingerDoubleTapMouseWindows::RejectFingers(const TouchFramePtr& frame) {
    TouchFramePtr copy = Engine()->Clone(frame);
    if (!copy) return {};
    TapAreaMouseFingerRejector area(Engine(), true, Engine()->GetProperty<int>(TWO_FINGER_DOUBLETAP_AREA_HEIGHT_FROM_BOTTOM));
    area.EnableLogging(IsLoggingEnabled());
    area.TagRejectedFingers(copy);
    MouseThickFingerFingerRejector thick(Engine());
    thick.EnableLogging(IsLoggingEnabled());
    thick.TagRejectedFingers(copy);
    MouseDoubleTapSpacingFingerRejector spacing(Engine(),
                                                Engine()->GetProperty<double>(TWO_FINGER_DOUBLETAP_MAXIMUM_VERTICAL_DISTANCE));
    spacing.EnableLogging(IsLoggingEnabled());
    spacing.TagRejectedFingers(copy);
    copy->RemoveRejectedFingers(false);
    return copy;
}

int TwoFingerDoubleTapMouseWindows::AcceptedFingerCount(const TouchFramePtr& frame) {
    TouchFramePtr copy = Engine()->Clone(frame);
    if (!copy) return 0;
    TapAreaMouseFingerRejector area(Engine(), false, Engine()->GetProperty<int>(TWO_FINGER_DOUBLETAP_AREA_HEIGHT_FROM_BOTTOM));
    area.EnableLogging(IsLoggingEnabled());
    area.TagRejectedFingers(copy);
    copy->RemoveRejectedFingers(false);
    const int accepted = copy->PointCount();
    CorvTrace2(3, "TwoFingerDoubleTapMouseWindows: accepted finger count for frame: %d is: %d\n",
               static_cast<int>(frame->FrameNumber()), accepted);
    return accepted;
}

} // namespace gesture
