#include "CrossPlatform/GestureLibrary/FourFingerCursorScrollRecognizer.h"

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

namespace {
constexpr char kRestingRejectorEnabled[] = "TOUCHPAD_RESTING_FINGER_REJECTOR_ENABLED";
constexpr char kThumbRejectorLocked[] = "TOUCHPAD_THUMB_REJECTOR_LOCKED";
constexpr char kRestingRejectorFingerMask[] = "TOUCHPAD_RESTING_FINGER_REJECTOR_FINGERMASK";
constexpr char kScrollExtraFingersMode[] = "SCROLL_EXTRA_FINGERS_MODE";
constexpr char kScrollMaximumFingersExtraMode[] = "SCROLL_MAXIMUM_FINGERS_EXTRA_MODE";
constexpr char kMoveMaximumDistanceOut[] = "MOVE_MAXIMUM_DISTANCE_OUT";
// A finger that lands during the mode stays out of the rejection this long.
constexpr uint64_t kLandingMaskDuration = 251;
} // namespace

FourFingerCursorScrollRecognizer::FourFingerCursorScrollRecognizer(GestureEngineImpl* engine)
    : RecognizerMachine(engine) {
    CorvTrace2(3, "FourFingerCursorScrollRecognizer::FourFingerCursorScrollRecognizer()\n");
    RegisterProperties(engine, GestureEngineEvent, kProperties);
    engine->RegisterForGestureEvent(Gesture1FingerCursor, this);
    engine->RegisterForGestureEvent(GesturePanScroll, this);
    engine->RegisterForGestureEvent(GestureTapDrag, this);
    engine->RegisterForPropertyChangeEvent("FOUR_FINGER_CURSOR_SCROLL_GESTURE_ENABLE", this);
}

// No trace here: the engine keeps its recognizers in a process-wide list, so
// one may be destroyed after its engine and its trace writer are gone.
FourFingerCursorScrollRecognizer::~FourFingerCursorScrollRecognizer() = default;

const char* FourFingerCursorScrollRecognizerMachine::StateName(eRecognizerState state) {
    switch (state) {
    case NoGesture: return "NoGesture";
    case FourFingersDown: return "FourFingersDown";
    case ThreeFingersDownInProgress: return "ThreeFingersDownInProgress";
    case FourFingersDownInProgress: return "FourFingersDownInProgress";
    }
    return "unknown state";
}

const char* FourFingerCursorScrollRecognizerMachine::EventName(eEvent event) {
    switch (event) {
    case FrameEvent: return "Frame";
    case GestureResultEvent: return "GestureResult";
    case DisableEvent: return "Disable";
    }
    return "unknown event";
}

bool FourFingerCursorScrollRecognizer::SpecialRestingFingersModeInProgress() const {
    return m_state == ThreeFingersDownInProgress || m_state == FourFingersDownInProgress;
}

void FourFingerCursorScrollRecognizer::ProcessFrame(const TouchFramePtr& frame, GestureInfo& info) {
    GestureRecognizer::ProcessFrame(frame, info);
    if (!Engine()->GetProperty<bool>(FOUR_FINGER_CURSOR_SCROLL_GESTURE_ENABLE)) {
        CorvTrace2(4, "FourFingerCursorScrollRecognizer::ProcessFrame(). Gesture disabled.\n");
        return;
    }
    Context context;
    context.prepared = Prepare(frame);
    if (!context.prepared) return;
    context.previousPrepared = Prepare(Engine()->PreviousFrame());
    Dispatch(FrameEvent, context);
}

void FourFingerCursorScrollRecognizer::OnGestureEvent(const TouchFramePtr& frame, const GestureInfo& result,
                                                      std::shared_ptr<GestureInfo>&) {
    Context context;
    context.result = &result;
    context.eventFrame = &frame;
    Dispatch(GestureResultEvent, context);
}

void FourFingerCursorScrollRecognizer::OnPropertyChange(const SEngineProperty& property) {
    if (property.id != FOUR_FINGER_CURSOR_SCROLL_GESTURE_ENABLE || property.boolValue) return;
    Context context;
    Dispatch(DisableEvent, context);
}

// ---- state machine ----

void FourFingerCursorScrollRecognizer::Dispatch(eEvent event, Context& context) {
    switch (m_state) {
    case NoGesture: HandleStateNoGesture(event, context); return;
    case FourFingersDown: HandleStateFourFingersDown(event, context); return;
    case ThreeFingersDownInProgress: HandleStateThreeFingersDownInProgress(event, context); return;
    case FourFingersDownInProgress: HandleStateFourFingersDownInProgress(event, context); return;
    }
    CorvTrace2(1, "FourFingerCursorScrollRecognizer: bug: event %s in unknown state %u\n", EventName(event),
               static_cast<unsigned>(m_state));
}

void FourFingerCursorScrollRecognizer::HandleStateNoGesture(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent:
        if (context.prepared->PointCount() != 4) return;
        CorvTrace2(3, "FourFingerCursorScrollRecognizer::ProcessFrame(NoGesture, %d fingers). New state = "
                      "FourFingersDown\n",
                   4);
        m_state = FourFingersDown;
        StartTracking();
        return;
    case GestureResultEvent:
        HandleModeResult(*context.eventFrame, *context.result);
        return;
    case DisableEvent: return;
    }
}

void FourFingerCursorScrollRecognizer::HandleStateFourFingersDown(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: {
        const TouchFramePtr& c = context.prepared;
        const TouchFramePtr& previous = context.previousPrepared;
        const int n = c->PointCount();
        const int p = previous ? previous->PointCount() : 0;
        const uint32_t active = Engine()->NumberOfActiveGestures();
        if (p == 4 && n == 3 && active == 0 && c->AllFingersResting() && previous->AllFingersResting()) {
            CorvTrace2(3, "FourFingerCursorScrollRecognizer::ProcessFrame(FourFingersDown, 4->3 fingers). New state = "
                          "ThreeFingersDownInProgress\n");
            m_state = ThreeFingersDownInProgress;
            StartCursorScroll();
            return;
        }
        if (n == 4) {
            if (active != 0) {
                CorvTrace2(3, "FourFingerCursorScrollRecognizer::ProcessFrame(FourFingersDown, 4 fingers). Other "
                              "gestures active, ignoring.\n");
                return;
            }
            int moving = 0;
            int movingId = -1;
            for (int i = 0; i < n; ++i) {
                const TouchPoint point = c->Point(i);
                if (!point.resting) {
                    ++moving;
                    movingId = point.fingerId;
                }
            }
            if (moving == 1) {
                vector2f d;
                if (c->DisplacementVectorFromId(movingId, d)) {
                    m_travel += d.length();
                    CorvTrace2(3, "FourFingerCursorScrollRecognizer::ProcessFrame(FourFingersDown). Finger id: %d "
                                  "moving. Confidence = %f\n",
                               movingId, m_travel);
                }
            } else {
                m_travel = 0.0;
            }
            if (m_travel >= Engine()->GetProperty<double>(FOUR_FINGER_MINIMUM_TRAVEL)) {
                CorvTrace2(3, "FourFingerCursorScrollRecognizer::ProcessFrame(FourFingersDown). 3 resting, 1 moving. "
                              "New state = FourFingersDownInProgress\n");
                m_state = FourFingersDownInProgress;
                StartCursorScroll();
            }
            return;
        }
        CorvTrace2(3, "FourFingerCursorScrollRecognizer::ProcessFrame(FourFingersDown, %d fingers). New state = "
                      "NoGesture\n",
                   n);
        m_state = NoGesture;
        return;
    }
    case GestureResultEvent:
        HandleModeResult(*context.eventFrame, *context.result);
        return;
    case DisableEvent: return;
    }
}

void FourFingerCursorScrollRecognizer::HandleStateThreeFingersDownInProgress(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: {
        const TouchFramePtr& c = context.prepared;
        const int n = c->PointCount();
        const int p = context.previousPrepared ? context.previousPrepared->PointCount() : 0;
        HandleAddedPoints(context);
        if (n == 4 && p == 3) {
            CorvTrace2(3, "FourFingerCursorScrollRecognizer::ProcessFrame(ThreeFingersDownInProgress, 3-4 fingers). "
                          "Added a fourth finger. New state = FourFingersDownInProgress\n");
            m_state = FourFingersDownInProgress;
        } else if (n == 3 && p == 3 && !c->AllFingersResting()) {
            CorvTrace2(3, "FourFingerCursorScrollRecognizer::ProcessFrame(ThreeFingersDownInProgress, %d fingers). "
                          "Fingers not resting. New state = NoGesture\n",
                       n);
            m_state = NoGesture;
            StopCursorScroll();
        } else if (n < 2) {
            CorvTrace2(3, "FourFingerCursorScrollRecognizer::ProcessFrame(ThreeFingersDownInProgress, %d fingers). New "
                          "state = NoGesture\n",
                       n);
            m_state = NoGesture;
            StopCursorScroll();
        }
        return;
    }
    case GestureResultEvent:
        HandleModeResult(*context.eventFrame, *context.result);
        return;
    case DisableEvent:
        LeaveMode("ThreeFingersDownInProgress");
        return;
    }
}

void FourFingerCursorScrollRecognizer::HandleStateFourFingersDownInProgress(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: {
        const int n = context.prepared->PointCount();
        if (n < 2) {
            CorvTrace2(3, "FourFingerCursorScrollRecognizer::ProcessFrame(FourFingersDownInProgress, %d fingers). New "
                          "state = NoGesture\n",
                       n);
            m_state = NoGesture;
            StopCursorScroll();
            return;
        }
        HandleAddedPoints(context);
        return;
    }
    case GestureResultEvent:
        HandleModeResult(*context.eventFrame, *context.result);
        return;
    case DisableEvent:
        LeaveMode("FourFingersDownInProgress");
        return;
    }
}

void FourFingerCursorScrollRecognizer::LeaveMode(const char* from) {
    // Turning the switch off never leaves the other recognizers' settings changed.
    CorvTrace2(3, "FourFingerCursorScrollRecognizer::OnPropertyChange(%s): gesture disabled. New state = NoGesture\n",
               from);
    m_state = NoGesture;
    StopCursorScroll();
}

// What the cursor, scroll and tap-drag results mean for the finger mask. Out
// of the mode only the cursor's stop matters: it gets its distance back.
void FourFingerCursorScrollRecognizer::HandleModeResult(const TouchFramePtr& frame, const GestureInfo& result) {
    const bool mode = SpecialRestingFingersModeInProgress();
    const int points = frame ? frame->PointCount() : 0;
    if (result.gestureId == Gesture1FingerCursor && result.status == gestureStopped) {
        if (mode) {
            CorvTrace2(3, "FourFingerCursorScrollRecognizer::OnGestureEvent(): cursor stopped, setting mask to: %d\n",
                       0);
            SetMask(0);
        }
        if (m_cursorDistanceOverridden) {
            Engine()->SetProperty<double>(std::string(kMoveMaximumDistanceOut), m_savedCursorMaximumDistance);
            m_cursorDistanceOverridden = false;
        }
        return;
    }
    if (!mode) return;
    switch (result.gestureId) {
    case GesturePanScroll:
        if (result.status == gestureStarted && points >= 2) {
            int mask = 0;
            for (int i = 0; i < points; ++i) mask |= BitOf(frame->Point(i).fingerId);
            CorvTrace2(3, "FourFingerCursorScrollRecognizer::OnGestureEvent(): scroll started, setting mask to: %d\n",
                       mask);
            SetMask(mask);
            m_landingTimes.clear();
        } else if (result.status == gestureStopped) {
            CorvTrace2(3, "FourFingerCursorScrollRecognizer::OnGestureEvent(): scroll stopped, setting mask to: %d\n",
                       0);
            SetMask(0);
        }
        return;
    case GestureTapDrag:
        if (result.status == gestureStarted && points == 1) {
            const int mask = BitOf(frame->Point(0).fingerId);
            CorvTrace2(3,
                       "FourFingerCursorScrollRecognizer::OnGestureEvent(): tap and drag started, setting mask to: "
                       "%d\n",
                       mask);
            SetMask(mask);
            m_landingTimes.clear();
        } else if (result.status == gestureStopped) {
            CorvTrace2(3,
                       "FourFingerCursorScrollRecognizer::OnGestureEvent(): tap and drag stopped, setting mask to: "
                       "%d\n",
                       0);
            SetMask(0);
        }
        return;
    case Gesture1FingerCursor:
        if (result.status == gestureStarted && points == 1) {
            const int mask = BitOf(frame->Point(0).fingerId);
            CorvTrace2(3, "FourFingerCursorScrollRecognizer::OnGestureEvent(): cursor started, setting mask to: %d\n",
                       mask);
            SetMask(mask);
            m_landingTimes.clear();
            if (!m_cursorDistanceOverridden) {
                SEngineProperty current;
                current.name = kMoveMaximumDistanceOut;
                current.type = PropertyReal;
                m_savedCursorMaximumDistance =
                    Engine()->GetProperty(current) ? current.realValue : m_savedCursorMaximumDistance;
                m_cursorDistanceOverridden = true;
            }
            CorvTrace2(3, "  -- previous value of MOVE_MAXIMUM_DISTANCE_OUT = %f\n", m_savedCursorMaximumDistance);
            Engine()->SetProperty<double>(std::string(kMoveMaximumDistanceOut), -1.0);
        }
        return;
    default:
        return;
    }
}

// ---- helpers ----

TouchFramePtr FourFingerCursorScrollRecognizer::Prepare(const TouchFramePtr& frame) const {
    if (!frame) return {};
    TouchFramePtr copy = Engine()->Clone(frame);
    if (!copy) return {};
    copy->AddRejectedFingersBack();
    copy->RemoveThumb();
    return copy;
}

void FourFingerCursorScrollRecognizer::StartTracking() {
    m_travel = 0.0;
    m_landingTimes.clear();
}

int FourFingerCursorScrollRecognizer::Mask() const {
    const SEngineProperty* p = Engine()->FindProperty(kRestingRejectorFingerMask);
    return p ? p->intValue : 0;
}

void FourFingerCursorScrollRecognizer::SetMask(int mask) {
    Engine()->SetProperty<int>(std::string(kRestingRejectorFingerMask), mask);
}

void FourFingerCursorScrollRecognizer::StartCursorScroll() {
    CorvTrace2(3, "FourFingerCursorScrollRecognizer::StartCursorScroll()\n");
    CorvTrace2(3, "   blocking all gestures except cursor/scroll\n");
    std::vector<eGestureId> kept = {Gesture1FingerCursor, GestureTapClick, GestureTapDrag, Gesture1FingerDoubleTap};
    Engine()->BlocksAllRecognizers(kept);
    kept.push_back(GesturePanScroll);
    Engine()->SetResumeFilter(kept);
    Engine()->SetProperty<bool>(std::string(kRestingRejectorEnabled), true);
    Engine()->SetProperty<bool>(std::string(kThumbRejectorLocked), true);
    if (const SEngineProperty* p = Engine()->FindProperty(kScrollExtraFingersMode)) {
        m_savedExtraFingersMode = p->boolValue;
        CorvTrace2(3, "   previous extra fingers mode: %d\n", m_savedExtraFingersMode ? 1 : 0);
    }
    Engine()->SetProperty<bool>(std::string(kScrollExtraFingersMode), true);
    if (const SEngineProperty* p = Engine()->FindProperty(kScrollMaximumFingersExtraMode)) {
        m_savedMaximumFingersExtraMode = p->intValue;
        CorvTrace2(3, "   previous maximum number of fingers in extra mode: %d\n", m_savedMaximumFingersExtraMode);
    }
    Engine()->SetProperty<int>(std::string(kScrollMaximumFingersExtraMode), 5);
}

void FourFingerCursorScrollRecognizer::StopCursorScroll() {
    CorvTrace2(3, "FourFingerCursorScrollRecognizer::StopCursorScroll()\n");
    CorvTrace2(3, "   resuming all gestures\n");
    CorvTrace2(3, "   previous extra fingers mode was: %d\n", m_savedExtraFingersMode ? 1 : 0);
    Engine()->SetProperty<bool>(std::string(kScrollExtraFingersMode), m_savedExtraFingersMode);
    CorvTrace2(3, "   previous maximum number of fingers in extra mode was: %d\n", m_savedMaximumFingersExtraMode);
    Engine()->SetProperty<int>(std::string(kScrollMaximumFingersExtraMode), m_savedMaximumFingersExtraMode);
    Engine()->ClearResumeFilter();
    Engine()->ResumeAllGestures(GestureEngineEvent);
    Engine()->SetProperty<bool>(std::string(kThumbRejectorLocked), false);
    Engine()->SetProperty<bool>(std::string(kRestingRejectorEnabled), false);
}

void FourFingerCursorScrollRecognizer::HandleAddedPoints(const Context& context) {
    if (Engine()->NumberOfActiveGestures() != 0) return;
    const TouchFramePtr& c = context.prepared;
    const TouchFramePtr& previous = context.previousPrepared;
    int mask = Mask();
    const uint64_t now = c->TimeStamp();
    const int previousTotal = previous ? previous->TotalPointCount() : 0;
    if (c->PointCount() > previousTotal) {
        for (int i = 0; i < c->PointCount(); ++i) {
            const int id = c->Point(i).fingerId;
            if (previous && previous->HasFingerId(id)) continue;
            m_landingTimes[id] = now;
            CorvTrace2(3, "  -- point %d has landed at time: %d\n", id, static_cast<int>(now));
            mask |= BitOf(id);
        }
    }
    for (auto it = m_landingTimes.begin(); it != m_landingTimes.end();) {
        const int id = it->first;
        if (!c->HasFingerId(id)) {
            CorvTrace2(3, "  -- point %d has been removed at time: %d\n", id, static_cast<int>(now));
            mask &= ~BitOf(id);
            it = m_landingTimes.erase(it);
        } else if (now - it->second >= kLandingMaskDuration) {
            CorvTrace2(3, "  -- point %d has been down for %d ms and can be unmasked.\n", id,
                       static_cast<int>(now - it->second));
            mask &= ~BitOf(id);
            it = m_landingTimes.erase(it);
        } else {
            ++it;
        }
    }
    SetMask(mask);
}

} // namespace gesture
