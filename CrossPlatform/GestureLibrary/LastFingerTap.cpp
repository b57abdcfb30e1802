#include "CrossPlatform/GestureLibrary/LastFingerTap.h"

#include <algorithm>

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

LastFingerTap::LastFingerTap(GestureEngineImpl* engine, uint64_t fingers, const PropertyIds& ids,
                             bool reportAsTracking)
    : RecognizerMachine(engine), m_fingers(fingers), m_ids(ids), m_bReportAsTracking(reportAsTracking) {
    CorvTrace2(3, "LastFingerTap::LastFingerTap() initial state = NoGesture\n");
}

const char* LastFingerTapMachine::StateName(eRecognizerState state) {
    switch (state) {
    case NoGesture: return "NoGesture";
    case TrackingLastFingerTap: return "TrackingLastFingerTap";
    case LastFingerDown: return "LastFingerDown";
    case LastFingerUp: return "LastFingerUp";
    case RequiresLiftOff: return "RequiresLiftOff";
    }
    return "unknown state";
}

const char* LastFingerTapMachine::EventName(eEvent event) {
    switch (event) {
    case FrameEvent: return "Frame";
    case StartEvent: return "StartGesture";
    case ResumeEvent: return "Resume";
    case ResetEvent: return "Reset";
    }
    return "unknown event";
}

void LastFingerTap::BeginTracking() { m_state = TrackingLastFingerTap; }

// ---- engine calls ----

void LastFingerTap::ProcessFrame(const TouchFramePtr& frame, GestureInfo& result) {
    GestureRecognizer::ProcessFrame(frame, result);
    if (IsBlocked()) {
        CorvTrace2(4, "%s::ProcessFrame(): we are blocked.\n", GetRecognizerClassName());
        return;
    }
    if (!frame) return;
    const TouchFramePtr previous = Engine()->PreviousFrame();
    if (frame->Clicking()) {
        CorvTrace2(3, "%s::ProcessFrame(): user pressed (or is pressing) button. We should not report a tap.\n",
                   GetRecognizerClassName());
        ChangeState(RequiresLiftOff, frame);
    } else if (previous && previous->Clicking()) {
        CorvTrace2(3, "%s::ProcessFrame(): user released button. We should not report a tap.\n",
                   GetRecognizerClassName());
        ChangeState(RequiresLiftOff, frame);
    }
    Context context{frame, &result};
    Dispatch(FrameEvent, context);
}

bool LastFingerTap::StartGesture(const TouchFramePtr& frame) {
    Context context{frame, nullptr};
    Dispatch(StartEvent, context);
    return true;
}

void LastFingerTap::Resume(const TouchFramePtr& frame) {
    Context context{frame, nullptr};
    Dispatch(ResumeEvent, context);
    GestureRecognizer::Resume(frame);
}

void LastFingerTap::Reset() {
    static const TouchFramePtr none;
    Context context{none, nullptr};
    Dispatch(ResetEvent, context);
}

// ---- state machine ----

void LastFingerTap::Dispatch(eEvent event, Context& context) {
    switch (m_state) {
    case NoGesture: HandleNoGesture(event, context); return;
    case TrackingLastFingerTap: HandleTracking(event, context); return;
    case LastFingerDown: HandleLastFingerDown(event, context); return;
    case LastFingerUp: HandleLastFingerUp(event, context); return;
    case RequiresLiftOff: HandleRequiresLiftOff(event, context); return;
    }
    CorvTrace2(1, "%s: bug: event %s in unknown state %u\n", GetRecognizerClassName(), EventName(event),
               static_cast<unsigned>(m_state));
}

void LastFingerTap::HandleNoGesture(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: FrameNoGesture(context.frame); return;
    case StartEvent: return;  // nothing was reported to start
    case ResumeEvent: CommonResume(context); return;
    case ResetEvent: CommonReset(); return;
    }
}

void LastFingerTap::HandleTracking(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: FrameTracking(context.frame, *context.result); return;
    case StartEvent: return;
    case ResumeEvent: CommonResume(context); return;
    case ResetEvent: CommonReset(); return;
    }
}

void LastFingerTap::HandleLastFingerDown(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: FrameLastFingerDown(context.frame, *context.result); return;
    case StartEvent: CommonStart(context); return;
    case ResumeEvent: CommonResume(context); return;
    case ResetEvent: CommonReset(); return;
    }
}

void LastFingerTap::HandleLastFingerUp(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: FrameLastFingerUp(context.frame, *context.result); return;
    case StartEvent: CommonStart(context); return;
    case ResumeEvent: CommonResume(context); return;
    case ResetEvent: CommonReset(); return;
    }
}

void LastFingerTap::HandleRequiresLiftOff(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: FrameRequiresLiftOff(context.frame, *context.result); return;
    case StartEvent: return;
    case ResumeEvent: CommonResume(context); return;
    case ResetEvent: CommonReset(); return;
    }
}

void LastFingerTap::CommonStart(Context& context) {
    const char* name = GetRecognizerClassName();
    const char* state = StateName(m_state);
    CorvTrace2(3, "%s::StartGesture(%s), setting m_bTapReported = true\n", name, state);
    m_bTapReported = true;
    const int n = context.frame ? context.frame->PointCount() : 0;
    if (static_cast<uint64_t>(n) == m_fingers - 1) {
        CorvTrace2(3, "%s::StartGesture(%s, %d fingers): new state = TrackingLastFingerTap\n", name, state, n);
        m_state = TrackingLastFingerTap;
        StartTracking();
    } else {
        CorvTrace2(3, "%s::StartGesture(%s, %d fingers): new state = NoGesture\n", name, state, n);
        m_state = NoGesture;
    }
}

void LastFingerTap::CommonResume(Context& context) {
    if (!IsBlocked()) return;
    const int n = context.frame ? context.frame->PointCount() : 0;
    if (static_cast<uint64_t>(n) == m_fingers - 1) {
        CorvTrace2(3, "%s::Resume(%d fingers): new state = TrackingLastFingerTap\n", GetRecognizerClassName(), n);
        m_state = TrackingLastFingerTap;
        StartTracking();
    } else {
        CorvTrace2(3, "%s::Resume(! = %d fingers): new state = NoGesture\n", GetRecognizerClassName(),
                   static_cast<int>(m_fingers - 1));
        m_state = NoGesture;
    }
}

void LastFingerTap::CommonReset() {
    CorvTrace2(3, "%s::Reset(). New state = NoGesture\n", GetRecognizerClassName());
    m_state = NoGesture;
}

void LastFingerTap::ChangeState(eRecognizerState state, const TouchFramePtr& frame) {
    const uint64_t t = frame ? frame->TimeStamp() : 0;
    if (state == RequiresLiftOff) {
        m_requiresLiftOffTime = t;
        if (m_state == RequiresLiftOff) {
            CorvTrace2(3, "%s::ChangeState(RequiresLiftOff): remaining in RequiresLiftOff state at time: %d.\n",
                       GetRecognizerClassName(), static_cast<int>(t));
        } else {
            m_state = RequiresLiftOff;
            CorvTrace2(3, "%s::ChangeState(RequiresLiftOff): entering RequiresLiftOff state at time: %d.\n",
                       GetRecognizerClassName(), static_cast<int>(t));
        }
        return;
    }
    if (m_state == RequiresLiftOff) {
        CorvTrace2(3, "%s::ChangeState(): exiting RequiresLiftOff state.\n", GetRecognizerClassName());
        m_requiresLiftOffTime = 0;
    }
    m_state = state;
}

// ---- helpers ----

void LastFingerTap::SetConfidence(double value) {
    m_confidence = value;
    if (m_ids.confidence != kNoConfidenceProperty) Engine()->SetProperty<double>(m_ids.confidence, value);
}

void LastFingerTap::StartTracking() {
    SetConfidence(0.0);
    m_lastFingerTravel = 0.0;
    CorvTrace2(3, "%s::StartTracking(). Setting m_nLastFingerId to -1.\n", GetRecognizerClassName());
    m_nLastFingerId = -1;
}

void LastFingerTap::StoreTapCoordinates(const TouchFramePtr& frame) {
    if (m_nLastFingerId == -1) return;
    // The tapping finger has usually left the frame that shows the lift (the
    // other fingers stay down): its last position is in the previous frame.
    TouchFramePtr source = frame;
    if (frame->PointCount() == 0 || !frame->HasFingerId(m_nLastFingerId)) source = Engine()->PreviousFrame();
    if (!source || !source->HasFingerId(m_nLastFingerId)) return;
    const TouchPoint p = source->PointFromId(m_nLastFingerId);
    m_tapX = p.x;
    m_tapY = p.y;
}

bool LastFingerTap::TooThick(const TouchPoint& point) const {
    const double thickness = Engine()->GetProperty<double>(m_ids.thickness);
    return point.width > thickness || point.height > thickness;
}

void LastFingerTap::FillTap(GestureInfo& result) const {
    result.gestureId = GestureId();
    result.x = m_tapX;
    result.y = m_tapY;
    if (m_bReportAsTracking) result.startThreshold = 0.5;
}

// ---- frames, by state ----

void LastFingerTap::FrameNoGesture(const TouchFramePtr& frame) {
    const int c = frame->PointCount();
    if (static_cast<uint64_t>(c) != m_fingers - 1) return;
    CorvTrace2(3, "%s::ProcessFrame(NoGesture, %d fingers): new state = TrackingLastFingerTap\n",
               GetRecognizerClassName(), c);
    m_state = TrackingLastFingerTap;
    StartTracking();
    m_trackingStartTime = frame->TimeStamp();
}

void LastFingerTap::FrameTracking(const TouchFramePtr& frame, GestureInfo& result) {
    const char* name = GetRecognizerClassName();
    const TouchFramePtr previous = Engine()->PreviousFrame();
    const int c = frame->PointCount();
    const int p = previous ? previous->PointCount() : 0;
    const int n = static_cast<int>(m_fingers);
    if (m_bTapReported) {
        CorvTrace2(3, "%s::ProcessFrame(TrackingLastFingerTap): m_bTapReported was true. Stopping tap gesture\n", name);
        FillTap(result);
        result.status = gestureStopped;
        m_bTapReported = false;
    }
    const std::vector<int> added = frame->AddedPoints(previous);
    const int total = frame->TotalPointCount();
    const int previousTotal = previous ? previous->TotalPointCount() : 0;
    CorvTrace2(3, "%s::ProcesssFrame(TrackingLastFingerTap): real previous count = %d, real current count = %d\n", name,
               previousTotal, total);
    const uint64_t t = frame->TimeStamp();
    if (total == previousTotal + 1 && c == n && p == n - 1) {
        const uint64_t elapsed = t - m_trackingStartTime;
        const int minimum = Engine()->GetProperty<int>(m_ids.minimumTrackingTime);
        if (static_cast<int64_t>(elapsed) >= minimum) {
            CorvTrace2(3, "%s::ProcessFrame(TrackingLastFingerTap, %d => %d fingers): new state = LastFingerDown\n",
                       name, p, c);
            m_state = LastFingerDown;
            m_lastFingerDownTime = t;
            m_bInertiaScrollingInProgressWhenLastFingerAdded = Engine()->InertiaScrollingInProgress();
            CorvTrace2(3, "%s::ProcessFrame m_bInertiaScrollingInProgressWhenLastFingerAdded=%s\n", name,
                       m_bInertiaScrollingInProgressWhenLastFingerAdded ? "true" : "false");
            if (added.size() == 1) {
                m_nLastFingerId = added[0];
                m_lastFingerTravel = 0.0;
                CorvTrace2(3, "%s::ProcessFrame(TrackingLastFingerTap): 1 finger (id: %d) was added. Distance = %f\n",
                           name, m_nLastFingerId, m_lastFingerTravel);
            }
        } else {
            CorvTrace2(3, "%s::ProcessFrame(TrackingLastFingerTap): last finger too soon (%d < %d), new state = "
                          "NoGesture\n",
                       name, static_cast<int>(elapsed), minimum);
            m_state = NoGesture;
        }
        return;
    }
    if (c != n - 1) {
        CorvTrace2(3, "%s::ProcessFrame(TrackingLastFingerTap): new state = NoGesture\n", name);
        m_state = NoGesture;
    }
}

void LastFingerTap::FrameLastFingerDown(const TouchFramePtr& frame, GestureInfo& result) {
    const char* name = GetRecognizerClassName();
    const TouchFramePtr previous = Engine()->PreviousFrame();
    const int c = frame->PointCount();
    const int p = previous ? previous->PointCount() : 0;
    const int n = static_cast<int>(m_fingers);
    const int total = frame->TotalPointCount();
    const int previousTotal = previous ? previous->TotalPointCount() : 0;
    const uint64_t t = frame->TimeStamp();
    const double thickness = Engine()->GetProperty<double>(m_ids.thickness);
    const double maximumDistance = Engine()->GetProperty<double>(m_ids.maximumDistance);
    const int maximumTap = Engine()->GetProperty<int>(m_ids.maximumTapTime);

    if (c < n - 1) {
        CorvTrace2(3, "%s::ProcessFrame(LastFingerDown, < %d fingers): new state = NoGesture\n", name, n - 1);
        m_state = NoGesture;
        return;
    }
    if (p == n && c == n - 1 && total == previousTotal - 1) {
        const int64_t down = static_cast<int64_t>(t - m_lastFingerDownTime);
        bool tooThick = false;
        if (m_nLastFingerId != -1 && previous) {
            const TouchPoint point = previous->PointFromId(m_nLastFingerId);
            if (TooThick(point)) {
                tooThick = true;
                CorvTrace2(3, "%s::ProcessFrame(LastFingerDown, %d => %d fingers): tapping finger too thick (%f, %f), "
                              "maximum is %f\n",
                           name, p, c, point.width, point.height, thickness);
                m_state = TrackingLastFingerTap;
                StartTracking();
            }
        }
        CorvTrace2(3, "%s::ProcessFrame m_bInertiaScrollingInProgressWhenLastFingerAdded == %s\n", name,
                   m_bInertiaScrollingInProgressWhenLastFingerAdded ? "true" : "false");
        if (tooThick || m_bInertiaScrollingInProgressWhenLastFingerAdded) return;
        const int minimumTap = Engine()->GetProperty<int>(m_ids.minimumTapTime);
        if (down < minimumTap || down > maximumTap) {
            CorvTrace2(3, "%s::ProcessFrame(LastFingerDown, %d => %d fingers): tap too %s (%d ms), new state = "
                          "TrackingLastFingerTap\n",
                       name, p, c, down > maximumTap ? "slow" : "fast", static_cast<int>(down));
            m_state = TrackingLastFingerTap;
            StartTracking();
            return;
        }
        if (m_lastFingerTravel >= maximumDistance) {
            CorvTrace2(3, "%s::ProcessFrame(LastFingerDown, %d => %d fingers): distance too high (%f), new state = "
                          "TrackingLastFingerTap\n",
                       name, p, c, m_lastFingerTravel);
            m_state = TrackingLastFingerTap;
            StartTracking();
            return;
        }
        CorvTrace2(3, "%s::ProcessFrame(LastFingerDown, %d => %d fingers): %d down, 1 finger tap detected (%d ms). "
                      "Confidence = %f\n",
                   name, p, c, n - 1, static_cast<int>(down), m_confidence);
        StoreTapCoordinates(frame);
        const int wait = Engine()->GetProperty<int>(m_ids.timeBeforeReporting);
        if (wait != 0) {
            m_tapTime = t;
            FillTap(result);
            result.callbackDelay = static_cast<uint32_t>(std::max(0, wait));
            result.hint = 1;
            if (m_bReportAsTracking) {
                result.status = gestureTracking;
                result.confidence = m_confidence;
            } else {
                result.status = gestureStopped;
                result.confidence = 0.0;
            }
            CorvTrace2(3, "%s::ProcessFrame(LastFingerDown): we have to wait for %d ms before reporting tap. New state "
                          "= LastFingerUp.\n",
                       name, wait);
            m_state = LastFingerUp;
        } else {
            SetConfidence(m_confidence + 0.5);
            CorvTrace2(3, "   - reporting finger tap as gestureTracking\n");
            FillTap(result);
            result.status = gestureTracking;
            result.confidence = m_bReportAsTracking ? m_confidence : kNonExclusiveConfidence;
            result.callbackDelay = static_cast<uint32_t>(std::max(0, maximumTap));
        }
        return;
    }
    if (c == n && previous) {
        bool thick = false;
        if (m_nLastFingerId != -1) {
            m_lastFingerTravel += frame->DistanceFromId(m_nLastFingerId, previous);
            CorvTrace2(3, "%s::ProcessFrame(LastFingerDown, %d fingers): distance traveled = %f\n", name, c,
                       m_lastFingerTravel);
            const TouchPoint point = frame->PointFromId(m_nLastFingerId);
            if (TooThick(point)) {
                thick = true;
                CorvTrace2(3, "%s::ProcessFrame(LastFingerDown, %d fingers): tapping finger too thick (%f, %f), "
                              "maximum is %f\n",
                           name, c, point.width, point.height, thickness);
                SetConfidence(0.0);
            }
        }
        if (!thick) {
            const int64_t down = static_cast<int64_t>(t - m_lastFingerDownTime);
            if (down > maximumTap) {
                SetConfidence(0.0);
            } else if (m_lastFingerTravel < maximumDistance) {
                SetConfidence(m_confidence + frame->WeightedDistance(previous).length());
            } else {
                CorvTrace2(3, "%s::ProcessFrame(LastFingerDown, %d fingers): exceeded maximum distance.\n", name, c);
                SetConfidence(0.0);
            }
        }
        if (m_bReportAsTracking) {
            FillTap(result);
            result.status = gestureTracking;
            result.confidence = m_confidence;
        }
        return;
    }
    if (c > n) {
        CorvTrace2(3, "%s::ProcessFrame(LastFingerDown, > %d fingers): new state = NoGesture\n", name, n);
        m_state = NoGesture;
    }
}

void LastFingerTap::FrameLastFingerUp(const TouchFramePtr& frame, GestureInfo& result) {
    const char* name = GetRecognizerClassName();
    const int wait = std::max(0, Engine()->GetProperty<int>(m_ids.timeBeforeReporting));
    const uint64_t up = frame->TimeStamp() - m_tapTime;
    if (frame->PointCount() == 0) {
        if (up >= static_cast<uint64_t>(wait)) {
            CorvTrace2(3, "%s::ProcessFrame(LastFingerUp, 0 fingers): fingers remained lifted for %d ms. Triggering a "
                          "tap.\n",
                       name, static_cast<int>(up));
            if (m_bReportAsTracking) {
                SetConfidence(m_confidence + 0.5);
                result.confidence = m_confidence;
            } else {
                result.confidence = kNonExclusiveConfidence;
            }
            result.callbackDelay = static_cast<uint32_t>(std::max(0, Engine()->GetProperty<int>(m_ids.maximumTapTime)));
            result.status = gestureTracking;
        } else {
            const uint32_t remaining = static_cast<uint32_t>(static_cast<uint64_t>(wait) - up);
            CorvTrace2(3, "%s::ProcessFrame(LastFingerUp, 0 fingers): waiting to see if finger was lifted long "
                          "enough... (for now: %d ms)\n",
                       name, static_cast<int>(up));
            CorvTrace2(3, "  requesting another callback in %d ms\n", static_cast<int>(remaining));
            result.callbackDelay = remaining;
            if (m_bReportAsTracking) {
                result.status = gestureTracking;
                result.confidence = m_confidence;
            } else {
                result.status = gestureStopped;
                result.confidence = 0.0;
            }
        }
        FillTap(result);
        return;
    }
    if (up <= static_cast<uint64_t>(wait)) {
        CorvTrace2(3, "%s::ProcessFrame(AllFingersUp, %d fingers): fingers down, too quickly. New state = "
                      "RequiresLiftOff\n",
                   name, frame->PointCount());
        // Set directly: the lift-off timer keeps what it held.
        m_state = RequiresLiftOff;
    }
}

void LastFingerTap::FrameRequiresLiftOff(const TouchFramePtr& frame, GestureInfo& result) {
    const char* name = GetRecognizerClassName();
    const uint64_t t = frame->TimeStamp();
    const uint64_t elapsed = t >= m_requiresLiftOffTime ? t - m_requiresLiftOffTime : 0;
    const int swallow = std::max(0, Engine()->GetProperty<int>(m_ids.swallowTime));
    if (elapsed >= static_cast<uint64_t>(swallow)) {
        if (frame->PointCount() > 0) {
            CorvTrace2(3, "%s::ProcessFrame(RequiresLiftOff, > 0 fingers): waiting for liftoff...\n", name);
            return;
        }
        CorvTrace2(3, "%s::ProcessFrame(RequiresLiftOff, 0 fingers): new state = NoGesture\n", name);
        if (m_fingers == 1) {
            ChangeState(TrackingLastFingerTap, frame);
            StartTracking();
        } else {
            ChangeState(NoGesture, frame);
        }
        return;
    }
    CorvTrace2(3, "%s::ProcessFrame(RequiresLiftOff): %d ms have elapsed. Need at least %d ms.\n", name,
               static_cast<int>(elapsed), swallow);
    const uint64_t floor = 3ull * frame->GetSamplingPeriod() / 2;
    const uint32_t delay = static_cast<uint32_t>(std::max<uint64_t>(static_cast<uint64_t>(swallow) - elapsed, floor));
    CorvTrace2(3, "%s::RequestCallback() requesting a callback in %d ms\n", name, static_cast<int>(delay));
    result.callbackDelay = delay;
    result.confidence = 0.0;
    result.gestureId = GestureEngineEvent;
    result.status = gestureCancelled;
}

} // namespace gesture
