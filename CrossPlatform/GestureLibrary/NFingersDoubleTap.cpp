/*
 * Decides frame by frame whether N fingers have tapped twice and answers through the GestureInfo
 * the engine passes in. Each engine call becomes an event that Dispatch hands to the handler of
 * the current state, and frame events go on to the virtual State methods. The tap states check for
 * bad conditions, let TapSubStateEndsFrame time the rise and fall of the finger count, then apply
 * their own time and distance windows. They share m_tapStartTime, which is reused as the start of
 * whichever phase is running. A detected double tap is only a candidate: its state waits for
 * StartGesture, and the next frame handled in NoGesture reports the stop.
 */
#include "CrossPlatform/GestureLibrary/NFingersDoubleTap.h"

#include <algorithm>
#include <cmath>

#include "CrossPlatform/GestureLibrary/FingerRejector.h"
#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

NFingersDoubleTap::NFingersDoubleTap(GestureEngineImpl* engine, uint64_t fingers, const PropertyIds& ids)
    : RecognizerMachine(engine), m_fingers(fingers), m_ids(ids) {
    CorvTrace2(3, "NFingersDoubleTap::NFingersDoubleTap() initial state = NoGesture\n");
}

// The fallback after the switch means a value outside the enum still yields a printable string, so
// the result can go straight into a %s trace. EventName works the same way.
const char* NFingersDoubleTapMachine::StateName(eRecognizerState state) {
    switch (state) {
    case NoGesture: return "NoGesture";
    case AllFingersDownFirstTap: return "AllFingersDownFirstTap";
    case AllFingersUp: return "AllFingersUp";
    case AllFingersDownSecondTap: return "AllFingersDownSecondTap";
    case RequiresLiftOff: return "RequiresLiftOff";
    }
    return "unknown state";
}

const char* NFingersDoubleTapMachine::EventName(eEvent event) {
    switch (event) {
    case FrameEvent: return "Frame";
    case StartEvent: return "StartGesture";
    case ResumeEvent: return "Resume";
    }
    return "unknown event";
}

// Nothing is cached here: the value is fetched again on every call, so limits are looked up at the
// moment a state method compares against them.
int NFingersDoubleTap::IntProperty(uint32_t id) const { return Engine()->GetProperty<int>(id); }

// ---- engine calls ----

void NFingersDoubleTap::ProcessFrame(const TouchFramePtr& frame, GestureInfo& result) {
    // The base class sees every frame, even when the gesture is disabled or the frame is null. The
    // early return below then leaves the state machine exactly as it was.
    GestureRecognizer::ProcessFrame(frame, result);
    if (!Engine()->GetProperty<bool>(m_ids.enable) || !frame) return;
    FrameArgs args;
    args.frame = frame;
    args.current = RejectFingers(frame);
    args.previous = Engine()->PreviousFrame();
    // The previous counts are worked out again from the engine's previous frame instead of being
    // remembered here, so frames skipped while blocked or disabled leave no stale count behind.
    // Without a previous frame, previousFiltered stays null and previousAccepted becomes 0.
    if (args.previous) args.previousFiltered = RejectFingers(args.previous);
    // RequiresLiftOff is exempt so that its swallow time and the lift are still followed while the
    // recognizer is blocked. The other states stand still until Resume.
    if (IsBlocked() && m_state != RequiresLiftOff) {
        CorvTrace2(4, "%s::ProcessFrame(): we are blocked.\n", GetRecognizerClassName());
        return;
    }
    // Two counts are kept on purpose: currentCount is what RejectFingers left over, while
    // currentAccepted is asked of the unfiltered frame. With the default hooks both equal the
    // frame's point count; an override can make them differ, which is what
    // AreRejectedFingersInTapZone looks for.
    args.currentCount = args.current ? args.current->PointCount() : 0;
    args.currentAccepted = AcceptedFingerCount(frame);
    args.previousAccepted = args.previous ? AcceptedFingerCount(args.previous) : 0;
    args.result = &result;
    bool answer = false;
    Dispatch(FrameEvent, frame, &args, answer);
}

// There is no GestureInfo in this call, so args is null and nothing can be reported from here.
// Each state answers true; only AllFingersDownSecondTap also changes state.
bool NFingersDoubleTap::StartGesture(const TouchFramePtr& frame) {
    bool answer = true;
    Dispatch(StartEvent, frame, nullptr, answer);
    return answer;
}

void NFingersDoubleTap::Resume(const TouchFramePtr& frame) {
    bool answer = false;
    // The machine is told first because CommonResume does nothing unless IsBlocked() still holds;
    // the base class Resume runs after it.
    Dispatch(ResumeEvent, frame, nullptr, answer);
    GestureRecognizer::Resume(frame);
}

// ---- state machine ----

void NFingersDoubleTap::Dispatch(eEvent event, const TouchFramePtr& frame, FrameArgs* args, bool& answer) {
    // Handlers may dereference args for FrameEvent only, since the other two events pass null.
    // There is no default case, so a value outside the enum drops to the trace below and leaves
    // answer as the caller set it.
    switch (m_state) {
    case NoGesture: HandleNoGesture(event, frame, args, answer); return;
    case AllFingersDownFirstTap: HandleAllFingersDownFirstTap(event, frame, args, answer); return;
    case AllFingersUp: HandleAllFingersUp(event, frame, args, answer); return;
    case AllFingersDownSecondTap: HandleAllFingersDownSecondTap(event, frame, args, answer); return;
    case RequiresLiftOff: HandleRequiresLiftOff(event, frame, args, answer); return;
    }
    CorvTrace2(1, "%s: bug: event %s in unknown state %u\n", GetRecognizerClassName(), EventName(event),
               static_cast<unsigned>(m_state));
}

void NFingersDoubleTap::HandleNoGesture(eEvent event, const TouchFramePtr& frame, FrameArgs* args, bool& answer) {
    switch (event) {
    case FrameEvent: StateNoGesture(*args); return;
    case StartEvent: answer = true; return;
    case ResumeEvent: CommonResume(frame); return;
    }
}

void NFingersDoubleTap::HandleAllFingersDownFirstTap(eEvent event, const TouchFramePtr& frame, FrameArgs* args,
                                                     bool& answer) {
    switch (event) {
    case FrameEvent: StateAllFingersDownFirstTap(*args); return;
    case StartEvent: answer = true; return;
    case ResumeEvent: CommonResume(frame); return;
    }
}

void NFingersDoubleTap::HandleAllFingersUp(eEvent event, const TouchFramePtr& frame, FrameArgs* args, bool& answer) {
    switch (event) {
    case FrameEvent: StateAllFingersUp(*args); return;
    case StartEvent: answer = true; return;
    case ResumeEvent: CommonResume(frame); return;
    }
}

void NFingersDoubleTap::HandleAllFingersDownSecondTap(eEvent event, const TouchFramePtr& frame, FrameArgs* args,
                                                      bool& answer) {
    switch (event) {
    case FrameEvent: StateAllFingersDownSecondTap(*args); return;
    case StartEvent:
        // The engine started the candidate reported when the second tap lifted.
        CorvTrace2(3, "%s::StartGesture(AllFingersDownSecondTap): new state = NoGesture\n", GetRecognizerClassName());
        ChangeState(NoGesture, frame ? frame->TimeStamp() : 0);
        // The stop can't be written here, so the flag carries it to the next StateNoGesture call.
        // That frame reports it with m_gesturePosition, which ChangeState leaves untouched.
        m_bReportStop = true;
        answer = true;
        return;
    case ResumeEvent: CommonResume(frame); return;
    }
}

void NFingersDoubleTap::HandleRequiresLiftOff(eEvent event, const TouchFramePtr& frame, FrameArgs* args,
                                              bool& answer) {
    switch (event) {
    case FrameEvent: StateRequiresLiftOff(*args); return;
    case StartEvent: answer = true; return;
    case ResumeEvent: CommonResume(frame); return;
    }
}

// Drops whatever tap was in progress when the block began, since its timing can't be continued.
// With fingers still down they must be lifted first. A null frame counts as zero fingers, so the
// substitute time 0 never reaches the RequiresLiftOff timer.
void NFingersDoubleTap::CommonResume(const TouchFramePtr& frame) {
    if (!IsBlocked()) return;
    const int points = frame ? frame->PointCount() : 0;
    const uint64_t t = frame ? frame->TimeStamp() : 0;
    if (points == 0) {
        CorvTrace2(4, "%s::Resume(0 fingers): new state = NoGesture\n", GetRecognizerClassName());
        if (m_state != NoGesture) ChangeState(NoGesture, t);
    } else {
        CorvTrace2(4, "%s::Resume(%d fingers): new state = RequiresLiftOff\n", GetRecognizerClassName(), points);
        ChangeState(RequiresLiftOff, t);
    }
}

// Moves the machine and resets what belongs to the new state. The time stamp is stored only on
// entering RequiresLiftOff, so callers bound for another state may pass 0.
void NFingersDoubleTap::ChangeState(eRecognizerState state, uint64_t timeStamp) {
    // Asking for the current state has no effect at all. In particular, a repeated request for
    // RequiresLiftOff doesn't restart its timer; StateRequiresLiftOff does that itself when
    // conditions are bad.
    if (state == m_state) {
        CorvTrace2(3, "NFingersDoubleTap::ChangeState(), already in target state.\n");
        return;
    }
    if (m_state == RequiresLiftOff) {
        CorvTrace2(3, "%s::ChangeState(): exiting RequiresLiftOff state.\n", GetRecognizerClassName());
        m_requiresLiftOffTime = 0;
    }
    m_state = state;
    switch (state) {
    case RequiresLiftOff:
        m_requiresLiftOffTime = timeStamp;
        CorvTrace2(3, "%s::ChangeState(RequiresLiftOff): entering RequiresLiftOff state at time: %d.\n",
                   GetRecognizerClassName(), static_cast<int>(timeStamp));
        break;
    case AllFingersUp:
        // Both states without a running tap start counting afresh from Lifted. This is also what
        // clears an Invalid sub-state once a swallow is over, because RequiresLiftOff leaves
        // through NoGesture.
        m_subState = Lifted;
        CorvTrace2(3, "%s::ChangeState(AllFingersUp): substate = Lifted\n", GetRecognizerClassName());
        break;
    case NoGesture:
        m_subState = Lifted;
        CorvTrace2(3, "%s::ChangeState(NoGesture): substate = Lifted\n", GetRecognizerClassName());
        break;
    case AllFingersDownFirstTap:
    // The sub-state is kept here on purpose: the frame that brought the Nth finger has normally
    // moved it to DescendingFingerCount already, and resetting it would lose track of the coming
    // lift.
    case AllFingersDownSecondTap:
        break;
    }
}

// ---- hooks ----

bool NFingersDoubleTap::ValidTransition(bool, const TouchFramePtr&, const TouchFramePtr&) { return true; }

// With the default hooks both counts come from the same frame, so this is false and the rejection
// branch stays idle. It takes effect once a variant overrides the filtering or the counting.
bool NFingersDoubleTap::AreRejectedFingersInTapZone(const FrameArgs& args) {
    return args.currentCount != args.currentAccepted;
}

// Returning true tells the calling state that the frame is finished. An override that returns
// false lets the state go on with its normal checks.
bool NFingersDoubleTap::HandleRejectedFingersInTapZone(GestureInfo& result, const TouchFramePtr& current) {
    CorvTrace2(3, "   New state = RequiresLiftOff\n");
    RequestCallback(result, static_cast<uint32_t>(std::max(0, IntProperty(m_ids.swallowTime))));
    ChangeState(RequiresLiftOff, current ? current->TimeStamp() : 0);
    return true;
}

uint32_t NFingersDoubleTap::MaximumSeparationTime(const TouchFramePtr&, const TouchFramePtr&) {
    // A negative property is clamped to 0 before the cast; otherwise it would wrap to a huge
    // unsigned window.
    return static_cast<uint32_t>(std::max(0, IntProperty(m_ids.maximumUpTime)));
}

bool NFingersDoubleTap::BadConditions(const TouchFramePtr& frame) {
    if (!frame) return false;
    // A click counts as bad only during the first tap, whereas Lifted() counts in every state that
    // asks. A null frame is not bad, which StateNoGesture relies on because it accepts a null
    // filtered frame.
    return (frame->Clicking() && m_state == AllFingersDownFirstTap) || frame->Lifted();
}

TouchFramePtr NFingersDoubleTap::RejectFingers(const TouchFramePtr& frame) { return frame; }

int NFingersDoubleTap::AcceptedFingerCount(const TouchFramePtr& frame) { return frame ? frame->PointCount() : 0; }

TouchFramePtr NFingersDoubleTap::CloneWithoutTagged(const TouchFramePtr& frame,
                                                    std::initializer_list<FingerRejector*> rejectors) const {
    // Tagging works on a clone, so the engine's own frame keeps all its points. The points are
    // removed once, after the last rejector, so each rejector still finds those tagged by the ones
    // before it. A failed clone gives an empty pointer, which callers must expect.
    TouchFramePtr copy = Engine()->Clone(frame);
    if (!copy) return {};
    for (FingerRejector* rejector : rejectors) {
        rejector->EnableLogging(IsLoggingEnabled());
        rejector->TagRejectedFingers(copy);
    }
    copy->RemoveRejectedFingers(false);
    return copy;
}

// ---- results ----

void NFingersDoubleTap::RequestCallback(GestureInfo& result, uint32_t delay) {
    CorvTrace2(3, "%s::RequestCallback() requesting a callback in %d ms\n", GetRecognizerClassName(),
               static_cast<int>(delay));
    result.callbackDelay = delay;
    result.confidence = 0.0;
    // StateNoGesture can write a stop and then meet bad conditions in the same frame. Returning
    // here adds the delay to that stop instead of replacing it with a cancelled engine event,
    // which would lose the stop.
    if (result.status == gestureStopped && result.gestureId == GestureId()) return;
    result.gestureId = GestureEngineEvent;
    result.status = gestureCancelled;
}

void NFingersDoubleTap::FailureReport(GestureInfo& result, eGestureFailure failure, bool withSwallowCallback) {
    result.gestureId = GestureId();
    result.status = gestureFailed;
    result.failure = failure;
    result.x = m_gesturePosition.x;
    result.y = m_gesturePosition.y;
    // The delay is written directly because RequestCallback would replace the gesture id and the
    // failed status set above with its engine event.
    if (withSwallowCallback) {
        const uint32_t delay = static_cast<uint32_t>(std::max(0, IntProperty(m_ids.swallowTime)));
        CorvTrace2(3, "%s::RequestCallback() requesting a callback in %d ms\n", GetRecognizerClassName(),
                   static_cast<int>(delay));
        result.callbackDelay = delay;
        result.confidence = 0.0;
    }
}

void NFingersDoubleTap::StopReport(GestureInfo& result) {
    result.gestureId = GestureId();
    result.status = gestureStopped;
    result.x = m_gesturePosition.x;
    result.y = m_gesturePosition.y;
    // Clearing the flag here makes each start produce a single stop report.
    m_bReportStop = false;
}

// Used when a phase is abandoned without naming a failure: the result carries only the callback
// request, and later points are ignored until StateRequiresLiftOff lets go.
void NFingersDoubleTap::Swallow(GestureInfo& result, uint64_t timeStamp) {
    RequestCallback(result, static_cast<uint32_t>(std::max(0, IntProperty(m_ids.swallowTime))));
    ChangeState(RequiresLiftOff, timeStamp);
}

// ---- measures ----

void NFingersDoubleTap::RecordTransition(uint64_t timeStamp) {
    m_lastSubStateTransition = timeStamp;
    CorvTrace2(3, "   -- setting m_lastSubStateTransition to: %d\n", static_cast<int>(timeStamp));
}

// Compares the accepted counts of two consecutive frames, c now and p before. slopeReached is set
// when the count arrives at N or at 0, and slopeTime is then the time since the slope began. For N
// = 3, counts 1, 2, 3 at 100, 108 and 116 ms give 116 - 100 = 16 ms. slopeTime is left untouched
// when no slope ends.
void NFingersDoubleTap::ManageTapSubState(int c, int p, uint64_t t, bool& slopeReached, uint64_t& slopeTime) {
    slopeReached = false;
    CorvTrace2(3, "NFingersDoubleTap::ManageTapSubState(current points = %d, previous points = %d, stamp = %d)\n", c, p,
               static_cast<int>(t));
    const int n = static_cast<int>(m_fingers);
    switch (m_subState) {
    case Lifted:
        // A steady or falling count is not a new tap. A jump beyond N passes this test but matches
        // neither branch below, so the sub-state stays Lifted.
        if (c <= p) return;
        if (c < n) {
            CorvTrace2(3, "NFingersDoubleTap::ManageTapSubState(Lifted, %d fingers): new state = RisingFingerCount\n", c);
            m_subState = RisingFingerCount;
            RecordTransition(t);
        } else if (c == n) {
            // When all N fingers land in one frame, the slope starts and ends at t and lasts 0 ms.
            // With some fingers already down, the time runs from the last recorded transition
            // instead.
            if (p == 0) RecordTransition(t);
            CorvTrace2(3,
                       "NFingersDoubleTap::ManageTapSubState(Lifted, %d fingers): reached %d fingers. New state = "
                       "DescendingFingerCount\n",
                       c, n);
            m_subState = DescendingFingerCount;
            slopeReached = true;
            slopeTime = t - m_lastSubStateTransition;
            RecordTransition(t);
        }
        return;
    case RisingFingerCount:
        if (p < c && c < n) {
            CorvTrace2(3, "NFingersDoubleTap::ManageTapSubState(RisingFingerCount, %d fingers): finger count rising...\n",
                       c);
        } else if (c == p && c < n) {
            CorvTrace2(3,
                       "NFingersDoubleTap::ManageTapSubState(RisingFingerCount, %d fingers): finger count stable, "
                       "waiting...\n",
                       c);
        } else if (c < p) {
            CorvTrace2(3,
                       "NFingersDoubleTap::ManageTapSubState(RisingFingerCount, %d fingers): finger count going down, "
                       "new state = Invalid\n",
                       c);
            // A finger that leaves before N is reached breaks the tap. For N = 3, the counts 1, 2,
            // 1 end here.
            m_subState = Invalid;
        } else if (c == n) {
            CorvTrace2(3,
                       "NFingersDoubleTap::ManageTapSubState(RisingFingerCount, %d fingers): new state = "
                       "DescendingFingerCount\n",
                       c);
            m_subState = DescendingFingerCount;
            slopeReached = true;
            slopeTime = t - m_lastSubStateTransition;
            // The full count is a transition of its own. The lift gets a new start time once the
            // first finger leaves.
            RecordTransition(t);
        }
        return;
    case DescendingFingerCount:
        if (0 < c && c < p) {
            CorvTrace2(3,
                       "NFingersDoubleTap::ManageTapSubState(DescendingFingerCount, %d fingers): finger count "
                       "descending...\n",
                       c);
            // Only the step away from the full N starts the lift clock; later steps keep it. For N
            // = 3, counts 2, 1, 0 at 200, 210 and 220 ms give a lift of 20 ms.
            if (p == n) RecordTransition(t);
        } else if (0 < c && c == p) {
            CorvTrace2(3,
                       "NFingersDoubleTap::ManageTapSubState(DescendingFingerCount, %d fingers): finger count stable, "
                       "waiting...\n",
                       c);
        } else if (c > p) {
            CorvTrace2(3,
                       "NFingersDoubleTap::ManageTapSubState(DescendingFingerCount, %d fingers): finger count going "
                       "up, new state = Invalid\n",
                       c);
            // A finger that comes back during the lift, or an extra one on top of N, breaks the
            // tap.
            m_subState = Invalid;
        } else if (c == 0 && p > 0) {
            // All N fingers leaving in one frame makes a lift of 0 ms, because start and end are
            // both t.
            if (p == n) RecordTransition(t);
            CorvTrace2(3, "NFingersDoubleTap::ManageTapSubState(DescendingFingerCount, %d fingers): new state = Lifted\n",
                       c);
            m_subState = Lifted;
            slopeReached = true;
            slopeTime = t - m_lastSubStateTransition;
            RecordTransition(t);
        }
        return;
    // No finger count leads out of Invalid. It ends when ChangeState enters NoGesture or
    // AllFingersUp, or when StateNoGesture sees no accepted finger.
    case Invalid:
        return;
    }
}

// Finds the nearest second-tap point for each first-tap point and compares the largest of these
// gaps with the limit. Finger ids are not matched, as a finger put down again may get another id.
// With first points at x = 0.20 and 0.40 and second points at 0.41 and 0.23, all at the same y,
// the gaps are 0.03 and 0.01, so travel is 0.03.
bool NFingersDoubleTap::SecondTapWithinAllowedDistance(const TouchFramePtr& current) const {
    CorvTrace2(3, "NFingersDoubleTap::SecondTapWithinAllowedDistance()\n");
    double travel = 0.0;
    for (const auto& [id, first] : m_firstTapPoints) {
        CorvTrace2(3, "   -- point id: %d in first tap: (x = %g, y = %g)\n", id, first.x, first.y);
        // The starting value is also a ceiling: a gap above 2.0, or a frame without points, counts
        // as 2.0.
        double nearest = 2.0;
        for (int i = 0; i < current->PointCount(); ++i) {
            const TouchPoint p = current->Point(i);
            CorvTrace2(3, "   -- point id: %d in second tap: (x = %g, y = %g)\n", p.fingerId, p.x, p.y);
            const double d = std::hypot(p.x - first.x, p.y - first.y);
            CorvTrace2(3, "   -- distance from first tap point id: %d to second tap point id: %d is: %g\n", id,
                       p.fingerId, d);
            nearest = std::min(nearest, d);
        }
        travel = std::max(travel, nearest);
    }
    const double maximum = Engine()->GetProperty<double>(m_ids.maximumDistance);
    // A travel equal to the limit is accepted here, unlike the finger travel within one tap, where
    // reaching the limit already fails.
    if (maximum >= travel) {
        CorvTrace2(3, "   -- travel distance between first and second tap: %g within maximum allowed (%g).\n", travel,
                   maximum);
        return true;
    }
    CorvTrace2(3, "   -- travel distance between first and second tap: %g exceeded maximum allowed (%g).\n", travel,
               maximum);
    return false;
}

// ---- states ----

bool NFingersDoubleTap::TapSubStateEndsFrame(FrameArgs& a) {
    const char* name = GetRecognizerClassName();
    GestureInfo& result = *a.result;
    const uint64_t t = a.current->TimeStamp();
    bool slopeReached = false;
    uint64_t slopeTime = 0;
    ManageTapSubState(a.currentAccepted, a.previousAccepted, t, slopeReached, slopeTime);
    // Before the first tap a broken count only keeps the tap from starting.
    if (m_subState == Invalid && m_state != NoGesture) {
        CorvTrace2(3, "   -- %s: invalid transition (frame %d) during %d finger double tap. New state = RequiresLiftOff\n",
                   StateName(m_state), static_cast<int>(a.frame->FrameNumber()), static_cast<int>(m_fingers));
        Swallow(result, t);
        return true;
    }
    if (!slopeReached) return false;
    CorvTrace2(3, "   -- slope reached in %d ms\n", static_cast<int>(slopeTime));
    const int maximumSlope = IntProperty(m_ids.maximumSlopeDuration);
    // A slope of exactly the maximum still passes, and a negative property is treated as 0. With a
    // maximum of 60, a slope of 60 ms goes on and 61 ms fails.
    if (slopeTime <= static_cast<uint64_t>(std::max(0, maximumSlope))) return false;
    if (m_state == AllFingersDownFirstTap) {
        CorvTrace2(3,
                   "%s::ProcessFrame(AllFingersDownFirstTap, %d fingers): took too long (%d ms) to lift fingers "
                   "(maximum: %d ms).\n",
                   name, a.currentCount, static_cast<int>(slopeTime), maximumSlope);
        if (a.currentAccepted == 0) {
            // The lift is over: nothing left to swallow.
            CorvTrace2(3, "    new state = NoGesture.\n");
            FailureReport(result, transitionTooSlow, false);
            ChangeState(NoGesture, t);
            return true;
        }
        CorvTrace2(3, "    new state = RequiresLiftOff.\n");
    } else {
        CorvTrace2(3, "%s::ProcessFrame(%s, %d fingers): took too long to %s (maximum: %d ms). New state = RequiresLiftOff\n",
                   name, StateName(m_state), a.currentCount,
                   m_state == AllFingersDownSecondTap ? "lift fingers" : "put fingers down", maximumSlope);
    }
    // The failure is reported together with the swallow delay, and the state then waits in
    // RequiresLiftOff. In the second tap this also happens when all fingers are already up.
    FailureReport(result, transitionTooSlow, true);
    ChangeState(RequiresLiftOff, t);
    return true;
}

void NFingersDoubleTap::StateNoGesture(FrameArgs& a) {
    const char* name = GetRecognizerClassName();
    GestureInfo& result = *a.result;
    // The filtered frame may be null in this state, so the time falls back to the unfiltered
    // frame.
    const uint64_t t = a.current ? a.current->TimeStamp() : a.frame->TimeStamp();
    const int n = static_cast<int>(m_fingers);
    // The stop goes out before any other check, so that bad conditions in the same frame can't
    // suppress it.
    if (m_bReportStop) {
        CorvTrace2(3, "%s::ProcessFrame(NoGesture): reporting a stop.\n", name);
        StopReport(result);
    }
    if (BadConditions(a.current)) {
        CorvTrace2(3, "%s::ProcessFrame(NoGesture): bad conditions. New state = RequiresLiftOff\n", name);
        RequestCallback(result, static_cast<uint32_t>(std::max(0, IntProperty(m_ids.swallowTime))));
        ChangeState(RequiresLiftOff, t);
        m_bReportStop = false;
        return;
    }
    m_bReportStop = false;
    if (AreRejectedFingersInTapZone(a) && HandleRejectedFingersInTapZone(result, a.current)) {
        CorvTrace2(3, "%s::ProcessFrame(NoGesture, %d fingers): fingers rejected in tap zone.\n", name, a.currentCount);
        return;
    }
    if (a.currentAccepted == 0) {
        // With no finger down the count starts over, which also drops an Invalid left by an
        // earlier broken attempt.
        m_subState = Lifted;
    } else {
        if (TapSubStateEndsFrame(a)) return;
        // The down time of the first tap runs from its first finger, not from the Nth. For N = 2,
        // with fingers landing at 1000 and 1030 ms and lifting at 1150, the tap lasted 150 ms.
        // More than N fingers landing at once don't start the clock.
        if (a.previousAccepted == 0 && a.currentAccepted <= n) {
            m_tapStartTime = t;
            CorvTrace2(3, "%s::ProcessFrame(NoGesture, 0 => %d fingers): keeping time stamp (%d ms),\n", name,
                       a.currentAccepted, static_cast<int>(t));
        }
    }
    // The count must rise to N. Going from four fingers down to three is no tap start for N = 3,
    // even though the count fits.
    if (a.previousAccepted < a.currentAccepted && a.currentAccepted == n &&
        ValidTransition(false, a.previousFiltered, a.current)) {
        CorvTrace2(3,
                   "%s::ProcessFrame(NoGesture, %d fingers): accepted fingers(previous=%d, current=%d), new state = "
                   "AllFingersDownFirstTap\n",
                   name, a.currentCount, a.previousAccepted, a.currentAccepted);
        ChangeState(AllFingersDownFirstTap, t);
        // Travel, points and position from an earlier tap must go, or they would be measured
        // against this one.
        m_fingerTravel.Clear();
        m_firstTapPoints.clear();
        m_gesturePosition = {};
    }
}

void NFingersDoubleTap::StateAllFingersDownFirstTap(FrameArgs& a) {
    const char* name = GetRecognizerClassName();
    GestureInfo& result = *a.result;
    const uint64_t t = a.current->TimeStamp();
    const int n = static_cast<int>(m_fingers);
    if (BadConditions(a.current)) {
        CorvTrace2(3, "%s::ProcessFrame(AllFingersDownFirstTap): bad conditions. New state = RequiresLiftOff\n", name);
        Swallow(result, t);
        return;
    }
    if (AreRejectedFingersInTapZone(a) && HandleRejectedFingersInTapZone(result, a.current)) {
        CorvTrace2(3, "%s::ProcessFrame(AllFingersDownFirstTap, %d fingers): fingers rejected in tap zone.\n", name,
                   a.currentCount);
        return;
    }
    // This must come before the zero-finger branch, since the frame that completes the lift is
    // also the one that yields its duration.
    if (TapSubStateEndsFrame(a)) return;
    const double maximumDistance = Engine()->GetProperty<double>(m_ids.maximumDistance);
    const int maximumDown = IntProperty(m_ids.maximumDownTime);
    if (a.currentCount == 0) {
        const double travel = m_fingerTravel.Maximum(*this, GetRecognizerClassName());
        if (travel >= maximumDistance) {
            CorvTrace2(3, "   - %s maximum finger travel of %g exceeded allowed distance %g. New state = NoGesture\n",
                       name, travel, maximumDistance);
            ChangeState(NoGesture, t);
            FailureReport(result, distanceTooHigh, false);
            return;
        }
        CorvTrace2(3, "   - %s maximum finger travel of %g within allowed distance %g\n", name, travel,
                   maximumDistance);
        const int64_t down = static_cast<int64_t>(t - m_tapStartTime);
        const int minimumDown = IntProperty(m_ids.minimumDownTime);
        // Both ends of the window are allowed. A tap outside it returns to NoGesture silently,
        // with no failure report, unlike one whose fingers travelled too far.
        if (minimumDown <= down && down <= maximumDown) {
            CorvTrace2(3, "%s::ProcessFrame(AllFingersDownFirstTap, 0 fingers after %d ms): new state = AllFingersUp\n",
                       name, static_cast<int>(down));
            // From here on the variable holds the moment of the lift, so StateAllFingersUp
            // measures the pause between the taps with it.
            m_tapStartTime = t;
            ChangeState(AllFingersUp, t);
            // The delay outlasts the allowed pause by 200 ms. With a pause of 300 it asks for 500,
            // and a frame handled that late finds the window expired and returns to NoGesture.
            RequestCallback(result, MaximumSeparationTime(a.current, a.previousFiltered) + 200);
            result.hint = 2;
        } else {
            CorvTrace2(3,
                       "%s::ProcessFrame(AllFingersDownFirstTap, 0 fingers): lifted after %d ms (allowed: %d => %d); "
                       "new state = NoGesture\n",
                       name, static_cast<int>(down), minimumDown, maximumDown);
            ChangeState(NoGesture, t);
        }
        return;
    }
    if (a.currentCount > n) {
        CorvTrace2(3, "%s::ProcessFrame(AllFingersDownFirstTap, > %d fingers): new state = RequiresLiftOff\n", name, n);
        Swallow(result, t);
        return;
    }
    const int64_t down = static_cast<int64_t>(t - m_tapStartTime);
    // Covers both the full N fingers and a lift that is only partly done, so a finger left resting
    // runs into the same time limit.
    if (down <= maximumDown) {
        CorvTrace2(3, "%s::ProcessFrame(AllFingersDownFirstTap, 1-%d fingers): waiting for finger lift.\n", name, n);
        m_fingerTravel.Accumulate(a.current, a.previousFiltered);
        if (m_bReportStop) {
            CorvTrace2(3, "%s::ProcessFrame(AllFingersDownFirstTap): reporting a stop.\n", name);
            StopReport(result);
        }
        for (int i = 0; i < a.current->PointCount(); ++i) {
            const TouchPoint p = a.current->Point(i);
            // Each frame overwrites a finger's entry, so the map ends up with the last position
            // seen before that finger left. The frame that entered this state is not recorded;
            // recording starts with the next one.
            m_firstTapPoints[p.fingerId] = {p.x, p.y};
        }
    } else {
        CorvTrace2(3,
                   "%s::ProcessFrame(AllFingersDownFirstTap, < %d fingers): waiting for finger lift for too long (%d "
                   "ms). New state = RequiresLiftOff\n",
                   name, n, static_cast<int>(down));
        Swallow(result, t);
    }
}

void NFingersDoubleTap::StateAllFingersUp(FrameArgs& a) {
    const char* name = GetRecognizerClassName();
    GestureInfo& result = *a.result;
    const uint64_t t = a.current->TimeStamp();
    const int n = static_cast<int>(m_fingers);
    if (BadConditions(a.current)) {
        CorvTrace2(3, "%s::ProcessFrame(AllFingersUp): bad conditions. New state = RequiresLiftOff\n", name);
        Swallow(result, t);
        return;
    }
    if (TapSubStateEndsFrame(a)) return;
    const int64_t up = static_cast<int64_t>(t - m_tapStartTime);
    const int64_t separation = MaximumSeparationTime(a.current, a.previousFiltered);
    if (a.currentCount == 0) {
        if (up <= separation) {
            CorvTrace2(3, "%s::ProcessFrame(AllFingersUp, 0 fingers): waiting for fingers down.\n", name);
        } else {
            CorvTrace2(3, "%s::ProcessFrame(AllFingersUp, 0 fingers): fingers up for too long (%d ms). New state = "
                          "NoGesture\n",
                       name, static_cast<int>(up));
            // The pause expired without a second tap, so the first one is forgotten without a
            // report.
            ChangeState(NoGesture, t);
        }
        return;
    }
    if (a.currentCount < n) {
        if (up <= separation) {
            CorvTrace2(3, "%s::ProcessFrame(AllFingersUp, 1 - %d fingers): waiting for fingers down.\n", name, n);
        } else {
            CorvTrace2(3,
                       "%s::ProcessFrame(AllFingersUp, 1 - %d fingers): waiting for fingers down for too long (%d "
                       "ms). New state = NoGesture\n",
                       name, n, static_cast<int>(up));
            // These fingers may become a new first tap. StateNoGesture sets the start time only
            // when the previous count was 0, which won't be so here, so it has to be set now.
            m_tapStartTime = t;
            CorvTrace2(3, "%s::ProcessFrame(AllFingersUp, 1 - %d fingers): keep last time stamp (%d ms)\n", name, n,
                       static_cast<int>(t));
            ChangeState(NoGesture, t);
        }
        return;
    }
    if (a.currentCount == n) {
        // If the total number of points did not change since the previous frame, the N fingers are
        // taken as ones still down and not as a fresh second tap.
        if (a.previous && a.previous->TotalPointCount() == a.frame->TotalPointCount()) {
            CorvTrace2(3, "%s::ProcessFrame(AllFingersUp, still %d fingers remaining): new state = RequiresLiftOff\n",
                       name, n);
            Swallow(result, t);
            return;
        }
        const int minimumUp = IntProperty(m_ids.minimumUpTime);
        if (minimumUp <= up && up <= separation) {
            // The distance is checked only when exactly N first-tap points were recorded. A first
            // tap that lifted in the frame after it began leaves the map empty, and the comparison
            // is skipped.
            if (m_firstTapPoints.size() == m_fingers && !SecondTapWithinAllowedDistance(a.current)) {
                CorvTrace2(3,
                           "%s::ProcessFrame(AllFingersUp, %d fingers): finger travel excessed maximum. new state = "
                           "RequiresLiftOff\n",
                           name, n);
                FailureReport(result, distanceTooHigh, true);
                ChangeState(RequiresLiftOff, t);
                return;
            }
            CorvTrace2(3, "%s::ProcessFrame(AllFingersUp, %d fingers after %d ms): new state = AllFingersDownSecondTap\n",
                       name, n, static_cast<int>(up));
            // The second tap is timed from the frame in which N fingers are down, unlike the first
            // tap, which counts from its first finger.
            m_tapStartTime = t;
            const vector2f centroid = a.current->Centroid();
            // The centroid is taken at put-down and kept, so the candidate and the later stop
            // report the same place.
            m_gesturePosition = {centroid.x, centroid.y};
            ChangeState(AllFingersDownSecondTap, t);
            m_fingerTravel.Clear();
        } else {
            CorvTrace2(3,
                       "%s::ProcessFrame(AllFingersUp, %d fingers): fingers up after (%d ms) but allowed range is (%d "
                       "=> %d). New state = AllFingersDownFirstTap\n",
                       name, n, static_cast<int>(up), minimumUp, static_cast<int>(separation));
            // A put-down too early or too late isn't wasted: it becomes the first tap of a new
            // attempt. With an allowed pause of 50 to 300 ms, N fingers after 30 ms restart the
            // sequence here.
            m_tapStartTime = t;
            ChangeState(AllFingersDownFirstTap, t);
            m_fingerTravel.Clear();
            m_firstTapPoints.clear();
        }
        return;
    }
    CorvTrace2(3, "%s::ProcessFrame(AllFingersUp, > %d fingers): new state = RequiresLiftOff\n", name, n);
    Swallow(result, t);
}

void NFingersDoubleTap::StateAllFingersDownSecondTap(FrameArgs& a) {
    const char* name = GetRecognizerClassName();
    GestureInfo& result = *a.result;
    const uint64_t t = a.current->TimeStamp();
    const int n = static_cast<int>(m_fingers);
    if (BadConditions(a.current)) {
        CorvTrace2(3, "%s::ProcessFrame(AllFingersDownSecondTap): bad conditions. New state = RequiresLiftOff\n", name);
        Swallow(result, t);
        return;
    }
    if (AreRejectedFingersInTapZone(a) && HandleRejectedFingersInTapZone(result, a.current)) {
        CorvTrace2(3, "%s::ProcessFrame(AllFingersDownSecondTap, %d fingers): fingers rejected in tap zone.\n", name,
                   a.currentCount);
        return;
    }
    if (TapSubStateEndsFrame(a)) return;
    const int maximumDown = IntProperty(m_ids.maximumDownTime);
    if (a.currentCount == 0) {
        const double travel = m_fingerTravel.Maximum(*this, GetRecognizerClassName());
        const double maximumDistance = Engine()->GetProperty<double>(m_ids.maximumDistance);
        if (travel >= maximumDistance) {
            CorvTrace2(3, "   - maximum finger travel of %g exceeded allowed distance %g. New state = NoGesture\n",
                       travel, maximumDistance);
            // No failure is reported here, although the same excess in the first tap reports
            // distanceTooHigh.
            ChangeState(NoGesture, t);
            return;
        }
        CorvTrace2(3, "   - maximum finger travel of %g within allowed distance %g\n", travel, maximumDistance);
        const int64_t down = static_cast<int64_t>(t - m_tapStartTime);
        const int minimumDown = IntProperty(m_ids.minimumDownTime);
        if (minimumDown <= down && down <= maximumDown) {
            CorvTrace2(3, "%s::ProcessFrame(AllFingersDownSecondTap, 0 fingers after %d ms): possible gesture detected\n",
                       name, static_cast<int>(down));
            CorvTrace2(3, "   - reporting %d fingers double tap as gestureTracking\n", n);
            // The state doesn't change here, because StartGesture must still find
            // AllFingersDownSecondTap to arm the stop. If it hasn't come by the next empty frame,
            // the checks run again: the candidate can be repeated while the down window lasts, and
            // after that the state returns to NoGesture.
            result.gestureId = GestureId();
            result.status = gestureTracking;
            result.confidence = 1.0;
            result.x = m_gesturePosition.x;
            result.y = m_gesturePosition.y;
            result.callbackDelay = MaximumSeparationTime(a.current, a.previousFiltered) + 200;
            CorvTrace2(3, "   - requesting a callback in %d ms\n", static_cast<int>(result.callbackDelay));
        } else {
            CorvTrace2(3,
                       "%s::ProcessFrame(AllFingersDownSecondTap, 0 fingers): fingers lifted after (%d ms) but allowed "
                       "range is: (%d => %d). New state = No Gesture\n",
                       name, static_cast<int>(down), minimumDown, maximumDown);
            ChangeState(NoGesture, t);
        }
        return;
    }
    if (a.currentCount > n) {
        CorvTrace2(3, "%s::ProcessFrame(AllFingersDownSecondTap, > %d fingers): new state = RequiresLiftOff\n", name, n);
        Swallow(result, t);
        return;
    }
    const int64_t down = static_cast<int64_t>(t - m_tapStartTime);
    if (down <= maximumDown) {
        CorvTrace2(3, "%s::ProcessFrame(AllFingersDownSecondTap, 1 - %d fingers): waiting for finger lift.\n", name, n);
        // Travel builds up on every frame with fingers down and is judged only once they have all
        // lifted.
        m_fingerTravel.Accumulate(a.current, a.previousFiltered);
    } else {
        CorvTrace2(3,
                   "%s::ProcessFrame(AllFingersDownSecondTap, 1 - %d fingers): waiting for finger lift for too long "
                   "(%d ms). New state = RequiresLiftOff\n",
                   name, n, static_cast<int>(down));
        Swallow(result, t);
    }
}

void NFingersDoubleTap::StateRequiresLiftOff(FrameArgs& a) {
    const char* name = GetRecognizerClassName();
    const uint64_t t = a.frame->TimeStamp();
    if (BadConditions(a.current)) {
        // Each bad frame restarts the wait, so the full swallow time has to pass after the last
        // one.
        m_requiresLiftOffTime = t;
        CorvTrace2(3, "%s::ProcessFrame(RequiresLiftOff): Bad conditions. Resetting our timer.\n", name);
    }
    // A time stamp older than the timer counts as no time passed; the unsigned subtraction would
    // otherwise wrap and end the wait at once.
    const uint64_t elapsed = t >= m_requiresLiftOffTime ? t - m_requiresLiftOffTime : 0;
    const int swallow = IntProperty(m_ids.swallowTime);
    if (elapsed >= static_cast<uint64_t>(std::max(0, swallow))) {
        // Both conditions are needed: the time must be over and no accepted finger may remain.
        // Rejected points still on the surface don't hold the state.
        if (a.currentAccepted == 0) {
            CorvTrace2(3, "%s::ProcessFrame(RequiresLiftOff, 0 fingers): new state = NoGesture\n", name);
            ChangeState(NoGesture, t);
        } else {
            CorvTrace2(3, "%s::ProcessFrame(RequiresLiftOff, > 0 fingers): waiting for liftoff...\n", name);
        }
        return;
    }
    CorvTrace2(3, "%s::ProcessFrame(RequiresLiftOff): %d ms have elapsed. Need at least %d ms.\n", name,
               static_cast<int>(elapsed), swallow);
    if (a.frame->PointCount() == 0) {
        // This can't go below 1, because getting here means elapsed is smaller than a positive
        // swallow.
        const uint64_t remaining = static_cast<uint64_t>(swallow) - elapsed;
        // One and a half sampling periods is the shortest delay requested. With a swallow time of
        // 200 and a period of 8, the floor is 12: after 150 the request is 50, but after 195 it is
        // 12 and not 5.
        const uint64_t floor = 3ull * a.frame->GetSamplingPeriod() / 2;
        RequestCallback(*a.result, static_cast<uint32_t>(std::max(remaining, floor)));
    }
}

} // namespace gesture
