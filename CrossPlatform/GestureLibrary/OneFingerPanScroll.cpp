/*
 * Turns one-finger motion into pan scroll or swipe reports through a three-state machine. Engine
 * calls become events that Dispatch hands to the handler of the current state. While tracking,
 * frames build up confidence and ReportGesture works out m_lastDirection, which Start needs before
 * it lets the gesture begin. In progress, the same ReportGesture supplies deltas, velocity and a
 * confirmed direction until the fingers lift or rest on a moving mouse, a swipe completes or a
 * flick takes over. RejectFingers filters the frames first and depends on m_state, so the order of
 * filtering, reporting and state changes matters.
 */
#include "CrossPlatform/GestureLibrary/OneFingerPanScroll.h"

#include <algorithm>
#include <cmath>

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"
#include "CrossPlatform/GestureLibrary/GestureNames.h"

namespace gesture {

namespace {
// Angles are turned into degrees before SnapAngle compares them with the tolerance; a quarter turn
// of pi/2 becomes 90.
constexpr double kDegreesPerRadian = 180.0 / kPi;

bool Contains(const std::vector<int>& list, int id) { return std::find(list.begin(), list.end(), id) != list.end(); }
} // namespace

OneFingerPanScroll::OneFingerPanScroll(GestureEngineImpl* engine, eGestureId gesture, const std::string& nameWord,
                                       uint32_t idBase)
    : RecognizerMachine(engine),
      m_clickMemory(engine, "OneFingerPanScroll"),
      m_idBase(idBase),
      m_directionMachine(engine) {
    m_clickMemory.RemainsTrue(100);
    CorvTrace2(3, "OneFingerPanScroll::OneFingerPanScroll(). Initial state = NoGesture.\n");
    RegisterProperties(engine, gesture, kProperties, idBase, nameWord);
    engine->RegisterForGestureEvent(GestureFlick, this);
    // The name is built from nameWord, so a derived recognizer listens to its own filter property:
    // HORIZONTAL_SWIPE gives ONE_FINGER_HORIZONTAL_SWIPE_THRESHOLD_FILTER.
    engine->RegisterForPropertyChangeEvent(FillNameWord("ONE_FINGER_%s_THRESHOLD_FILTER", nameWord), this);
}

const char* OneFingerPanScrollMachine::StateName(eRecognizerState state) {
    switch (state) {
    case NoGesture: return "NoGesture";
    case TrackingOneFingerPanScroll: return "TrackingOneFingerPanScroll";
    case InProgress: return "InProgress";
    }
    return "unknown state";
}

const char* OneFingerPanScrollMachine::EventName(eEvent event) {
    switch (event) {
    case FrameEvent: return "Frame";
    case StartEvent: return "StartGesture";
    case ResumeEvent: return "Resume";
    case FlickEvent: return "FlickStarted";
    }
    return "unknown event";
}

// Nothing is cached here: each read asks the engine, so a changed property counts from the next
// read on.
double OneFingerPanScroll::Real(ePropertyOffset offset) const { return Engine()->GetProperty<double>(Id(offset)); }
bool OneFingerPanScroll::Bool(ePropertyOffset offset) const { return Engine()->GetProperty<bool>(Id(offset)); }

// ---- engine calls ----

void OneFingerPanScroll::ProcessFrame(const TouchFramePtr& frame, GestureInfo& info) {
    // The base step runs even when the gesture is disabled, blocked or without a frame; just the
    // state machine is skipped then.
    GestureRecognizer::ProcessFrame(frame, info);
    if (!Bool(GestureEnable) || !frame) return;
    if (IsBlocked()) {
        CorvTrace2(4, "OneFingerPanScroll::ProcessFrame(): we are blocked.\n");
        return;
    }
    Context context{frame, &info};
    Dispatch(FrameEvent, context);
}

// The handler of the current state writes the result into context.answer. Tracking is the one
// state that can answer true.
bool OneFingerPanScroll::StartGesture(const TouchFramePtr& frame) {
    Context context{frame};
    Dispatch(StartEvent, context);
    return context.answer;
}

void OneFingerPanScroll::Resume(const TouchFramePtr& frame) {
    Context context{frame};
    Dispatch(ResumeEvent, context);
}

bool OneFingerPanScroll::IsExclusive(std::vector<eGestureId>& allowed) {
    // The list is emptied in every state, so a running pan names no gesture that may run beside
    // it.
    allowed.clear();
    return m_state == InProgress;
}

void OneFingerPanScroll::OnGestureEvent(const TouchFramePtr& frame, const GestureInfo& result,
                                        std::shared_ptr<GestureInfo>& extra) {
    // Other gestures, and later reports of the same flick, are dropped here. The handler gets the
    // address of extra because it may have to hand back a stop report of its own.
    if (result.gestureId != GestureFlick || result.status != gestureStarted) return;
    Context context{frame};
    context.extra = &extra;
    Dispatch(FlickEvent, context);
}

void OneFingerPanScroll::OnPropertyChange(const SEngineProperty& property) {
    CorvTrace2(3, "ONE_FINGER_PANSCROLL_THRESHOLD_FILTER set to %g\n", property.realValue);
    m_thresholdFilter = property.realValue;
}

// ---- state machine ----

void OneFingerPanScroll::Dispatch(eEvent event, Context& context) {
    // Each case returns, so the trace below is reached just when m_state holds a value outside the
    // enum.
    switch (m_state) {
    case NoGesture: HandleNoGesture(event, context); return;
    case TrackingOneFingerPanScroll: HandleTracking(event, context); return;
    case InProgress: HandleInProgress(event, context); return;
    }
    CorvTrace2(1, "OneFingerPanScroll: bug: event %s in unknown state %u\n", EventName(event),
               static_cast<unsigned>(m_state));
}

void OneFingerPanScroll::HandleNoGesture(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: FrameNoGesture(context); return;
    case StartEvent: context.answer = false; return;
    case ResumeEvent: CommonResume(context); return;
    case FlickEvent: return;
    }
}

void OneFingerPanScroll::HandleTracking(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: FrameTracking(context); return;
    case StartEvent: Start(context); return;
    case ResumeEvent: CommonResume(context); return;
    case FlickEvent: return;
    }
}

void OneFingerPanScroll::HandleInProgress(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: FrameInProgress(context); return;
    case StartEvent: context.answer = false; return;
    case ResumeEvent: CommonResume(context); return;
    case FlickEvent: {
        CorvTrace2(1, "OneFingerPanScroll::OnGestureEvent(): a flick has started\n");
        // A flick event brings no GestureInfo for this recognizer to fill, so the stop report is
        // built here and handed out through extra. It is made while m_state is still InProgress,
        // because ReportGesture picks its direction logic by state.
        auto stop = std::make_shared<GestureInfo>();
        stop->surfaceSize = Engine()->SurfaceSize();
        ReportGesture(context.frame, *stop, gestureStopped);
        *context.extra = stop;
        CorvTrace2(3, "OneFingerPanScroll::ProcessFrame(InProgress): stopping gesture due to flick. New state = "
                      "NoGesture.\n");
        SetConfidence(0.0);
        m_state = NoGesture;
        Engine()->ResumeAllGestures(GestureId());
        return;
    }
    }
}

// Leaves any state, also InProgress, without a stop report. The frame is filtered before m_state
// changes, so a pan that was running still applies its own list of rejected fingers. One finger
// leads straight to tracking; two do so with ExtraFingersMode on and otherwise end in NoGesture.
void OneFingerPanScroll::CommonResume(Context& context) {
    // Whether blocked or not.
    const TouchFramePtr f = RejectFingers(context.frame);
    const int n = f ? f->PointCount() : 0;
    if (n == 1 || (n >= 1 && Bool(ExtraFingersMode))) {
        CorvTrace2(4, "OneFingerPanScroll::Resume(%d fingers): new state = TrackingOneFingerPanScroll\n", n);
        m_state = TrackingOneFingerPanScroll;
        StartTracking();
    } else {
        CorvTrace2(4, "OneFingerPanScroll::Resume(0 fingers): new state = NoGesture\n");
        SetConfidence(0.0);
        m_state = NoGesture;
    }
    GestureRecognizer::Resume(f);
}

void OneFingerPanScroll::FrameNoGesture(Context& context) {
    const TouchFramePtr f = RejectFingers(context.frame);
    const int n = f ? f->PointCount() : 0;
    if (!(n == 1 || (n >= 1 && Bool(ExtraFingersMode)))) return;
    CorvTrace2(3, "OneFingerPanScroll::ProcessFrame(%d fingers). New state = TrackingOneFingerPanScroll\n", n);
    m_state = TrackingOneFingerPanScroll;
    // Clears the values of the last run before the report, so the first tracking report carries
    // confidence 0 and no old direction.
    StartTracking();
    ReportGesture(f, *context.info, gestureTracking);
}

void OneFingerPanScroll::FrameTracking(Context& context) {
    const TouchFramePtr f = RejectFingers(context.frame);
    const TouchFramePtr rawPrevious = Engine()->PreviousFrame();
    const TouchFramePtr g = rawPrevious ? RejectFingers(rawPrevious) : TouchFramePtr{};
    const int n = f->PointCount();
    const int p = g ? g->PointCount() : 0;
    const bool extra = Bool(ExtraFingersMode);
    const uint64_t t = f->TimeStamp();
    // Has to come before the early returns below, or a lift seen in a frame with bad conditions
    // would not free the prohibited direction.
    ResetProhibitedDirection(n, p);
    m_clickMemory.SetValue(f->Clicking(), t);
    const bool bad = f->Moving() || m_clickMemory.Value(t) || f->Lifted();
    // With this property on, a moving mouse, a recent click or a lift costs all confidence but not
    // the Tracking state. No report is made for such a frame.
    if (bad && Bool(NoTrackingBadConditions)) {
        CorvTrace2(3, "OneFingerPanScroll::ProcessFrame(TrackingOneFingerPanScroll, %d fingers): bad conditions (move "
                      "| click | lift). Resetting confidence.\n",
                   n);
        SetConfidence(0.0);
        return;
    }
    if (n == 0) {
        CorvTrace2(3, "OneFingerPanScroll::ProcessFrame(0 finger): new state = NoGesture\n");
        m_state = NoGesture;
        SetConfidence(0.0);
        return;
    }
    vector2f v = f->WeightedDistance(g);
    FilterDirection(v);
    const double d = v.length();
    if (g) {
        if (m_trackingResting.ConditionChecked(static_cast<uint32_t>(t), f->AllFingersResting())) {
            m_trackingResting.Reset();
            m_accumulatedCentroid = {};
        } else if (n == p) {
            // Travel is added just when the finger count is unchanged, since a landing or lifting
            // finger shifts the centroid without any motion. Fingers at x 0.2 and 0.6 have their
            // centroid at 0.4; lifting the second moves it to 0.2.
            m_accumulatedCentroid += f->Centroid() - g->Centroid();
        }
    }
    // The first step has to be large enough to open the build-up; once confidence is above zero,
    // smaller steps count too. Without ExtraFingersMode a frame with several fingers has factor 0,
    // so it adds nothing.
    if (d >= Real(ConfidenceThresholdValueBoost) * Real(MinimumSignificantMotion) || m_confidence > 0.0) {
        const double factor = n == 1 ? 1.0 : (extra ? 1.0 : 0.0);
        const double confidence = m_confidence + factor * d;
        const double cumulated = m_accumulatedCentroid.length();
        // The summed steps may not exceed the net displacement, which rules out jitter and
        // back-and-forth motion. If d equals the centroid step, 0.02 right gives 0.02 against 0.02
        // and is kept; 0.01 back then gives 0.03 against 0.01 and resets confidence to zero.
        if (confidence <= cumulated) {
            SetConfidence(confidence);
            CorvTrace2(3, "OneFingerPanScroll::ProcessFrame(%d fingers): dist=%g factor=%g confidence=%g cumulated=%g\n",
                       n, d, factor, confidence, cumulated);
        } else {
            CorvTrace2(3, "OneFingerPanScroll::ProcessFrame(%d fingers): accumulated displacement not enough. "
                          "Resetting confidence.\n",
                       n);
            SetConfidence(0.0);
        }
    } else {
        SetConfidence(0.0);
        CorvTrace2(3, "OneFingerPanScroll::ProcessFrame(%d fingers): motion too small: %f. Ignoring.\n", n, d);
    }
    // Comes after the confidence update because the report copies m_confidence. It also sets
    // m_lastDirection, without which Start refuses.
    ReportGesture(f, *context.info, gestureTracking);
}

void OneFingerPanScroll::FrameInProgress(Context& context) {
    const TouchFramePtr f = RejectFingers(context.frame);
    const TouchFramePtr rawPrevious = Engine()->PreviousFrame();
    const TouchFramePtr g = rawPrevious ? RejectFingers(rawPrevious) : TouchFramePtr{};
    const int n = f->PointCount();
    const int p = g ? g->PointCount() : 0;
    GestureInfo& info = *context.info;
    ResetProhibitedDirection(n, p);
    // Resting fingers end the pan just when the mouse itself moves under them; fingers held still
    // on a still mouse keep it running.
    const bool resting =
        m_inProgressResting.ConditionChecked(static_cast<uint32_t>(f->TimeStamp()), f->AllFingersResting() && f->Moving());
    eGestureStatus status = gestureOngoing;
    if (n == 0 || resting) {
        m_stopAtNextFrame = false;
        status = gestureStopped;
    } else if (m_stopAtNextFrame) {
        m_stopAtNextFrame = false;
        status = gestureStopped;
    }
    // The stop flag is cleared above, before this call, because ReportGesture may set it again for
    // the next frame. The swipe test below needs the direction that this call writes into info.
    ReportGesture(f, info, status);
    if (Bool(SwipeModeHorizontal) && info.status == gestureOngoing &&
        (info.initialDirection == directionLeft || info.initialDirection == directionRight)) {
        CorvTrace2(1, "  -- One finger pan swipe in swipe mode, stopping gesture.\n");
        // In swipe mode one sideways report completes the swipe. A left swipe reported in this
        // frame stops in the next one, and left stays prohibited, so the same stroke cannot start
        // a second swipe; moving right still can.
        m_stopAtNextFrame = true;
        m_prohibitedDirection = info.initialDirection;
    }
    if (status != gestureStopped) return;
    if (resting) {
        CorvTrace2(1, "OneFingerPanScroll::ProcessFrame(InProgress, %d fingers): mouse is moving w/ resting fingers. New "
                      "state = NoGesture\n",
                   n);
    } else {
        CorvTrace2(3, "OneFingerPanScroll::ProcessFrame(InProgress, %d fingers): new state = NoGesture\n", n);
    }
    SetConfidence(0.0);
    m_state = NoGesture;
    Engine()->ResumeAllGestures(GestureId());
}

void OneFingerPanScroll::Start(Context& context) {
    context.answer = false;
    const TouchFramePtr& frame = context.frame;
    const TouchFramePtr previous = Engine()->PreviousFrame();
    // A finger that landed or lifted since the previous frame makes the motion unreliable, so the
    // start is refused. The total counts are compared, not the filtered ones.
    if (previous && frame && previous->TotalPointCount() != frame->TotalPointCount()) {
        CorvTrace2(3, "OneFingerPanScroll::StartGesture(). Current frame has a total of %d touch points but previous has "
                      "%d. Cannot start scroll.\n",
                   frame->TotalPointCount(), previous->TotalPointCount());
        return;
    }
    const bool horizontal = Bool(Horizontal);
    const bool vertical = Bool(Vertical);
    const char* direction = GestureDirectionNameOf(m_lastDirection);
    // With one axis enabled the direction must lie on that axis, which also refuses directionNone.
    // With both enabled, any known direction will do.
    if (horizontal && !vertical && m_lastDirection != directionLeft && m_lastDirection != directionRight) {
        CorvTrace2(3, "OneFingerPanScroll::StartGesture(). Vertical scrolling disabled but current direction is: %s. "
                      "Not starting gesture.\n",
                   direction);
        return;
    }
    if (!horizontal && vertical && m_lastDirection != directionUp && m_lastDirection != directionDown) {
        CorvTrace2(3, "OneFingerPanScroll::StartGesture(). Horizontal scrolling disabled but current direction is: %s. "
                      "Not starting gesture\n",
                   direction);
        return;
    }
    if (horizontal == vertical && m_lastDirection == directionNone) {
        CorvTrace2(3, "OneFingerPanScroll::StartGesture(). Could not determine direction, or direction not allowed. Not "
                      "starting gesture.\n");
        return;
    }
    CorvTrace2(3, "OneFingerPanScroll::StartGesture(%d fingers): new state = InProgress\n",
               frame ? frame->PointCount() : 0);
    m_state = InProgress;
    m_stopAtNextFrame = false;
    m_accumulatedMotion = {};
    // The direction machine starts out with the tracked direction as confirmed. Its minimum travel
    // is half the confidence threshold, so a threshold of 0.04 gives 0.02.
    m_directionMachine.SetMinimumTravel(Real(ConfidenceThresholdValue) * 0.5);
    m_directionMachine.SetConfirmedDirection(m_lastDirection);
    context.answer = true;
}

// ---- helpers ----

void OneFingerPanScroll::FilterDirection(vector2f& v) {
    if (!Bool(Horizontal)) v.x = 0.0;
    if (!Bool(Vertical)) v.y = 0.0;
}

TouchFramePtr OneFingerPanScroll::RejectFingers(const TouchFramePtr& frame) {
    if (!frame) return {};
    // Until the gesture runs, the engine's tags are taken as they are and the list is rebuilt from
    // the frame of each call. In progress the list persists, so a finger outside it stays in the
    // pan even if it is tagged as rejected later.
    if (m_state != InProgress) {
        m_rejectedFingers.clear();
        for (int i = 0; i < frame->PointCount(); ++i) {
            const TouchPoint point = frame->Point(i);
            if (point.rejected) m_rejectedFingers.push_back(point.fingerId);
        }
        return Engine()->CloneWithoutRejectedFingers(frame);
    }
    TouchFramePtr copy = Engine()->Clone(frame);
    if (!copy) return {};
    for (int i = 0; i < copy->PointCount(); ++i) {
        const int id = copy->Point(i).fingerId;
        if (!Contains(m_rejectedFingers, id)) {
            CorvTrace2(3, "OneFingerPanScroll::RejectFingers(): tagging finger id: %d as non rejected\n", id);
            copy->SetRejectedFinger(id, false);
        }
        if (copy->Point(i).rejected) {
            CorvTrace2(3, "OneFingerPanScroll::RejectFingers(): finger id: %d has been rejected\n", id);
        }
    }
    const TouchFramePtr previous = Engine()->PreviousFrame();
    if (previous) {
        for (int i = 0; i < previous->PointCount(); ++i) {
            const int id = previous->Point(i).fingerId;
            if (frame->HasFingerId(id) || !Contains(m_rejectedFingers, id)) continue;
            // The Contains test above guarantees that find succeeds, so erase gets a valid
            // iterator. Dropping the id lets it count as a new finger if it lands again.
            m_rejectedFingers.erase(std::find(m_rejectedFingers.begin(), m_rejectedFingers.end(), id));
            CorvTrace2(3, "OneFingerPanScroll::RejectFingers(): finger %d (previously rejected) was lifted.\n", id);
        }
    }
    for (int i = 0; i < frame->PointCount(); ++i) {
        const int id = frame->Point(i).fingerId;
        if (previous && previous->HasFingerId(id)) continue;
        CorvTrace2(3, "OneFingerPanScroll::RejectFingers(): finger %d has just landed. Will be rejected if in the "
                      "margins.\n",
                   id);
        // Being listed does not remove a finger; it means that later calls leave its rejected tag
        // in place instead of clearing it.
        m_rejectedFingers.push_back(id);
    }
    copy->RemoveRejectedFingers(true);
    return copy;
}

// Resets what belongs to one tracking run. m_prohibitedDirection is left alone on purpose of the
// swipe rule: it must outlast a new run until the fingers change.
void OneFingerPanScroll::StartTracking() {
    SetConfidence(0.0);
    m_xFilter.Clear();
    m_yFilter.Clear();
    m_directionFilter.Clear();
    m_lastDirection = directionNone;
    m_accumulatedCentroid = {};
    m_trackingResting.Reset();
}

// Keeps the member and the engine's property equal, so confidence must be changed through here and
// not by assigning m_confidence.
void OneFingerPanScroll::SetConfidence(double confidence) {
    m_confidence = confidence;
    Engine()->SetProperty<double>(Id(Confidence), confidence);
}

// Takes the current count n and the previous count p. The block ends on a full lift or on a step
// from two fingers to one; a step from three to one keeps it.
void OneFingerPanScroll::ResetProhibitedDirection(int n, int p) {
    if (m_prohibitedDirection == directionNone) return;
    if (n == 0 && p != 0) {
        CorvTrace2(1, "   -- One finger pan swipe, all fingers lifted. Left / right directions allowed.\n");
        m_prohibitedDirection = directionNone;
    } else if (n == 1 && p == 2) {
        CorvTrace2(1, "   -- One finger pan swipe, num fingers 2 => 1. Left / right directions allowed.\n");
        m_prohibitedDirection = directionNone;
    }
}

void OneFingerPanScroll::ReportGesture(const TouchFramePtr& frame, GestureInfo& info, eGestureStatus status) {
    info.gestureId = GestureId();
    info.status = status;
    const vector2f centroid = frame->Centroid();
    info.x = centroid.x;
    info.y = centroid.y;
    info.confidence = status == gestureStopped ? 0.0 : m_confidence;
    info.startThreshold = Real(ConfidenceThresholdValue) * Real(ConfidenceThresholdValueBoost);

    bool motion = false;
    const TouchFramePtr previous = Engine()->PreviousFrame();
    // A frame with more points than the previous one yields no motion, so a landing finger causes
    // no jump. Going from two to one is still measured.
    if (previous && frame->PointCount() > 0 && previous->PointCount() > 0 &&
        frame->PointCount() <= previous->PointCount()) {
        vector2f v;
        int index = -1;
        if (!frame->CalculateBiggestMove(previous, v, index, -1)) {
            // Drops the old deltas so that they do not blend into the next real motion.
            m_xFilter.Clear();
            m_yFilter.Clear();
        } else {
            motion = true;
            // w is what gets reported and may be cut to one axis or zeroed; v stays whole, because
            // the direction has to be judged from the full motion.
            vector2f w = v;
            FilterDirection(w);
            m_accumulatedMotion += v;
            // Small steps are summed until they are long enough for a usable angle. With a minimum
            // of 0.01 and straight steps of 0.004, the sums 0.004 and 0.008 keep the last
            // direction, and 0.012 yields a new angle and restarts the sum.
            if (m_accumulatedMotion.length() >= Real(MinimumDistanceForAngle)) {
                const vector2f a = m_directionFilter.Filter(m_accumulatedMotion);
                m_averageAngle = a.vectorAngle() * kDegreesPerRadian;
                const double instant = m_accumulatedMotion.vectorAngle() * kDegreesPerRadian;
                CorvTrace2(3, "  OneFingerPanScroll::ReportGesture(). Cumulated dist. = %f vector = (%f, %f), inst. "
                              "angle = %f, avg. angle = %f\n",
                           m_accumulatedMotion.length(), m_accumulatedMotion.x, m_accumulatedMotion.y, instant,
                           m_averageAngle);
                const bool tracking = m_state == TrackingOneFingerPanScroll;
                const double tolerance = tracking ? Real(InitialAngleSnapping) : Real(AngleSnapping);
                eGestureDirection dir = SnapAngle(m_averageAngle, tolerance);
                const eGestureDirection instantDir = SnapAngle(instant, tolerance);
                // While tracking, the smoothed and the latest direction must agree. Otherwise
                // directionNone is stored, and Start refuses until they match.
                if (tracking && instantDir != dir) {
                    CorvTrace2(3, "  -- instant direction (%s) doesn't match average direction (%s) ... reporting "
                                  "directionNone.\n",
                               GestureDirectionNameOf(instantDir), GestureDirectionNameOf(dir));
                    dir = directionNone;
                }
                if (m_state == InProgress) {
                    m_directionMachine.TouchEvent(v.x, v.y, dir);
                    info.initialDirection = m_directionMachine.GetConfirmedDirection();
                    // No scrolling is reported while a turn is still unconfirmed.
                    if (m_directionMachine.IsDirectionChanging()) w = {};
                } else {
                    info.initialDirection = dir;
                }
                m_lastDirection = info.initialDirection;
                m_accumulatedMotion = {};
            } else {
                info.initialDirection = m_lastDirection;
            }
            if (Bool(SwipeModeHorizontal) && info.initialDirection != directionNone &&
                info.initialDirection == m_prohibitedDirection) {
                CorvTrace2(1, "   -- one finger pan: trying to swipe into same direction (%s).\n",
                           GestureDirectionNameOf(info.initialDirection));
                // Clearing m_lastDirection as well makes Start refuse a repeat of the swipe that
                // was just made; a pan already running is stopped at its next frame.
                info.initialDirection = directionNone;
                m_lastDirection = directionNone;
                if (status == gestureOngoing) {
                    CorvTrace2(1, "   -- one finger pan: stopping gesture.\n");
                    m_stopAtNextFrame = true;
                }
            }
            // One step below the threshold passes and the following ones become zero. With a
            // threshold of 0.002, steps of 0.001, 0.001 and 0.003 come out as 0.001, 0 and 0.003.
            if (w.length() >= m_thresholdFilter) {
                m_smallMotionCount = 0;
            } else {
                if (m_smallMotionCount > 0) w = {};
                ++m_smallMotionCount;
            }
            info.deltaX = m_xFilter.Filter(w.x);
            info.deltaY = m_yFilter.Filter(w.y);
            // Equal or reversed time stamps would divide by zero or wrap the unsigned difference,
            // so the velocity is left as it is then. Otherwise a delta of 0.004 over 8 ms gives
            // 0.5 per second.
            if (frame->TimeStamp() > previous->TimeStamp()) {
                const double dt = static_cast<double>(frame->TimeStamp() - previous->TimeStamp()) / 1000.0;
                info.velocityX = info.deltaX / dt;
                info.velocityY = info.deltaY / dt;
            }
            m_lastVelocity = {info.velocityX, info.velocityY};
            // Snapped already here, because a report for a lift skips this block and so sets no
            // direction to snap by.
            SnapCoordinates(info.initialDirection, m_lastVelocity.x, m_lastVelocity.y);
        }
    }
    // After the last finger lifts there is no motion to measure, so the stop report carries the
    // last velocity seen.
    if (!motion && status == gestureStopped && frame->PointCount() == 0) {
        info.velocityX = m_lastVelocity.x;
        info.velocityY = m_lastVelocity.y;
    }
    // The next start needs a direction found afresh.
    if (status == gestureStopped) m_lastDirection = directionNone;
    SnapCoordinates(info.initialDirection, info.velocityX, info.velocityY);
    if (status == gestureOngoing || status == gestureStopped) {
        CorvTrace2(3, "  1 finger pan scroll, direction = %s, reported velocity = (%f, %f)\n",
                   GestureDirectionNameOf(info.initialDirection), info.velocityX, info.velocityY);
    }
}

} // namespace gesture
