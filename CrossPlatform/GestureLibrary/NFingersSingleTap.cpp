/*
 * Recognizes a tap by a fixed number of fingers, feeding touch frames to a four-state machine.
 * ProcessFrame gathers the finger counts of the current and previous frames, and Dispatch routes
 * them, or a start or resume event, to the handler of the current state. m_tapStartTime first
 * marks when the fingers landed and, after the lift, when they left. A tap is confirmed only after
 * a wait with no fingers down, so the handlers ask for later frames through callbackDelay.
 * StartGesture then ends that wait and leaves a stop for a following frame to report.
 */
#include "CrossPlatform/GestureLibrary/NFingersSingleTap.h"

#include <algorithm>

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

NFingersSingleTap::NFingersSingleTap(GestureEngineImpl* engine, uint64_t fingers, const PropertyIds& ids)
    : RecognizerMachine(engine), m_fingers(fingers), m_ids(ids) {
    // GetRecognizerClassName() is pure virtual in this class and must not be called while this
    // constructor runs, so the trace uses a fixed name.
    CorvTrace2(3, "NFingersSingleTap::NFingersSingleTap() initial state = NoGesture\n");
}

const char* NFingersSingleTapMachine::StateName(eRecognizerState state) {
    switch (state) {
    case NoGesture: return "NoGesture";
    case TrackingNFingersSingleTap: return "TrackingNFingersSingleTap";
    case AllFingersUp: return "AllFingersUp";
    case RequiresLiftOff: return "RequiresLiftOff";
    }
    return "unknown state";
}

const char* NFingersSingleTapMachine::EventName(eEvent event) {
    switch (event) {
    case FrameEvent: return "Frame";
    case StartEvent: return "StartGesture";
    case ResumeEvent: return "Resume";
    }
    return "unknown event";
}

// Limits are looked up in the engine at each use, so a changed property applies even to a tap
// already under way.
int NFingersSingleTap::IntProperty(uint32_t id) const { return Engine()->GetProperty<int>(id); }

void NFingersSingleTap::ProcessFrame(const TouchFramePtr& frame, GestureInfo& result) {
    GestureRecognizer::ProcessFrame(frame, result);
    if (!Engine()->GetProperty<bool>(m_ids.enable) || !frame) return;
    // A blocked recognizer ignores frames except in RequiresLiftOff: there it must still see the
    // fingers leave, or it would stay in that state after the lift.
    if (IsBlocked() && m_state != RequiresLiftOff) {
        CorvTrace2(4, "%s::ProcessFrame(): we are blocked.\n", GetRecognizerClassName());
        return;
    }
    FrameArgs args{frame, Engine()->PreviousFrame()};
    args.c = frame->PointCount();
    args.total = frame->TotalPointCount();
    args.p = args.previous ? args.previous->PointCount() : 0;
    args.previousTotal = args.previous ? args.previous->TotalPointCount() : 0;
    args.result = &result;
    // A click spoils the tap in any state. The state changes before Dispatch, so this same frame
    // is handled as RequiresLiftOff, and if it holds no fingers the machine is back in NoGesture
    // at once.
    if (m_state != RequiresLiftOff && frame->Clicking()) {
        CorvTrace2(3, "%s::ProcessFrame(): user is clicking. New state = RequiresLiftOff\n", GetRecognizerClassName());
        m_state = RequiresLiftOff;
    }
    Dispatch(FrameEvent, frame, &args);
}

// Answers true in every state, though only AllFingersUp reacts to the event.
bool NFingersSingleTap::StartGesture(const TouchFramePtr& frame) {
    Dispatch(StartEvent, frame, nullptr);
    return true;
}

void NFingersSingleTap::Resume(const TouchFramePtr& frame) {
    // CommonResume acts only while IsBlocked() holds, so the event goes out before the base class
    // handles the resume.
    Dispatch(ResumeEvent, frame, nullptr);
    GestureRecognizer::Resume(frame);
}

void NFingersSingleTap::Dispatch(eEvent event, const TouchFramePtr& frame, FrameArgs* args) {
    switch (m_state) {
    case NoGesture: HandleNoGesture(event, frame, args); return;
    case TrackingNFingersSingleTap: HandleTracking(event, frame, args); return;
    case AllFingersUp: HandleAllFingersUp(event, frame, args); return;
    case RequiresLiftOff: HandleRequiresLiftOff(event, frame, args); return;
    }
    CorvTrace2(1, "%s: bug: event %s in unknown state %u\n", GetRecognizerClassName(), EventName(event),
               static_cast<unsigned>(m_state));
}

void NFingersSingleTap::HandleNoGesture(eEvent event, const TouchFramePtr& frame, FrameArgs* args) {
    switch (event) {
    case FrameEvent: FrameNoGesture(*args); return;
    case StartEvent: return;
    case ResumeEvent: CommonResume(frame); return;
    }
}

void NFingersSingleTap::HandleTracking(eEvent event, const TouchFramePtr& frame, FrameArgs* args) {
    switch (event) {
    case FrameEvent: FrameTracking(*args); return;
    case StartEvent: return;
    case ResumeEvent: CommonResume(frame); return;
    }
}

void NFingersSingleTap::HandleAllFingersUp(eEvent event, const TouchFramePtr& frame, FrameArgs* args) {
    switch (event) {
    case FrameEvent: FrameAllFingersUp(*args); return;
    case StartEvent:
        CorvTrace2(3, "%s::StartGesture(AllFingersDown): new state = NoGesture\n", GetRecognizerClassName());
        m_state = NoGesture;
        // A start call has no GestureInfo to fill, so the stop waits for the next frame handled in
        // NoGesture. The flag outlives a detour through RequiresLiftOff.
        m_bReportStop = true;
        return;
    case ResumeEvent: CommonResume(frame); return;
    }
}

void NFingersSingleTap::HandleRequiresLiftOff(eEvent event, const TouchFramePtr& frame, FrameArgs* args) {
    switch (event) {
    case FrameEvent: FrameRequiresLiftOff(*args); return;
    case StartEvent: return;
    case ResumeEvent: CommonResume(frame); return;
    }
}

void NFingersSingleTap::CommonResume(const TouchFramePtr& frame) {
    if (!IsBlocked()) return;
    // Fingers already down may have landed while frames were being ignored, so they must leave
    // before a new tap can count. A null frame counts as no fingers.
    const int points = frame ? frame->PointCount() : 0;
    if (points == 0) {
        CorvTrace2(4, "%s::Resume(0 fingers): new state = NoGesture\n", GetRecognizerClassName());
        m_state = NoGesture;
    } else {
        CorvTrace2(4, "%s::Resume(%d fingers): new state = RequiresLiftOff\n", GetRecognizerClassName(), points);
        m_state = RequiresLiftOff;
    }
}

void NFingersSingleTap::StopReport(GestureInfo& result) {
    result.gestureId = GestureId();
    result.status = gestureStopped;
    result.x = m_gestureX;
    result.y = m_gestureY;
    m_bReportStop = false;
}

void NFingersSingleTap::FrameNoGesture(FrameArgs& a) {
    const char* name = GetRecognizerClassName();
    const int n = static_cast<int>(m_fingers);
    const uint64_t t = a.frame->TimeStamp();
    if (m_bReportStop) {
        CorvTrace2(3, "%s::ProcessFrame(NoGesture): reporting a stop.\n", name);
        StopReport(*a.result);
    }
    // The clock starts at first contact, even if fewer than N fingers land. With N = 3, a frame 0
    // => 1 at 100 ms sets the stamp and 1 => 3 at 120 ms starts tracking, so down time counts from
    // 100.
    if (a.c > 0 && a.p == 0 && a.total > a.previousTotal && a.c <= n) {
        m_tapStartTime = t;
        CorvTrace2(3, "%s::ProcessFrame(NoGesture, 0 => %d fingers): keeping time stamp (%d ms),\n", name, a.c,
                   static_cast<int>(t));
    }
    // The total must grow by exactly as much as the number of fingers down. With N = 3, a change 2
    // => 3 whose total rises by 2 is refused: 2 does not equal 1, as when one finger lifts while
    // two land.
    if (a.total > a.previousTotal && a.c > a.p && a.c == n && a.total - a.previousTotal == a.c - a.p) {
        CorvTrace2(3, "%s::ProcessFrame(NoGesture, %d fingers): new state = TrackingNFingersSingleTap\n", name, a.c);
        m_state = TrackingNFingersSingleTap;
        m_fingerTravel.Clear();
        // The tap is reported where the fingers were when the N-th one landed.
        const vector2f centroid = a.frame->Centroid();
        m_gestureX = centroid.x;
        m_gestureY = centroid.y;
    }
}

void NFingersSingleTap::FrameTracking(FrameArgs& a) {
    const char* name = GetRecognizerClassName();
    const int n = static_cast<int>(m_fingers);
    const uint64_t t = a.frame->TimeStamp();
    const int maximumDown = IntProperty(m_ids.maximumDownTime);
    if (a.c == 0) {
        const double travel = m_fingerTravel.Maximum(*this, GetRecognizerClassName());
        const double maximumDistance = Engine()->GetProperty<double>(m_ids.maximumDistance);
        // Travel must stay strictly below the limit. A failure here or in the time test goes
        // straight to NoGesture, since no finger is left to wait for.
        if (travel >= maximumDistance) {
            CorvTrace2(3, "   - %s maximum finger travel of %g exceeded allowed distance %g. New state = NoGesture\n",
                       name, travel, maximumDistance);
            m_state = NoGesture;
            return;
        }
        CorvTrace2(3, "   - %s maximum finger travel of %g within allowed distance %g\n", name, travel,
                   maximumDistance);
        const int64_t down = static_cast<int64_t>(t - m_tapStartTime);
        const int minimumDown = IntProperty(m_ids.minimumDownTime);
        // Both ends of the window pass: with 50 - 300 ms, lifts after 50 and 300 ms are accepted,
        // 49 and 301 are not.
        if (down > maximumDown || down < minimumDown) {
            CorvTrace2(3, "%s::ProcessFrame(TrackingNFingersSingleTap, 0 fingers): fingers up after %d ms, but allowed "
                          "(%d - %d ms). New state = NoGesture\n",
                       name, static_cast<int>(down), minimumDown, maximumDown);
            m_state = NoGesture;
            return;
        }
        CorvTrace2(3, "%s::ProcessFrame(TrackingNFingersSingleTap, 0 fingers after %d ms): new state = AllFingersUp\n",
                   name, static_cast<int>(down));
        // From here on the stamp holds the lift time, which FrameAllFingersUp measures from.
        m_tapStartTime = t;
        const int maximumUp = IntProperty(m_ids.maximumUpTime);
        GestureInfo& r = *a.result;
        // Even a zero wait needs one more frame to confirm the tap, so a sampling period is
        // requested instead of 0.
        r.callbackDelay = maximumUp > 0 ? static_cast<uint32_t>(maximumUp) : a.frame->GetSamplingPeriod();
        r.gestureId = GestureId();
        r.status = gestureStopped;
        r.x = m_gestureX;
        r.y = m_gestureY;
        m_state = AllFingersUp;
        return;
    }
    // Fewer than N fingers is fine here, as they may leave one by one; more than N ends the
    // attempt.
    if (a.c > n) {
        CorvTrace2(3, "%s::ProcessFrame(TrackingNFingersSingleTap, > %d fingers): new state = RequiresLiftOff\n", name,
                   n);
        m_state = RequiresLiftOff;
        return;
    }
    const int64_t down = static_cast<int64_t>(t - m_tapStartTime);
    if (down <= maximumDown) {
        CorvTrace2(3, "%s::ProcessFrame(TrackingNFingersSingleTap, 1-%d fingers): waiting for finger lift.\n", name, n);
        m_fingerTravel.Accumulate(a.frame, a.previous);
        if (m_bReportStop) {
            CorvTrace2(3, "%s::ProcessFrame(TrackingNFingersSingleTap): reporting a stop.\n", name);
            StopReport(*a.result);
        }
    } else {
        CorvTrace2(3, "%s::ProcessFrame(TrackingNFingersSingleTap, < %d fingers): waiting for finger lift for too long "
                      "(%d ms). New state = RequiresLiftOff\n",
                   name, n, static_cast<int>(down));
        m_state = RequiresLiftOff;
    }
}

void NFingersSingleTap::FrameAllFingersUp(FrameArgs& a) {
    const char* name = GetRecognizerClassName();
    const int64_t up = static_cast<int64_t>(a.frame->TimeStamp() - m_tapStartTime);
    const int maximumUp = IntProperty(m_ids.maximumUpTime);
    GestureInfo& r = *a.result;
    if (a.c == 0) {
        // The state is not changed here: further empty frames report the candidate again, and
        // StartGesture is what moves on to NoGesture.
        if (up >= maximumUp) {
            CorvTrace2(3, "%s::ProcessFrame(AllFingersUp, 0 fingers): fingers remained lifted for %d ms. Triggering a "
                          "tap.\n",
                       name, static_cast<int>(up));
            r.gestureId = GestureId();
            r.status = gestureTracking;
            r.confidence = 1.0;
            r.callbackDelay = static_cast<uint32_t>(std::max(0, IntProperty(m_ids.maximumDownTime)));
            r.x = m_gestureX;
            r.y = m_gestureY;
        } else {
            CorvTrace2(3, "%s::ProcessFrame(AllFingersUp, 0 fingers): fingers were lifted for: %d [ms], we need: %d "
                          "[ms]\n",
                       name, static_cast<int>(up), maximumUp);
            // up is below maximumUp here, so the difference is positive: with a wait of 200 ms and
            // 150 ms gone, 50 is requested.
            const uint32_t remaining = static_cast<uint32_t>(maximumUp - up);
            CorvTrace2(3, "  requesting another callback in %d ms\n", static_cast<int>(remaining));
            r.callbackDelay = remaining;
            r.gestureId = GestureId();
            r.status = gestureStopped;
            r.x = m_gestureX;
            r.y = m_gestureY;
        }
        return;
    }
    // A touch at exactly the maximum up time still spoils the tap, whereas an empty frame at that
    // time confirms it.
    if (up <= maximumUp) {
        CorvTrace2(3, "%s::ProcessFrame(AllFingersUp, %d fingers): fingers down, too quickly. New state = "
                      "RequiresLiftOff\n",
                   name, a.c);
        m_state = RequiresLiftOff;
    }
}

void NFingersSingleTap::FrameRequiresLiftOff(FrameArgs& a) {
    const char* name = GetRecognizerClassName();
    // Lifting only some of the fingers is not enough to leave this state.
    if (a.c == 0) {
        CorvTrace2(3, "%s::ProcessFrame(RequiresLiftOff, 0 fingers): new state = NoGesture\n", name);
        m_state = NoGesture;
    } else {
        CorvTrace2(3, "%s::ProcessFrame(RequiresLiftOff, > 0 fingers): waiting for liftoff...\n", name);
    }
}

} // namespace gesture
