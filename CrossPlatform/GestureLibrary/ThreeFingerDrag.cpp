#include "CrossPlatform/GestureLibrary/ThreeFingerDrag.h"

#include <cmath>

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

namespace {
constexpr double kThreeFingerThreshold = 0.02;
constexpr double kFewerFingersThreshold = 1.0;
constexpr double kWinFactor = 1.05;
constexpr double kReducedCountFactor = 0.3;

int PointCountOf(const TouchFramePtr& frame) { return frame ? frame->PointCount() : 0; }
} // namespace

ThreeFingerDrag::ThreeFingerDrag(GestureEngineImpl* engine) : RecognizerMachine(engine), m_angleTracker(engine) {
    CorvTrace2(3, "ThreeFingerDrag::ThreeFingerDrag() initial state = NoGesture\n");
    RegisterProperties(engine, Gesture3FingerDrag, kProperties);
}

const char* ThreeFingerDragMachine::StateName(eRecognizerState state) {
    switch (state) {
    case NoGesture: return "NoGesture";
    case TrackingThreeFingerDrag: return "TrackingThreeFingerDrag";
    case InProgressThreeFingerDrag: return "InProgressThreeFingerDrag";
    case FingersUpWhileDragging: return "FingersUpWhileDragging";
    case FingersDownTransition: return "FingersDownTransition";
    case FingerDownWhileDragLock: return "FingerDownWhileDragLock";
    }
    return "unknown state";
}

const char* ThreeFingerDragMachine::EventName(eEvent event) {
    switch (event) {
    case FrameEvent: return "Frame";
    case StartEvent: return "StartGesture";
    case ResumeEvent: return "Resume";
    }
    return "unknown event";
}

void ThreeFingerDrag::ProcessFrame(const TouchFramePtr& frame, GestureInfo& info) {
    GestureRecognizer::ProcessFrame(frame, info);
    if (IsBlocked()) {
        CorvTrace2(4, "ThreeFingerDrag::ProcessFrame(): we are blocked.\n");
        return;
    }
    if (!Engine()->GetProperty<bool>(THREE_FINGER_DRAG_ENABLE)) return;
    if (!frame) return;
    Context context{frame, &info};
    Dispatch(FrameEvent, context);
}

bool ThreeFingerDrag::StartGesture(const TouchFramePtr& frame) {
    Context context{frame, nullptr};
    Dispatch(StartEvent, context);
    return context.answer;
}

void ThreeFingerDrag::Resume(const TouchFramePtr& frame) {
    Context context{frame, nullptr};
    Dispatch(ResumeEvent, context);
    GestureRecognizer::Resume(frame);
}

bool ThreeFingerDrag::IsExclusive(std::vector<eGestureId>& allowed) {
    allowed.clear();
    if (m_state != InProgressThreeFingerDrag) return false;
    if (m_nonExclusiveCountdown > 0) {
        allowed.push_back(Gesture4FingerVerticalSwipe);
        allowed.push_back(Gesture4FingerHorizontalSwipe);
        allowed.push_back(Gesture4FingerSpreadPinch);
    }
    return true;
}

void ThreeFingerDrag::Dispatch(eEvent event, Context& context) {
    switch (m_state) {
    case NoGesture: HandleNoGesture(event, context); return;
    case TrackingThreeFingerDrag: HandleTracking(event, context); return;
    case InProgressThreeFingerDrag: HandleInProgress(event, context); return;
    case FingersUpWhileDragging: HandleFingersUp(event, context); return;
    case FingersDownTransition: HandleTransition(event, context); return;
    case FingerDownWhileDragLock: HandleFingerDownWhileLocked(event, context); return;
    }
    Impossible(event);
}

void ThreeFingerDrag::HandleNoGesture(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: {
        const int n = context.frame->PointCount();
        if (n == 0) {
            CorvTrace2(3, "ThreeFingerDrag::ProcessFrame(NoGesture, %d fingers): no change\n", 0);
            return;
        }
        if (n > 3) {
            CorvTrace2(3, "ThreeFingerDrag::ProcessFrame(NoGesture, %d fingers): too many fingers, no change\n", n);
            return;
        }
        CorvTrace2(3, "ThreeFingerDrag::ProcessFrame(NoGesture, %d fingers): New state = TrackingThreeFingerDrag\n", n);
        StartTracking();
        m_state = TrackingThreeFingerDrag;
        ReportGesture(context.frame, *context.info, gestureTracking);
        return;
    }
    case StartEvent: context.answer = false; return;
    case ResumeEvent: CommonResume(context); return;
    }
    Impossible(event);
}

void ThreeFingerDrag::HandleTracking(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: Track(context.frame, *context.info); return;
    case StartEvent: {
        CorvTrace2(3, "ThreeFingerDrag::StartGesture(): new state = InProgressThreeFingerDrag\n");
        m_state = InProgressThreeFingerDrag;
        const int duration = Engine()->GetProperty<int>(THREE_FINGER_DRAG_NONEXCLUSIVE_DURATION);
        m_nonExclusiveCountdown = duration > 0 ? static_cast<uint32_t>(duration) : 0;
        context.answer = true;
        return;
    }
    case ResumeEvent: CommonResume(context); return;
    }
    Impossible(event);
}

void ThreeFingerDrag::HandleInProgress(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: {
        const TouchFramePtr& frame = context.frame;
        GestureInfo& info = *context.info;
        const int n = frame->PointCount();
        CorvTrace2(3, "3F drag - ");
        ManageCountdown(frame, Engine()->PreviousFrame(), m_nonExclusiveCountdown);
        const bool lock = DragLock();
        if (lock && frame->Clicking()) {
            CorvTrace2(3, "ThreeFingerDrag::ProcessFrame(InProgressThreeFingerDrag, %d fingers): button pressed. Ending "
                          "gesture.\n",
                       n);
            TerminateGesture(frame, info);
            return;
        }
        if (n == 0) {
            if (lock) {
                CorvTrace2(3, "ThreeFingerDrag::ProcessFrame(InProgressThreeFingerDrag, no fingers, drag lock): new "
                              "state = FingersUpWhileDragging\n");
            } else {
                CorvTrace2(3, "ThreeFingerDrag::ProcessFrame(InProgressThreeFingerDrag, no fingers, no drag lock): new "
                              "state = FingersUpWhileDragging\n");
                info.callbackDelay = static_cast<uint32_t>(LiftLimit());
            }
            m_liftTime = frame->TimeStamp();
            ReportGesture(frame, info, gestureOngoing);
            m_state = FingersUpWhileDragging;
            return;
        }
        ReportGesture(frame, info, gestureOngoing);
        return;
    }
    case StartEvent: context.answer = false; return;
    case ResumeEvent: CommonResume(context); return;
    }
    Impossible(event);
}

void ThreeFingerDrag::HandleFingersUp(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: FingersUp(context.frame, *context.info); return;
    case StartEvent: context.answer = false; return;
    case ResumeEvent: CommonResume(context); return;
    }
    Impossible(event);
}

void ThreeFingerDrag::HandleTransition(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: Transition(context.frame, *context.info); return;
    case StartEvent: context.answer = false; return;
    case ResumeEvent: CommonResume(context); return;
    }
    Impossible(event);
}

void ThreeFingerDrag::HandleFingerDownWhileLocked(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: FingerDownWhileLocked(context.frame, *context.info); return;
    case StartEvent: context.answer = false; return;
    case ResumeEvent: CommonResume(context); return;
    }
    Impossible(event);
}

void ThreeFingerDrag::CommonResume(Context& context) {
    if (!IsBlocked()) return;
    if (PointCountOf(context.frame) == 3) {
        CorvTrace2(4, "ThreeFingerDrag::Resume(3 fingers): new state = TrackingThreeFingerDrag\n");
        StartTracking();
        m_state = TrackingThreeFingerDrag;
        return;
    }
    CorvTrace2(4, "ThreeFingerDrag::Resume(!= 3 fingers): new state = NoGesture\n");
    m_state = NoGesture;
}

void ThreeFingerDrag::Track(const TouchFramePtr& frame, GestureInfo& info) {
    const TouchFramePtr previous = Engine()->PreviousFrame();
    const int n = frame->PointCount();
    const int m = PointCountOf(previous);
    if (n == 0) {
        CorvTrace2(3, "ThreeFingerDrag::ProcessFrame(TrackingThreeFingerDrag, %d fingers): new state = NoGesture\n", 0);
        SetConfidence(0.0);
        m_state = NoGesture;
        return;
    }
    if (n > 3 || n < m) {
        CorvTrace2(3, "ThreeFingerDrag::ProcessFrame(TrackingThreeFingerDrag, %d fingers): too many fingers or "
                      "incorrect sequence. New state = NoGesture\n",
                   n);
        SetConfidence(0.0);
        m_state = NoGesture;
        return;
    }
    if (previous) {
        const TouchFramePtr a = Engine()->Clone(frame);
        const TouchFramePtr b = Engine()->Clone(previous);
        if (a && b) {
            a->AddRejectedFingersBack();
            b->AddRejectedFingersBack();
            if (!TouchFrame::FingerIdsMatchAllFingers(a, b)) {
                CorvTrace2(3, "ThreeFingerDrag::ProcessFrame(%d fingers): ids have changed. Resetting confidence to "
                              "0.0.\n",
                           n);
                m_confidence = 0.0;
            }
        }
    }
    const double d = previous ? frame->WeightedDistance(previous).length() : 0.0;
    m_travel += d;
    double fc = 1.0;
    double fa = 1.0;
    if (n == 1) {
        fc = m_travel < Engine()->GetProperty<double>(THREE_FINGER_DRAG_MAX_ONE_FINGER) ? 1.0 : kReducedCountFactor;
    } else {
        if (n == 2 && m_travel >= Engine()->GetProperty<double>(THREE_FINGER_DRAG_MAX_ONETWO_FINGER)) {
            fc = kReducedCountFactor;
        }
        m_angleTracker.OnTouchFrame(frame);
        const double b = m_angleTracker.GetBiggestAngleBetweenDisplacementVectors(frame);
        const double w = Engine()->GetProperty<double>(THREE_FINGER_DRAG_WORST_ANGLE_BETWEEN_MOTION_VECTORS);
        // A worst angle of 0 leaves no room: its quotient counts as 0.
        fa = b > w || w == 0.0 ? 0.0 : (w - b) / w;
        CorvTrace2(3, "  -- 3 F drag angle = %f deg, angle factor = %f\n", b * 180.0 / kPi, fa);
    }
    SetConfidence(m_confidence + d * fc * fa);
    CorvTrace2(3, "ThreeFingerDrag::ProcessFrame(TrackingThreeFingerDrag, %d fingers): dist=%g travel=%g factor=%g, "
                  "confidence=%f\n",
               n, d, m_travel, fc, m_confidence);
    ReportGesture(frame, info, gestureTracking);
}

void ThreeFingerDrag::FingersUp(const TouchFramePtr& frame, GestureInfo& info) {
    const int n = frame->PointCount();
    const int m = PreviousCount();
    const uint64_t now = frame->TimeStamp();
    if (DragLock()) {
        if (frame->Clicking()) {
            CorvTrace2(3, "ThreeFingerDrag::ProcessFrame(FingersUpWhileDragging, %d fingers): button pressed. Ending "
                          "gesture.\n",
                       n);
            TerminateGesture(frame, info);
        } else if (n == 1 && m == 0) {
            m_downTime = now;
            CorvTrace2(3, "ThreeFingerDrag::ProcessFrame(FingersUpWhileDragging, 0 => %d fingers, drag lock): new state "
                          "= FingerDownWhileDragLock\n",
                       1);
            ReportGesture(frame, info, gestureOngoing);
            m_state = FingerDownWhileDragLock;
        } else if (n == 2 && m == 0) {
            m_downTime = now;
            CorvTrace2(3, "ThreeFingerDrag::ProcessFrame(FingersUpWhileDragging, 0 => %d fingers, drag lock): new state "
                          "= FingersDownTransition\n",
                       2);
            ReportGesture(frame, info, gestureOngoing);
            m_state = FingersDownTransition;
        } else if (n == 3 && m == 0) {
            CorvTrace2(3, "ThreeFingerDrag::ProcessFrame(FingersUpWhileDragging, 3 fingers, drag lock). New state = "
                          "InProgressThreeFingerDrag\n");
            ReportGesture(frame, info, gestureOngoing);
            m_state = InProgressThreeFingerDrag;
        } else if (n == 4) {
            CorvTrace2(3, "ThreeFingerDrag::ProcessFrame(FingersUpWhileDragging, %d fingers, drag lock): Terminating "
                          "gesture.\n",
                       n);
            TerminateGesture(frame, info);
        }
        return;
    }
    if ((n == 1 || n == 2) && m == 0) {
        m_downTime = now;
        CorvTrace2(3, "ThreeFingerDrag::ProcessFrame(FingersUpWhileDragging, 0 => %d fingers, no drag lock): new state "
                      "= FingersDownTransition\n",
                   n);
        ReportGesture(frame, info, gestureOngoing);
        m_state = FingersDownTransition;
        return;
    }
    if (n == 3 && m == 0) {
        const uint64_t t = now - m_liftTime;
        if (t > LiftLimit()) {
            CorvTrace2(3, "ThreeFingerDrag::ProcessFrame(FingersUpWhileDragging, 3 fingers, no drag lock): up for too "
                          "long (%d ms). Terminating gesture.\n",
                       static_cast<int>(t));
            TerminateGesture(frame, info);
            return;
        }
        CorvTrace2(3, "ThreeFingerDrag::ProcessFrame(FingersUpWhileDragging, 3 fingers, no drag lock): after %d ms. New "
                      "state = InProgressThreeFingerDrag\n",
                   static_cast<int>(t));
        ReportGesture(frame, info, gestureOngoing);
        m_state = InProgressThreeFingerDrag;
        return;
    }
    if (n == 3 && m > 0) return;
    CorvTrace2(3, "ThreeFingerDrag::ProcessFrame(FingersUpWhileDragging, %d fingers, no drag lock): Terminating "
                  "gesture.\n",
               n);
    TerminateGesture(frame, info);
}

void ThreeFingerDrag::Transition(const TouchFramePtr& frame, GestureInfo& info) {
    const int n = frame->PointCount();
    const bool lock = DragLock();
    const uint64_t now = frame->TimeStamp();
    const uint64_t e = now - m_downTime;
    const uint64_t t = now - m_liftTime;
    if (lock && frame->Clicking()) {
        CorvTrace2(3, "ThreeFingerDrag::ProcessFrame(FingerDownTransition, %d fingers): button pressed. Ending "
                      "gesture.\n",
                   n);
        TerminateGesture(frame, info);
        return;
    }
    if (n == 0) {
        CorvTrace2(3, lock ? "ThreeFingerDrag::ProcessFrame(FingersDownTransition, no fingers, drag lock): terminating "
                             "gesture.\n"
                           : "ThreeFingerDrag::ProcessFrame(FingersDownTransition, no fingers, no drag lock): "
                             "terminating gesture.\n");
        TerminateGesture(frame, info);
        return;
    }
    if (n == 1 || n == 2) {
        const int limit = Engine()->GetProperty<int>(THREE_FINGER_DOWN_TRANSITION_TIME);
        if (e > static_cast<uint64_t>(limit > 0 ? limit : 0)) {
            CorvTrace2(3, "ThreeFingerDrag::ProcessFrame(FingersDownTransition, %d fingers): transition too long(%d "
                          "ms). Terminating gesture.\n",
                       n, static_cast<int>(e));
            TerminateGesture(frame, info);
            return;
        }
        CorvTrace2(3, "ThreeFingerDrag::ProcessFrame(FingersDownTransition, %d fingers): transition in progress (%d "
                      "ms).\n",
                   n, static_cast<int>(e));
        ReportGesture(frame, info, gestureOngoing);
        return;
    }
    if (n == 3) {
        if (lock) {
            CorvTrace2(3, "ThreeFingerDrag::ProcessFrame(FingersDownTransition, %d fingers, drag lock): fingers down "
                          "after %d ms. New state = InProgressThreeFingerDrag\n",
                       3, static_cast<int>(t));
        } else if (t > LiftLimit()) {
            CorvTrace2(3, "ThreeFingerDrag::ProcessFrame(FingersDownTransition, %d fingers, no drag lock): fingers down "
                          "after too long (%d ms). Terminating gesture.\n",
                       3, static_cast<int>(t));
            TerminateGesture(frame, info);
            return;
        } else {
            CorvTrace2(3, "ThreeFingerDrag::ProcessFrame(FingersDownTransition, %d fingers, no drag lock): fingers down "
                          "after %d ms. New state = InProgressThreeFingerDrag\n",
                       3, static_cast<int>(t));
        }
        ReportGesture(frame, info, gestureOngoing);
        m_state = InProgressThreeFingerDrag;
        return;
    }
    CorvTrace2(3, "ThreeFingerDrag::ProcessFrame(FingersDownTransition, %d fingers, no drag lock): too many fingers. "
                  "Terminating gesture.\n",
               n);
    TerminateGesture(frame, info);
}

void ThreeFingerDrag::FingerDownWhileLocked(const TouchFramePtr& frame, GestureInfo& info) {
    if (!DragLock()) return;
    const int n = frame->PointCount();
    const int m = PreviousCount();
    if (frame->Clicking()) {
        CorvTrace2(3, "ThreeFingerDrag::ProcessFrame(FingerDownWhileDragLock, %d fingers): button pressed. Ending "
                      "gesture.\n",
                   n);
        TerminateGesture(frame, info);
        return;
    }
    if (n == 0 && m == 1) {
        CorvTrace2(3, "ThreeFingerDrag::ProcessFrame(FingerDownWhileDragLock, 1 => 0 fingers): lifted finger. "
                      "Terminating gesture.\n");
        TerminateGesture(frame, info);
        return;
    }
    if (n == 1 && m == 1) {
        const double d = frame->Distance(0, Engine()->PreviousFrame());
        if (d <= Engine()->GetProperty<double>(THREE_FINGER_DRAG_ONE_FINGER_MINIMUM_DISTANCE)) {
            CorvTrace2(3, "ThreeFingerDrag::ProcessFrame(FingerDownWhileDragLock, 1 finger): finger didn't move enough "
                          "(%g).\n",
                       d);
            ReportGesture(frame, info, gestureOngoing);
            return;
        }
        CorvTrace2(3, "ThreeFingerDrag::ProcessFrame(FingerDownWhileDragLock, 1 finger): finger moved enough (%g). "
                      "Terminating gesture.\n",
                   d);
        TerminateGesture(frame, info);
        return;
    }
    if ((n == 2 || n == 3) && m == 1) {
        CorvTrace2(3, "ThreeFingerDrag::ProcessFrame(FingerDownWhileDragLock, 1 => %d fingers): maybe transition to 3 "
                      "fingers. New state = FingersDownTransition\n",
                   n);
        ReportGesture(frame, info, gestureOngoing);
        m_state = FingersDownTransition;
    }
}

void ThreeFingerDrag::StartTracking() {
    SetConfidence(0.0);
    m_travel = 0.0;
    m_angleTracker.Reset();
    m_angleTracker.SetMinimumDisplacement(Engine()->GetProperty<double>(THREE_FINGER_DRAG_MINIMUM_DISTANCE_FOR_ANGLE));
}

void ThreeFingerDrag::SetConfidence(double confidence) {
    m_confidence = confidence;
    Engine()->SetProperty<double>(THREE_FINGER_DRAG_CONFIDENCE, confidence);
}

void ThreeFingerDrag::TerminateGesture(const TouchFramePtr& frame, GestureInfo& info) {
    CorvTrace2(3, "ThreeFingerDrag::TerminateGesture(%d fingers): new state = NoGesture\n", frame->PointCount());
    SetConfidence(0.0);
    ReportGesture(frame, info, gestureStopped);
    m_state = NoGesture;
    Engine()->ResumeAllGestures(Gesture3FingerDrag);
}

void ThreeFingerDrag::ReportGesture(const TouchFramePtr& frame, GestureInfo& info, eGestureStatus status) {
    info.gestureId = Gesture3FingerDrag;
    info.status = status;
    const vector2f centroid = frame->Centroid();
    info.x = centroid.x;
    info.y = centroid.y;
    info.confidence = m_confidence;
    info.startThreshold = frame->PointCount() > 2 ? kThreeFingerThreshold : kFewerFingersThreshold;
    info.winFactor = kWinFactor;
    const TouchFramePtr previous = Engine()->PreviousFrame();
    const int n = frame->PointCount();
    if (!previous || n == 0 || previous->PointCount() == 0 || n > previous->PointCount()) return;
    vector2f move;
    int index = -1;
    if (!frame->CalculateBiggestMove(previous, move, index, -1)) return;
    const double minimum = Engine()->GetProperty<double>(THREE_FINGER_MINIMUM_MOTION);
    info.deltaX = std::fabs(move.x) < minimum ? 0.0 : move.x;
    info.deltaY = std::fabs(move.y) < minimum ? 0.0 : move.y;
    const uint64_t dt = frame->TimeStamp() - previous->TimeStamp();
    if (dt != 0) {
        info.velocityX = info.deltaX / (static_cast<double>(dt) / 1000.0);
        info.velocityY = info.deltaY / (static_cast<double>(dt) / 1000.0);
    }
}

bool ThreeFingerDrag::DragLock() const { return Engine()->GetProperty<bool>(THREE_FINGER_DRAG_LOCK_ENABLED); }

uint64_t ThreeFingerDrag::LiftLimit() const {
    const int limit = Engine()->GetProperty<int>(THREE_FINGER_DRAG_MAXIMUM_LIFT_TIME_WHILE_DRAGGING);
    return limit > 0 ? static_cast<uint64_t>(limit) : 0;
}

int ThreeFingerDrag::PreviousCount() const { return PointCountOf(Engine()->PreviousFrame()); }

} // namespace gesture
