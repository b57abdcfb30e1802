#include "CrossPlatform/GestureLibrary/OneFingerTapDrag.h"

#include <algorithm>

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"
#include "CrossPlatform/GestureLibrary/GestureNames.h"

namespace gesture {

OneFingerTapDrag::OneFingerTapDrag(GestureEngineImpl* engine) : RecognizerMachine(engine), m_edgeTracker(engine) {
    RegisterProperties(engine, GestureTapDrag, kProperties);
    engine->RegisterForGestureEvent(GestureTapClick, this);
    m_edgeTracker.SetEdges(EdgeAll);
    CorvTrace2(3, "OneFingerTapDrag::OneFingerTapDrag() initial state = NoGesture\n");
}

const char* OneFingerTapDragMachine::StateName(eRecognizerState state) {
    switch (state) {
    case NoGesture: return "NoGesture";
    case FingerUp: return "FingerUp";
    case InProgressOneFingerTapDrag: return "InProgressOneFingerTapDrag";
    case FingerUpWhileDragging: return "FingerUpWhileDragging";
    case FingerDownWhileDragLock: return "FingerDownWhileDragLock";
    }
    return "unknown state";
}

const char* OneFingerTapDragMachine::EventName(eEvent event) {
    switch (event) {
    case FrameEvent: return "Frame";
    case TapEvent: return "Tap";
    case StartEvent: return "StartGesture";
    case ResumeEvent: return "Resume";
    }
    return "unknown event";
}

int OneFingerTapDrag::Int(uint32_t id) const { return std::max(0, Engine()->GetProperty<int>(id)); }

bool OneFingerTapDrag::DragLockActive() const {
    return Engine()->GetProperty<bool>(ONE_FINGER_TAPDRAG_DRAGLOCK) ||
           Engine()->GetProperty<bool>(ONE_FINGER_TAPDRAG_TEMPORARY_DRAGLOCK);
}

// ---- engine calls ----

void OneFingerTapDrag::ProcessFrame(const TouchFramePtr& frame, GestureInfo& result) {
    GestureRecognizer::ProcessFrame(frame, result);
    if (IsBlocked()) {
        CorvTrace2(4, "OneFingerTapDrag::ProcessFrame(): we are blocked.\n");
        return;
    }
    if (!Engine()->GetProperty<bool>(ONE_FINGER_TAPDRAG_GESTURE_ENABLE) || !frame) return;
    Context context{frame, Engine()->PreviousFrame(), &result};
    Dispatch(FrameEvent, context);
}

bool OneFingerTapDrag::StartGesture(const TouchFramePtr& frame) {
    Context context{frame, {}};
    Dispatch(StartEvent, context);
    return context.answer;
}

void OneFingerTapDrag::Resume(const TouchFramePtr& frame) {
    Context context{frame, {}};
    Dispatch(ResumeEvent, context);
    GestureRecognizer::Resume(frame);
}

void OneFingerTapDrag::OnGestureEvent(const TouchFramePtr& frame, const GestureInfo& event,
                                      std::shared_ptr<GestureInfo>&) {
    if (!Engine()->GetProperty<bool>(ONE_FINGER_TAPDRAG_GESTURE_ENABLE)) return;
    CorvTrace2(3, "OneFingerTapDrag::OnGestureEvent(): gestureId = %s, status = %s, flag = %d\n",
               GestureNameOf(event.gestureId), GestureStatusNameOf(event.status), static_cast<int>(event.hint));
    if (event.gestureId != GestureTapClick) return;
    if (event.status != gestureStarted && (event.hint & 1u) == 0) return;
    Context context{frame, {}};
    Dispatch(TapEvent, context);
}

// ---- state machine ----

void OneFingerTapDrag::Dispatch(eEvent event, Context& context) {
    switch (m_state) {
    case NoGesture: HandleNoGesture(event, context); return;
    case FingerUp: HandleFingerUp(event, context); return;
    case InProgressOneFingerTapDrag: HandleInProgress(event, context); return;
    case FingerUpWhileDragging: HandleFingerUpWhileDragging(event, context); return;
    case FingerDownWhileDragLock: HandleFingerDownWhileDragLock(event, context); return;
    }
    CorvTrace2(1, "OneFingerTapDrag: bug: event %s in unknown state %u\n", EventName(event),
               static_cast<unsigned>(m_state));
}

void OneFingerTapDrag::HandleNoGesture(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: return;
    case TapEvent:
        CorvTrace2(3, "OneFingerTapDrag::OnGestureEvent(GestureTapClick): a tap was detected.\n");
        CorvTrace2(3, "OneFingerTapDrag::OnGestureEvent(GestureTapClick): currentState = NoGesture, newState = "
                      "FingerUp\n");
        m_tapTime = context.frame ? context.frame->TimeStamp() : 0;
        m_state = FingerUp;
        return;
    case StartEvent: context.answer = false; return;
    case ResumeEvent: CommonResume(context); return;
    }
}

void OneFingerTapDrag::HandleFingerUp(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: FrameFingerUp(context); return;
    case TapEvent: return;  // only a tap seen in NoGesture starts a new attempt
    case StartEvent:
        CorvTrace2(3, "OneFingerTapDrag::StartGesture(FingerUp, %d fingers): new state = InProgressOneFingerTapDrag\n",
                   context.frame ? context.frame->PointCount() : 0);
        m_state = InProgressOneFingerTapDrag;
        m_edgeTracker.SetMaximumDistanceFromEdge(
            Engine()->GetProperty<double>(ONE_FINGER_TAPDRAG_EXITDISTANCE_FROM_EDGE));
        m_edgeTracker.SetMinimumVelocity(Engine()->GetProperty<double>(ONE_FINGER_TAPDRAG_MINIMUM_EXIT_VELOCITY));
        m_edgeTracker.Reset();
        Engine()->SetProperty<bool>(ONE_FINGER_TAPDRAG_TEMPORARY_DRAGLOCK, false);
        context.answer = true;
        return;
    case ResumeEvent: CommonResume(context); return;
    }
}

void OneFingerTapDrag::HandleInProgress(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: FrameInProgress(context); return;
    case TapEvent: return;
    case StartEvent: context.answer = false; return;
    case ResumeEvent: CommonResume(context); return;
    }
}

void OneFingerTapDrag::HandleFingerUpWhileDragging(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: FrameFingerUpWhileDragging(context); return;
    case TapEvent: return;
    case StartEvent: context.answer = false; return;
    case ResumeEvent: CommonResume(context); return;
    }
}

void OneFingerTapDrag::HandleFingerDownWhileDragLock(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: FrameFingerDownWhileDragLock(context); return;
    case TapEvent: return;
    case StartEvent: context.answer = false; return;
    case ResumeEvent: CommonResume(context); return;
    }
}

void OneFingerTapDrag::CommonResume(Context&) {
    if (!IsBlocked()) return;
    CorvTrace2(4, "OneFingerTapDrag::Resume(): new state = NoGesture\n");
    m_state = NoGesture;
}

// ---- frames, by state ----

void OneFingerTapDrag::FrameFingerUp(Context& cx) {
    const TouchFramePtr& frame = cx.frame;
    const int c = frame->PointCount();
    const int p = cx.previous ? cx.previous->PointCount() : 0;
    const uint64_t t = frame->TimeStamp();
    if (c == 1 && p == 0) {
        const uint64_t up = t - m_tapTime;
        if (up <= static_cast<uint64_t>(Int(ONE_FINGER_TAPDRAG_MINIMUM_TIME_UP))) {
            CorvTrace2(3, "OneFingerTapDrag::ProcessFrame(FingerUp, 0 => 1 finger): finger put down too fast (after %d "
                          "ms). New state = NoGesture.\n",
                       static_cast<int>(up));
            m_state = NoGesture;
        } else if (up > static_cast<uint64_t>(Int(ONE_FINGER_TAPDRAG_MAXIMUM_TIME_UP))) {
            CorvTrace2(3, "OneFingerTapDrag::ProcessFrame(FingerUp, 0 => 1 finger): finger put down too late (after %d "
                          "ms). New state = NoGesture.\n",
                       static_cast<int>(up));
            m_state = NoGesture;
        } else {
            m_fingerDownTime = t;
            CorvTrace2(3, "OneFingerTapDrag::ProcessFrame(FingerUp, 0 => 1 finger): finger put down after %d ms.\n",
                       static_cast<int>(up));
        }
        SetConfidence(0.0);
        return;
    }
    if (c == 1 && p == 1) {
        const uint64_t held = t - m_fingerDownTime;
        if (held < static_cast<uint64_t>(Int(ONE_FINGER_TAPDRAG_MINIMUM_HOLD_TIME))) {
            const double d = frame->WeightedDistance(cx.previous).length();
            SetConfidence(m_confidence + d);
            Report(frame, *cx.result, gestureTracking);
            CorvTrace2(3, "OneFingerTapDrag::ProcessFrame(FingerUp, %d finger): dist=%g factor=%g confidence=%g. "
                          "Waiting for finger hold...\n",
                       1, d, 1.0, m_confidence);
        } else {
            CorvTrace2(3, "OneFingerTapDrag::ProcessFrame(FingerUp, 1 finger): finger held for %d ms.\n",
                       static_cast<int>(held));
            SetConfidence(m_confidence + 0.5);
            CorvTrace2(3, "   - reporting one finger tap drag as gestureTracking\n");
            Report(frame, *cx.result, gestureTracking);
        }
        return;
    }
    if (c > 1) {
        CorvTrace2(3, "OneFingerTapDrag::ProcessFrame(FingerUp, %d fingers): too many fingers down. New state = "
                      "NoGesture\n",
                   c);
        m_state = NoGesture;
        SetConfidence(0.0);
    }
}

void OneFingerTapDrag::FrameInProgress(Context& cx) {
    const TouchFramePtr& frame = cx.frame;
    GestureInfo& result = *cx.result;
    const int c = frame->PointCount();
    ManageTemporaryDragLock(frame, result);
    bool exiting = false;
    int exitId = -1;
    m_edgeTracker.ProcessFrame(frame, cx.previous, exiting, exitId);
    if (exiting && c == 0) EngageTemporaryDragLock(frame, result);
    const bool lock = DragLockActive();
    if (frame->Clicking() && lock) {
        CorvTrace2(3, "OneFingerTapDrag::ProcessFrame(InProgressOneFingerTapDrag, %d fingers): button pressed. Ending "
                      "gesture.\n",
                   c);
        Terminate(frame, result);
        return;
    }
    if (c > 0) {
        CorvTrace2(3, "OneFingerTapDrag::ProcessFrame(InProgressOneFingerTapDrag, 1 finger): finger still down. Drag in "
                      "progress.\n");
        Report(frame, result, gestureOngoing);
        return;
    }
    if (!lock) {
        CorvTrace2(3, "OneFingerTapDrag::ProcessFrame(InProgressOneFingerTapDrag, no fingers): no drag lock. New state "
                      "= FingerUpWhileDragging\n");
        result.callbackDelay = static_cast<uint32_t>(Int(ONE_FINGER_TAPDRAG_MAXIMUM_LIFT_TIME_WHILE_DRAGGING));
        Report(frame, result, gestureOngoing);
        m_state = FingerUpWhileDragging;
        m_liftTime = frame->TimeStamp();
        return;
    }
    CorvTrace2(3, "OneFingerTapDrag::ProcessFrame(InProgressOneFingerTapDrag, no fingers): drag lock. New state = "
                  "FingerUpWhileDragging\n");
    Report(frame, result, gestureOngoing);
    m_state = FingerUpWhileDragging;
}

void OneFingerTapDrag::FrameFingerUpWhileDragging(Context& cx) {
    const TouchFramePtr& frame = cx.frame;
    GestureInfo& result = *cx.result;
    const int c = frame->PointCount();
    ManageTemporaryDragLock(frame, result);
    const uint64_t t = frame->TimeStamp();
    const uint64_t up = t - m_liftTime;
    const uint64_t maximumLift = static_cast<uint64_t>(Int(ONE_FINGER_TAPDRAG_MAXIMUM_LIFT_TIME_WHILE_DRAGGING));
    const bool lock = DragLockActive();
    if (frame->Clicking() && lock) {
        CorvTrace2(3, "OneFingerTapDrag::ProcessFrame(FingersUpWhileDragging, %d fingers): button pressed. Ending "
                      "gesture.\n",
                   c);
        Terminate(frame, result);
        return;
    }
    if (c == 0) {
        if (lock) {
            Report(frame, result, gesturePaused);
        } else if (up < maximumLift) {
            CorvTrace2(3, "OneFingerTapDrag::ProcessFrame(FingerUpWhileDragging, no fingers): up for %d ms. Waiting for "
                          "fingers down.\n",
                       static_cast<int>(up));
            CorvTrace2(3, "OneFingerTapDrag::ProcessFrame(FingerUpWhileDragging, no fingers): requesting callback in %d "
                          "ms\n",
                       static_cast<int>(maximumLift - up));
            result.callbackDelay = static_cast<uint32_t>(maximumLift - up);
            Report(frame, result, gesturePaused);
        } else {
            CorvTrace2(3, "OneFingerTapDrag::ProcessFrame(FingerUpWhileDragging, no fingers): up for %d ms, too long. "
                          "Terminating gesture.\n",
                       static_cast<int>(up));
            Terminate(frame, result);
        }
        return;
    }
    if (c == 1) {
        if (lock) {
            CorvTrace2(3, "OneFingerTapDrag::ProcessFrame(FingerUpWhileDragging, 1 finger): drag lock. New state = "
                          "FingerDownWhileDragLock\n");
            Report(frame, result, gestureOngoing);
            m_state = FingerDownWhileDragLock;
            m_dragLockDownTime = t;
        } else if (up < maximumLift) {
            CorvTrace2(3, "OneFingerTapDrag::ProcessFrame(FingerUpWhileDragging, 1 finger): down after %d ms. New state "
                          "= InProgressOneFingerTapDrag\n",
                       static_cast<int>(up));
            Report(frame, result, gestureOngoing);
            m_state = InProgressOneFingerTapDrag;
            m_edgeTracker.Reset();
        } else {
            CorvTrace2(3, "OneFingerTapDrag::ProcessFrame(FingerUpWhileDragging, 1 finger): down after %d ms, too long. "
                          "Terminating gesture.\n",
                       static_cast<int>(up));
            Terminate(frame, result);
        }
        return;
    }
    CorvTrace2(3, "OneFingerTapDrag::ProcessFrame(FingerUpWhileDragging, %d fingers): adding fingers terminates the "
                  "gesture.\n",
               c);
    Terminate(frame, result);
}

void OneFingerTapDrag::FrameFingerDownWhileDragLock(Context& cx) {
    const TouchFramePtr& frame = cx.frame;
    GestureInfo& result = *cx.result;
    const int c = frame->PointCount();
    const int p = cx.previous ? cx.previous->PointCount() : 0;
    ManageTemporaryDragLock(frame, result);
    if (!DragLockActive()) {
        CorvTrace2(3, "OneFingerTapDrag::ProcessFrame(FingerDownWhileDragLock(%d fingers). Drag lock was disabled. New "
                      "state = InProgressOneFingerTapDrag\n",
                   c);
        Report(frame, result, gestureOngoing);
        m_state = InProgressOneFingerTapDrag;
        m_edgeTracker.Reset();
        return;
    }
    if (frame->Clicking()) {
        CorvTrace2(3, "OneFingerTapDrag::ProcessFrame(FingerDownWhileDragLock, %d fingers): button pressed. Ending "
                      "gesture.\n",
                   c);
        Terminate(frame, result);
        return;
    }
    const uint64_t down = frame->TimeStamp() - m_dragLockDownTime;
    const uint64_t maximumTap = static_cast<uint64_t>(Int(ONE_FINGER_TAPDRAG_MAXIMUM_TAP_TIME_TO_END));
    if (c == 0 && p == 1) {
        if (down > maximumTap) {
            CorvTrace2(3, "OneFingerTapDrag::ProcessFrame(FingerDownWhileDragLock, 1 => 0 finger): tap too long. New "
                          "State = FingerUpWhileDragging\n");
            Report(frame, result, gestureOngoing);
            m_state = FingerUpWhileDragging;
        } else {
            CorvTrace2(3, "OneFingerTapDrag::ProcessFrame(FingerDownWhileDragLock, 1 => 0 finger): tap detected. Ending "
                          "gesture.\n");
            Terminate(frame, result);
        }
        return;
    }
    if (c == 1) {
        if (down > maximumTap) {
            CorvTrace2(3, "OneFingerTapDrag::ProcessFrame(FingerDownWhileDragLock, 1 finger): finger down too long (%d "
                          "ms). New state = InProgressOneFingerTapDrag\n",
                       static_cast<int>(down));
            Report(frame, result, gestureOngoing);
            m_state = InProgressOneFingerTapDrag;
            m_edgeTracker.Reset();
        } else {
            CorvTrace2(3, "OneFingerTapDrag::ProcessFrame(FingerDownWhileDragLock, 1 finger): down for %d ms, waiting "
                          "for potential tap...\n",
                       static_cast<int>(down));
        }
        return;
    }
    if (c >= 2) {
        CorvTrace2(3, "OneFingerTapDrag::ProcessFrame(FingerDownWhileDragLock, %d fingers): too many fingers. Ending "
                      "gesture.\n",
                   c);
        Terminate(frame, result);
    }
}

// ---- helpers ----

void OneFingerTapDrag::SetConfidence(double value) {
    m_confidence = value;
    Engine()->SetProperty<double>(ONE_FINGER_TAPDRAG_CONFIDENCE, value);
}

void OneFingerTapDrag::Report(const TouchFramePtr& frame, GestureInfo& result, eGestureStatus status) {
    result.gestureId = GestureTapDrag;
    result.status = status;
    result.initialDirection = directionNone;
    result.x = result.y = result.deltaX = result.deltaY = 0.0;
    const TouchFramePtr previous = Engine()->PreviousFrame();
    vector2f move;
    int index = -1;
    if (previous && frame->CalculateBiggestMove(previous, move, index, -1)) {
        const TouchPoint point = frame->Point(index);
        result.x = point.x;
        result.y = point.y;
        result.deltaX = move.x;
        result.deltaY = move.y;
    }
    result.confidence = m_confidence;
}

void OneFingerTapDrag::Terminate(const TouchFramePtr& frame, GestureInfo& result) {
    CorvTrace2(3, "OneFingerTapDrag::TerminateGesture() newState = NoGesture\n");
    SetConfidence(0.0);
    result.confidence = 0.0;
    Report(frame, result, gestureStopped);
    m_state = NoGesture;
    Engine()->ResumeAllGestures(GestureTapDrag);
}

void OneFingerTapDrag::ManageTemporaryDragLock(const TouchFramePtr& frame, GestureInfo& result) {
    if (!Engine()->GetProperty<bool>(ONE_FINGER_TAPDRAG_TEMPORARY_DRAGLOCK)) return;
    if (frame->PointCount() > 0 && m_state == FingerDownWhileDragLock) {
        CorvTrace2(3, "OneFingerTapDrag::ManageTemporaryDragLock(). Finger on the pad. Disabling temporary drag lock.\n");
        Engine()->SetProperty<bool>(ONE_FINGER_TAPDRAG_TEMPORARY_DRAGLOCK, false);
        return;
    }
    const uint64_t engaged = frame->TimeStamp() - m_liftTime;
    const uint64_t timeout = static_cast<uint64_t>(Int(ONE_FINGER_TAPDRAG_TEMPORARY_DRAGLOCK_TIMEOUT));
    if (engaged < timeout) {
        CorvTrace2(3, "OneFingerTapDrag::ManageTemporaryDragLock(). Temporary drag lock engaged for %d ms. Expires in "
                      "%d ms.\n",
                   static_cast<int>(engaged), static_cast<int>(timeout - engaged));
        result.callbackDelay = static_cast<uint32_t>(timeout - engaged);
        CorvTrace2(3, "  -- requesting a callback in %d [ms].\n", static_cast<int>(result.callbackDelay));
    } else {
        CorvTrace2(3, "OneFingerTapDrag::ManageTemporaryDragLock(). Temporary drag lock expired after %d ms.\n",
                   static_cast<int>(engaged));
        Engine()->SetProperty<bool>(ONE_FINGER_TAPDRAG_TEMPORARY_DRAGLOCK, false);
    }
}

void OneFingerTapDrag::EngageTemporaryDragLock(const TouchFramePtr& frame, GestureInfo& result) {
    CorvTrace2(3, "  -- setting ONE_FINGER_TAPDRAG_TEMPORARY_DRAGLOCK to true.\n");
    Engine()->SetProperty<bool>(ONE_FINGER_TAPDRAG_TEMPORARY_DRAGLOCK, true);
    result.callbackDelay = static_cast<uint32_t>(Int(ONE_FINGER_TAPDRAG_TEMPORARY_DRAGLOCK_TIMEOUT));
    CorvTrace2(3, "  -- requesting a callback in %d [ms].\n", static_cast<int>(result.callbackDelay));
    m_liftTime = frame->TimeStamp();
}

} // namespace gesture
