#include "CrossPlatform/GestureLibrary/OneFingerDoubleTapMouseWindows.h"

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"
#include "CrossPlatform/GestureLibrary/MouseThickFingerFingerRejector.h"
#include "CrossPlatform/GestureLibrary/TapAreaMouseFingerRejector.h"

namespace gesture {

OneFingerDoubleTapMouseWindows::OneFingerDoubleTapMouseWindows(GestureEngineImpl* engine)
    : OneFingerDoubleTapMouse(engine), m_clickDetector(engine) {
    CorvTrace2(3, "OneFingerDoubleTapMouseWindows::OneFingerDoubleTapMouseWindows()\n");
    RegisterProperties(engine, Gesture1FingerDoubleTap, kOwnProperties);
}

void OneFingerDoubleTapMouseWindows::EnableLogging(bool enable) {
    OneFingerDoubleTapMouse::EnableLogging(enable);
    m_clickDetector.EnableLogging(enable);
}

void OneFingerDoubleTapMouseWindows::ProcessFrame(const TouchFramePtr& frame, GestureInfo& result) {
    GestureEngineImpl* engine = Engine();
    if (engine->GetProperty<bool>(ONE_FINGER_DOUBLETAP_REQUIRES_LIFTOFF)) {
        CorvTrace2(1, "OneFingerDoubleTapMouseWindows::ProcessFrame(). Someone requested lifting all fingers.\n");
        engine->SetProperty<bool>(ONE_FINGER_DOUBLETAP_REQUIRES_LIFTOFF, false);
        // Time 0: the swallow time counts as elapsed, only the lift of all fingers is awaited.
        ChangeState(RequiresLiftOff, 0);
    }
    if (!frame) {
        GestureRecognizer::ProcessFrame(frame, result);
        return;
    }
    const uint64_t t = frame->TimeStamp();
    const int noActivity = engine->GetProperty<int>(ONE_FINGER_DOUBLETAP_NOACTIVITY_DURATION);
    if (State() == NoGesture && m_activity.timeStamp != 0 && t >= m_activity.timeStamp &&
        static_cast<int64_t>(t - m_activity.timeStamp) < noActivity) {
        CorvTrace2(3, "OneFingerDoubleTapMouseWindows::ProcessFrame(). Activity within the last %d ms. Cannot start "
                      "double tap.\n",
                   static_cast<int>(t - m_activity.timeStamp));
        GestureRecognizer::ProcessFrame(frame, result);
        m_activity.Event(RejectFingers(frame));
        return;
    }
    m_activity.Event(RejectFingers(frame));
    m_clickDetector.Event(frame->Clicking());
    if (m_clickDetector.EndOfClickDetected() && (State() == AllFingersDownFirstTap || State() == AllFingersUp)) {
        CorvTrace2(1, "OneFingerDoubleTapMouseWindows::ProcessFrame(). Ending a click. Requesting lifting all "
                      "fingers.\n");
        ClearPendingStop();
        ChangeState(RequiresLiftOff, t);
    }
    NFingersDoubleTap::ProcessFrame(frame, result);
}

bool OneFingerDoubleTapMouseWindows::BadConditions(const TouchFramePtr& frame) {
    if (Engine()->GetProperty<bool>(ONE_FINGER_DOUBLETAP_MOUSE_FILTER)) return true;
    if (!frame) return false;
    if (frame->Clicking() && (State() == AllFingersDownFirstTap || State() == RequiresLiftOff)) return true;
    return frame->Lifted();
}

TouchFramePtr OneFingerDoubleTapMouseWindows::RejectFingers(const TouchFramePtr& frame) {
    TouchFramePtr copy = Engine()->Clone(frame);
    if (!copy) return {};
    TapAreaMouseFingerRejector area(Engine(), true, Engine()->GetProperty<int>(ONE_FINGER_DOUBLETAP_AREA_HEIGHT_FROM_BOTTOM));
    area.EnableLogging(IsLoggingEnabled());
    area.TagRejectedFingers(copy);
    MouseThickFingerFingerRejector thick(Engine());
    thick.EnableLogging(IsLoggingEnabled());
    thick.TagRejectedFingers(copy);
    copy->RemoveRejectedFingers(false);
    return copy;
}

int OneFingerDoubleTapMouseWindows::AcceptedFingerCount(const TouchFramePtr& frame) {
    TouchFramePtr copy = Engine()->Clone(frame);
    if (!copy) return 0;
    copy->AddRejectedFingersBack();
    TapAreaMouseFingerRejector area(Engine(), false, Engine()->GetProperty<int>(ONE_FINGER_DOUBLETAP_AREA_HEIGHT_FROM_BOTTOM));
    area.EnableLogging(IsLoggingEnabled());
    area.TagRejectedFingers(copy);
    int flat = 0;
    for (int i = 0; i < copy->PointCount(); ++i) {
        const TouchPoint p = copy->Point(i);
        if (p.rejected && (p.rejectionReasons & RejectedFlat) != 0 && (p.rejectionReasons & RejectedSideBand) == 0) {
            ++flat;
        }
    }
    copy->RemoveRejectedFingers(false);
    const int accepted = copy->PointCount() + flat;
    CorvTrace2(3, "OneFingerDoubleTapMouseWindows: accepted finger count for frame: %d is: %d\n",
               static_cast<int>(frame->FrameNumber()), accepted);
    return accepted;
}

bool OneFingerDoubleTapMouseWindows::AreRejectedFingersInTapZone(const FrameArgs& args) {
    if (NFingersDoubleTap::AreRejectedFingersInTapZone(args)) return true;
    if (!args.previousFiltered || !args.previous) return false;
    const int height = Engine()->GetProperty<int>(ONE_FINGER_DOUBLETAP_AREA_HEIGHT_FROM_BOTTOM);
    TouchFramePtr before = Engine()->CloneWithoutRejectedFingers(args.previous);
    TouchFramePtr now = Engine()->CloneWithoutRejectedFingers(args.frame);
    if (!before || !now) return false;
    TapAreaMouseFingerRejector area(Engine(), false, height);
    area.EnableLogging(IsLoggingEnabled());
    area.TagRejectedFingers(before);
    area.TagRejectedFingers(now);
    // The finger slid out of the tap area.
    return before->PointCount() == 1 && now->PointCount() == 1 && !before->Point(0).rejected && now->Point(0).rejected;
}

} // namespace gesture
