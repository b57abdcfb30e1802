/*
 * Turns the movement of one finger into cursor reports. While a finger is tracked, the distance it
 * moves adds up as confidence, which StartGesture needs before it lets the gesture run. A running
 * gesture reports the biggest move of a frame until the fingers lift or lie still, or a stop is
 * requested. Calls are wrapped in a Context and sent by Dispatch to the handler of the current
 * state, which leaves its reply in answer or its report in info. Starting also sets the flick
 * switch, which a stopped report releases.
 */
#include "CrossPlatform/GestureLibrary/OneFingerCursorRecognizer.h"

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

namespace {
// The flick recognizers' switch that other gestures hold while they run.
constexpr uint32_t kFlickTemporaryDisable = 1309;
} // namespace

OneFingerCursorRecognizer::OneFingerCursorRecognizer(GestureEngineImpl* engine) : RecognizerMachine(engine) {
    CorvTrace2(3, "OneFingerCursorRecognizer::OneFingerCursorRecognizer() initial state = NoGesture\n");
    RegisterProperties(engine, Gesture1FingerCursor, kProperties);
}

const char* OneFingerCursorRecognizerMachine::StateName(eRecognizerState state) {
    switch (state) {
    case NoGesture: return "NoGesture";
    case TrackingOneFingerCursor: return "TrackingOneFingerCursor";
    case InProgress: return "InProgress";
    case StopRequested: return "StopRequested";
    }
    return "unknown state";
}

const char* OneFingerCursorRecognizerMachine::EventName(eEvent event) {
    switch (event) {
    case FrameEvent: return "Frame";
    case StartEvent: return "StartGesture";
    case StopRequestEvent: return "RequestStopGesture";
    case ResumeEvent: return "Resume";
    case ResetEvent: return "Reset";
    }
    return "unknown event";
}

void OneFingerCursorRecognizer::ProcessFrame(const TouchFramePtr& frame, GestureInfo& info) {
    GestureRecognizer::ProcessFrame(frame, info);
    if (!Engine()->GetProperty<bool>(MOVE_GESTURE_ENABLE)) return;
    if (IsBlocked()) {
        CorvTrace2(4, "OneFingerCursorRecognizer::ProcessFrame(): we are blocked.\n");
        return;
    }
    if (!frame) return;
    Context context{frame, &info};
    Dispatch(FrameEvent, context);
}

bool OneFingerCursorRecognizer::StartGesture(const TouchFramePtr& frame) {
    Context context{frame, nullptr};
    Dispatch(StartEvent, context);
    return context.answer;
}

// There is no GestureInfo to fill here, so the request only sets StopRequested and the next frame
// handled sends the stopped report. Stop and reset events carry an empty frame and null info,
// which their handlers must not use.
bool OneFingerCursorRecognizer::RequestStopGesture() {
    static const TouchFramePtr none;
    Context context{none, nullptr};
    Dispatch(StopRequestEvent, context);
    return context.answer;
}

void OneFingerCursorRecognizer::Resume(const TouchFramePtr& frame) {
    Context context{frame, nullptr};
    // CommonResume acts only while IsBlocked() holds, so it runs before the base class handles the
    // resume.
    Dispatch(ResumeEvent, context);
    GestureRecognizer::Resume(frame);
}

void OneFingerCursorRecognizer::Reset() {
    static const TouchFramePtr none;
    Context context{none, nullptr};
    Dispatch(ResetEvent, context);
}

bool OneFingerCursorRecognizer::IsExclusive(std::vector<eGestureId>& allowed) {
    allowed.clear();
    // Outside InProgress the list stays empty and nothing is claimed. While running, the gesture
    // is exclusive except for two taps, joined by six more gestures as long as the countdown set
    // in CommonStart is not zero.
    if (m_state != InProgress) return false;
    allowed.push_back(Gesture2Fingers3rdFingerTap);
    allowed.push_back(Gesture3Fingers4thFingerTap);
    if (m_nonExclusiveCountdown != 0) {
        for (eGestureId g : {Gesture4FingerHorizontalSwipe, Gesture4FingerVerticalSwipe, Gesture4FingerSpreadPinch,
                             Gesture2FingerSpreadPinch, GestureRotate, Gesture2FingerEdgeSwipe}) {
            allowed.push_back(g);
        }
    }
    return true;
}

void OneFingerCursorRecognizer::Dispatch(eEvent event, Context& context) {
    switch (m_state) {
    case NoGesture: HandleNoGesture(event, context); break;
    case TrackingOneFingerCursor: HandleTracking(event, context); break;
    case InProgress: HandleInProgress(event, context); break;
    case StopRequested: HandleStopRequested(event, context); break;
    }
}

void OneFingerCursorRecognizer::HandleNoGesture(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent:
        // Tracking begins only with exactly one finger; two fingers landing together are ignored
        // until a frame shows one.
        if (context.frame->PointCount() != 1) return;
        CorvTrace2(3, "OneFingerCursorRecognizer::ProcessFrame(1 finger): new state = TrackingOneFingerCursor\n");
        ChangeState(TrackingOneFingerCursor);
        SetConfidence(0.0);
        ReportGesture(context.frame, *context.info, gestureTracking);
        return;
    case StartEvent: CommonStart(context); return;
    case StopRequestEvent:
        CorvTrace2(3, "OneFingerCursorRecognizer::RequestStopGesture()\n.");
        ChangeState(StopRequested);
        context.answer = true;
        return;
    case ResumeEvent: CommonResume(context); return;
    case ResetEvent: return;  // only a tracking confidence is reset
    }
    Impossible(event);
}

void OneFingerCursorRecognizer::HandleTracking(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: {
        const int n = context.frame->PointCount();
        if (n == 0) {
            CorvTrace2(3, "OneFingerCursorRecognizer::ProcessFrame(0 finger): new state = NoGesture\n");
            ChangeState(NoGesture);
            SetConfidence(0.0);
            return;
        }
        const TouchFramePtr previous = Engine()->PreviousFrame();
        const double d = context.frame->WeightedDistance(previous).length();
        // Only one-finger frames add confidence. Moves of 0.5 and 0.3 with one finger give 0.8; a
        // move of 0.4 with two fingers adds 0, so the 0.8 is kept rather than reset.
        const double factor = n == 1 ? 1.0 : 0.0;
        SetConfidence(m_confidence + factor * d);
        ReportGesture(context.frame, *context.info, gestureTracking);
        CorvTrace2(3, "OneFingerCursorRecognizer::ProcessFrame(%d finger): dist=%g factor=%g confidence=%g\n", n, d,
                   factor, m_confidence);
        return;
    }
    case StartEvent: CommonStart(context); return;
    case StopRequestEvent:
        CorvTrace2(3, "OneFingerCursorRecognizer::RequestStopGesture()\n.");
        ChangeState(StopRequested);
        context.answer = true;
        return;
    case ResumeEvent: CommonResume(context); return;
    case ResetEvent:
        CorvTrace2(3, "OneFingerCursorRecognizer::Reset(). Resetting confidence to 0.0\n");
        SetConfidence(0.0);
        return;
    }
    Impossible(event);
}

void OneFingerCursorRecognizer::HandleInProgress(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: {
        const TouchFramePtr& frame = context.frame;
        const TouchFramePtr previous = Engine()->PreviousFrame();
        const int n = frame->PointCount();
        const int p = previous ? previous->PointCount() : 0;
        ManageCountdown(frame, previous, m_nonExclusiveCountdown);
        // The lock covers the time when extra fingers are down: 1 => 2 sets it, 3 => 2 keeps it
        // and 2 => 1 clears it. Unlocking comes before the motion test, so that test applies again
        // in this same frame.
        if (p >= 2 && n == 1 && m_locked) {
            CorvTrace2(3, "OneFingerCursorRecognizer::ProcessFrame(InProgress, %d = > %d fingers): unlocking.\n", p, 1);
            m_locked = false;
        }
        // With any = false, PointsMoved answers true when no finger moved beyond the distance, so
        // this branch means the fingers lay still. An empty frame has no points to compare and,
        // given a previous frame, also answers true: an unlocked lift leaves here through
        // TrackingOneFingerCursor, and the next empty frame leads to NoGesture.
        if (!m_locked && n <= 2 &&
            PointsMoved(frame, false, Engine()->GetProperty<double>(MOVE_MAXIMUM_DISTANCE_OUT))) {
            CorvTrace2(3,
                       "OneFingerCursorRecognizer::ProcessFrame(InProgress, %d fingers): not enough motion, new state "
                       "= TrackingOneFingerCursor\n",
                       n);
            ChangeState(TrackingOneFingerCursor);
            SetConfidence(0.0);
            ReportGesture(frame, *context.info, gestureStopped);
            Engine()->ResumeAllGestures(Gesture1FingerCursor);
            return;
        }
        // Locking after the motion test means the frame that brings the second finger is still
        // tested. On later frames, resting fingers do not end the gesture while it is locked.
        if (n > 1 && p == 1) {
            CorvTrace2(3, "OneFingerCursorRecognizer::ProcessFrame(InProgress, %d => %d fingers): locking.\n", 1, n);
            m_locked = true;
        }
        // Reached by a lift while locked, such as 2 => 0 in one frame, or when there is no
        // previous frame to compare with.
        if (n == 0) {
            CorvTrace2(3, "OneFingerCursorRecognizer::ProcessFrame(InProgress, 0 fingers): new state = NoGesture\n");
            // Confidence is cleared before the report, which copies it into info. The stopped
            // report precedes ResumeAllGestures, so the flick switch is already released when the
            // others resume.
            SetConfidence(0.0);
            ChangeState(NoGesture);
            ReportGesture(frame, *context.info, gestureStopped);
            Engine()->ResumeAllGestures(Gesture1FingerCursor);
            return;
        }
        ReportGesture(frame, *context.info, gestureOngoing);
        return;
    }
    case StartEvent: CommonStart(context); return;
    case StopRequestEvent:
        CorvTrace2(3, "OneFingerCursorRecognizer::RequestStopGesture()\n.");
        ChangeState(StopRequested);
        context.answer = true;
        return;
    case ResumeEvent: CommonResume(context); return;
    case ResetEvent: return;
    }
    Impossible(event);
}

void OneFingerCursorRecognizer::HandleStopRequested(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent:
        CorvTrace2(3, "OneFingerCursorRecognizer::ProcessFrame(StopRequested, %d fingers): new state = NoGesture\n",
                   context.frame->PointCount());
        // The first frame handled after the request ends the gesture, whatever its finger count. A
        // finger still down can be tracked again from the following frame.
        SetConfidence(0.0);
        ChangeState(NoGesture);
        ReportGesture(context.frame, *context.info, gestureStopped);
        Engine()->ResumeAllGestures(Gesture1FingerCursor);
        return;
    case StartEvent: CommonStart(context); return;
    case StopRequestEvent:
        CorvTrace2(3, "OneFingerCursorRecognizer::RequestStopGesture()\n.");
        context.answer = true;
        return;
    case ResumeEvent: CommonResume(context); return;
    case ResetEvent: return;
    }
    Impossible(event);
}

void OneFingerCursorRecognizer::CommonStart(Context& context) {
    const int n = context.frame ? context.frame->PointCount() : 0;
    // A finger that has not moved may not start the gesture, but the state is kept, so later
    // movement can still make it eligible.
    if (m_confidence == 0.0 && m_state == TrackingOneFingerCursor) {
        CorvTrace2(3, "OneFingerCursorRecognizer::StartGesture(%d fingers): cannot start with 0.0 confidence.\n", n);
        context.answer = false;
        return;
    }
    if (m_state == TrackingOneFingerCursor && n == 1) {
        CorvTrace2(3, "OneFingerCursorRecognizer::StartGesture(%d fingers): new state = InProgress\n", n);
        ChangeState(InProgress);
        Engine()->SetProperty<bool>(kFlickTemporaryDisable, true);
        const int duration = Engine()->GetProperty<int>(MOVE_NONEXCLUSIVE_DURATION);
        // A negative duration counts as 0; cast directly, -1 would become 4294967295 and leave the
        // gesture non-exclusive.
        m_nonExclusiveCountdown = duration > 0 ? static_cast<uint32_t>(duration) : 0;
        context.answer = true;
        return;
    }
    CorvTrace2(3,
               "OneFingerCursorRecognizer::StartGesture(%d fingers): cannot start with >1 fingers. New state = "
               "NoGesture\n",
               n);
    ChangeState(NoGesture);
    context.answer = false;
}

void OneFingerCursorRecognizer::CommonResume(Context& context) {
    if (!IsBlocked()) return;
    // Confidence restarts at 0, so movement before the resume does not count. The other branch
    // takes a null frame, an empty one or several fingers.
    if (context.frame && context.frame->PointCount() == 1) {
        CorvTrace2(4, "OneFingerCursorRecognizer::Resume(1 finger): new state = TrackingOneFingerCursor\n");
        SetConfidence(0.0);
        ChangeState(TrackingOneFingerCursor);
    } else {
        CorvTrace2(4, "OneFingerCursorRecognizer::Resume(0 fingers): new state = NoGesture\n");
        SetConfidence(0.0);
        ChangeState(NoGesture);
    }
    m_locked = false;
}

void OneFingerCursorRecognizer::ChangeState(eRecognizerState state) {
    m_state = state;
    // The lock matters only to InProgress; clearing it in these two states makes the next gesture
    // start unlocked.
    if (state == NoGesture || state == TrackingOneFingerCursor) m_locked = false;
}

// Keeps the member and the engine's MOVE_CONFIDENCE equal; assigning m_confidence directly would
// leave the property stale.
void OneFingerCursorRecognizer::SetConfidence(double confidence) {
    m_confidence = confidence;
    Engine()->SetProperty<double>(MOVE_CONFIDENCE, confidence);
}

bool OneFingerCursorRecognizer::PointsMoved(const TouchFramePtr& frame, bool any, double distance) const {
    const TouchFramePtr previous = Engine()->PreviousFrame();
    if (!previous || !frame) return false;
    // The smaller count keeps the index valid in both frames; a finger beyond it is not measured.
    const int count = std::min(frame->PointCount(), previous->PointCount());
    for (int i = 0; i < count; ++i) {
        const double moved = frame->Distance(i, previous);
        if (any) {
            if (moved >= distance) {
                CorvTrace2(4, "GestureEngineImpl::PointsMoved distance = %f\n", moved);
                return true;
            }
        } else if (moved > distance) {
            return false;
        }
    }
    return !any;
}

void OneFingerCursorRecognizer::ReportGesture(const TouchFramePtr& frame, GestureInfo& info, eGestureStatus status) {
    info.gestureId = Gesture1FingerCursor;
    info.status = status;
    info.initialDirection = directionNone;
    info.confidence = m_confidence;
    info.x = info.y = info.deltaX = info.deltaY = 0.0;
    vector2f move;
    int index = -1;
    const TouchFramePtr previous = Engine()->PreviousFrame();
    // Position and move stay 0 unless there is a previous frame and CalculateBiggestMove succeeds;
    // the position is then that of the finger it picked.
    if (previous && frame->CalculateBiggestMove(previous, move, index, -1)) {
        const TouchPoint point = frame->Point(index);
        info.x = point.x;
        info.y = point.y;
        info.deltaX = move.x;
        info.deltaY = move.y;
    }
    // Releases the switch set in CommonStart; tracking and ongoing reports leave it as it is.
    if (status == gestureStopped) Engine()->SetProperty<bool>(kFlickTemporaryDisable, false);
}

} // namespace gesture
