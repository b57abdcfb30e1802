/*
 * Turns frames of moving fingers into a pan scroll: travel is first summed into a confidence, and
 * after an accepted start the code reports deltas, a direction and a velocity. Each engine call
 * packs its arguments into a Context, which Dispatch hands to the handler of the current state.
 * While tracking, frames are compared with a stored snapshot to judge whether the fingers move
 * together. ReportGesture fills the result for tracking, ongoing and stopped reports alike. The
 * running values are shared by these paths, so each change to tracking is followed by
 * StartTracking. A stop changes the state and fills its report before it resumes the other
 * gestures.
 */
#include "CrossPlatform/GestureLibrary/TwoFingerScrollRecognizer.h"

#include <algorithm>
#include <cmath>

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"
#include "CrossPlatform/GestureLibrary/GestureNames.h"

namespace gesture {

namespace {
// Ids of confidences that belong to the two tap gestures. ReportGesture reads them to decide
// whether a newly landed finger should be left out of the scroll motion.
constexpr uint32_t kThirdFingerTapConfidence = 404;
constexpr uint32_t kFourthFingerTapConfidence = 704;
constexpr double kDegreesPerRadian = 180.0 / kPi;

bool Contains(const std::vector<eGestureId>& list, eGestureId gesture) {
    return std::find(list.begin(), list.end(), gesture) != list.end();
}
} // namespace

TwoFingerScrollRecognizer::TwoFingerScrollRecognizer(GestureEngineImpl* engine)
    : RecognizerMachine(engine), m_directionMachine(engine) {
    CorvTrace2(3, "TwoFingerScrollRecognizer::TwoFingerScrollRecognizer() initial state = NoGesture\n");
    RegisterProperties(engine, GesturePanScroll, kProperties);
    // OnGestureEvent depends on this registration; without it a flick could not stop a running
    // scroll.
    engine->RegisterForGestureEvent(GestureFlick, this);
}

TwoFingerScrollRecognizer::~TwoFingerScrollRecognizer() { m_snapshot.reset(); }

const char* TwoFingerScrollRecognizerMachine::StateName(eRecognizerState state) {
    switch (state) {
    case NoGesture: return "NoGesture";
    case TrackingTwoFingerScroll: return "TrackingTwoFingerScroll";
    case InProgress: return "InProgress";
    case RequiresLiftOff: return "RequiresLiftOff";
    }
    // Reached only for a value outside the enum, so the trace code always gets a printable string.
    return "unknown state";
}

const char* TwoFingerScrollRecognizerMachine::EventName(eEvent event) {
    switch (event) {
    case FrameEvent: return "Frame";
    case StartEvent: return "StartGesture";
    case ResumeEvent: return "Resume";
    case FlickEvent: return "FlickStarted";
    }
    return "unknown event";
}

// Nothing is cached in these three readers, so a changed property counts from the next read.
double TwoFingerScrollRecognizer::Real(uint32_t id) const { return Engine()->GetProperty<double>(id); }
int TwoFingerScrollRecognizer::Int(uint32_t id) const { return Engine()->GetProperty<int>(id); }
bool TwoFingerScrollRecognizer::Bool(uint32_t id) const { return Engine()->GetProperty<bool>(id); }

// ---- engine calls ----

void TwoFingerScrollRecognizer::ProcessFrame(const TouchFramePtr& frame, GestureInfo& info) {
    // The base class sees every frame, including null ones and those dropped below because the
    // gesture is disabled or blocked.
    GestureRecognizer::ProcessFrame(frame, info);
    if (!Bool(SCROLL_GESTURE_ENABLE) || !frame) return;
    // A blocked recognizer keeps its state and running values untouched until Resume decides what
    // to do with them.
    if (IsBlocked()) {
        CorvTrace2(4, "TwoFingerScrollRecognizer::ProcessFrame(): we are blocked.\n");
        return;
    }
    // Only FrameEvent carries an info to fill, so handlers of the other events must not use
    // context.info.
    Context context{frame, Engine()->PreviousFrame(), &info};
    Dispatch(FrameEvent, context);
}

bool TwoFingerScrollRecognizer::StartGesture(const TouchFramePtr& frame) {
    Context context{frame, Engine()->PreviousFrame()};
    Dispatch(StartEvent, context);
    // The handler's verdict comes back through the context: only StartInProgress can set it to
    // true, and the other states answer false.
    return context.answer;
}

void TwoFingerScrollRecognizer::Resume(const TouchFramePtr& frame) {
    Context context{frame, {}};
    // Must come before the base call, because CommonResume does nothing unless IsBlocked() still
    // holds.
    Dispatch(ResumeEvent, context);
    GestureRecognizer::Resume(frame);
}

bool TwoFingerScrollRecognizer::IsExclusive(std::vector<eGestureId>& allowed) {
    // Exclusive only while scrolling. The list is appended to, never cleared, so entries the
    // caller already has remain.
    if (m_state != InProgress) return false;
    allowed.push_back(Gesture2Fingers3rdFingerTap);
    allowed.push_back(Gesture3Fingers4thFingerTap);
    // For a while after the start, swipes and the spread or pinch may still take over.
    // StartInProgress sets the countdown and FrameInProgress passes it to ManageCountdown on each
    // frame; at zero only the two taps remain allowed.
    if (m_nonExclusiveCountdown != 0) {
        allowed.push_back(Gesture3FingerHorizontalSwipe);
        allowed.push_back(Gesture3FingerVerticalSwipe);
        allowed.push_back(Gesture4FingerSpreadPinch);
    }
    return true;
}

void TwoFingerScrollRecognizer::OnGestureEvent(const TouchFramePtr& frame, const GestureInfo& result,
                                               std::shared_ptr<GestureInfo>& extra) {
    // Only the start of a flick matters; its later reports are ignored, so one flick gives at most
    // one stop.
    if (result.gestureId != GestureFlick || result.status != gestureStarted) return;
    Context context{frame, {}};
    // Lets StopOnFlick hand back a second result, the stop of this scroll, beside the flick that
    // is being reported.
    context.extra = &extra;
    Dispatch(FlickEvent, context);
}

// ---- state machine ----

void TwoFingerScrollRecognizer::Dispatch(eEvent event, Context& context) {
    switch (m_state) {
    case NoGesture: HandleNoGesture(event, context); return;
    case TrackingTwoFingerScroll: HandleTracking(event, context); return;
    case InProgress: HandleInProgress(event, context); return;
    case RequiresLiftOff: HandleRequiresLiftOff(event, context); return;
    }
    // The cases above return, so this is reached only if m_state holds a value outside the enum.
    // The event is then dropped and the state kept.
    CorvTrace2(1, "TwoFingerScrollRecognizer: bug: event %s in unknown state %u\n", EventName(event),
               static_cast<unsigned>(m_state));
}

void TwoFingerScrollRecognizer::HandleNoGesture(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: {
        const int n = context.frame->PointCount();
        if (n == 0) return;
        CorvTrace2(3, "TwoFingerScrollRecognizer::ProcessFrame(%d fingers): new state = TrackingTwoFingerScroll\n", n);
        // Any finger count above zero starts tracking, even three or more; limits on the count are
        // applied from the next frame on. The change of state records the start time that
        // ReportGesture needs below, and this first frame adds nothing to the confidence.
        ChangeState(TrackingTwoFingerScroll, context.frame->TimeStamp());
        StartTracking();
        ReportGesture(context.frame, context.previous, *context.info, gestureTracking);
        return;
    }
    case StartEvent: context.answer = false; return;
    case ResumeEvent: CommonResume(context); return;
    case FlickEvent: return;
    }
}

void TwoFingerScrollRecognizer::HandleTracking(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: FrameTracking(context); return;
    case StartEvent: StartInProgress(context); return;
    case ResumeEvent: CommonResume(context); return;
    case FlickEvent: return;
    }
}

void TwoFingerScrollRecognizer::HandleInProgress(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: FrameInProgress(context); return;
    case StartEvent: context.answer = false; return;
    case ResumeEvent: CommonResume(context); return;
    case FlickEvent: StopOnFlick(context); return;
    }
}

// Entered when too many fingers land during tracking. Lifting down to two fingers is not enough:
// only a frame with no fingers, or a Resume while blocked, leads out.
void TwoFingerScrollRecognizer::HandleRequiresLiftOff(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: {
        const int n = context.frame->PointCount();
        if (n == 0) {
            CorvTrace2(3, "TwoFingerScrollRecognizer::ProcessFrame(RequiresLiftOff, %d fingers): fingers lifted. New "
                          "state = NoGesture\n",
                       n);
            ChangeState(NoGesture, context.frame->TimeStamp());
        } else {
            CorvTrace2(3, "TwoFingerScrollRecognizer::ProcessFrame(RequiresLiftOff, %d fingers): waiting for fingers "
                          "lift...\n",
                       n);
        }
        return;
    }
    case StartEvent: context.answer = false; return;
    case ResumeEvent: CommonResume(context); return;
    case FlickEvent: return;
    }
}

void TwoFingerScrollRecognizer::CommonResume(Context& context) {
    // A recognizer that was not blocked has a valid state of its own, so a general resume must not
    // disturb it.
    if (!IsBlocked()) return;
    // Exactly two fingers are needed to go straight back to tracking. With any other count the
    // state becomes NoGesture, and the next frame with a finger starts tracking afresh.
    if (context.frame && context.frame->PointCount() == 2) {
        CorvTrace2(4, "TwoFingerScrollRecognizer::Resume(2 fingers): new state = TrackingTwoFingerScroll\n");
        ChangeState(TrackingTwoFingerScroll, context.frame->TimeStamp());
        StartTracking();
    } else {
        CorvTrace2(4, "TwoFingerScrollRecognizer::Resume(!= 2 fingers): new state = NoGesture\n");
        SetConfidence(0.0);
        // A time of 0 does no harm for a missing frame, since ChangeState stores the time only
        // when it enters tracking.
        ChangeState(NoGesture, context.frame ? context.frame->TimeStamp() : 0);
        m_snapshot.reset();
    }
}

void TwoFingerScrollRecognizer::FrameTracking(Context& context) {
    const TouchFramePtr& frame = context.frame;
    const TouchFramePtr& previous = context.previous;
    const int n = frame->PointCount();
    const int p = previous ? previous->PointCount() : 0;
    GestureInfo& info = *context.info;
    if (n == 0) {
        CorvTrace2(3, "TwoFingerScrollRecognizer::ProcessFrame(0 fingers): new state = NoGesture\n");
        SetConfidence(0.0);
        ChangeState(NoGesture, frame->TimeStamp());
        m_snapshot.reset();
        return;
    }
    if (n == 1) {
        const vector2f v = frame->WeightedDistance(previous);
        const double d = v.length();
        // The current step is added before the comparison, so the step that crosses the limit is
        // already reduced. With a limit of 0.01, a step of 0.004 after 0.008 makes 0.012 and adds
        // only 0.0012 to the confidence. Travel of a lone finger counts unfiltered by direction.
        m_singleFingerTravel += d;
        const double factor = m_singleFingerTravel < Real(SCROLL_SINGLE_FINGER_DISTANCE) ? 1.0 : 0.3;
        SetConfidence(m_confidence + d * factor);
        CorvTrace2(3, "TwoFingerScrollRecognizer::ProcessFrame(%d fingers): dist=%g factor=%g confidence=%g\n", 1, d,
                   factor, m_confidence);
        ReportGesture(frame, previous, info, gestureTracking);
        return;
    }
    if (n == 2) {
        // The value -1 marks that StartTracking has run and no snapshot has been taken since. Real
        // travel is never negative, so the marker cannot be mistaken for it.
        if (m_snapshotTravel == -1.0) StoreSnapshot(frame);
        // An excessive span clears the confidence gathered so far, but the distance of this frame
        // is still added below.
        EnsureVerticalSpan(frame);
        double distance = 0.0;
        double factor = 0.0;
        // If a rejected finger lies between the two, distance and factor stay 0 and the confidence
        // keeps its value.
        if (EnsureAdjacentPoints(frame)) {
            if (p == 2) {
                CalculateAngleAndDistance(frame, previous);
                distance = m_frameDistance;
                factor = ScrollStarting(frame);
            } else {
                // The finger count has just changed, so the motion cannot be compared finger by
                // finger. The step counts in full, but is not added to the travel used for
                // snapshots.
                vector2f v = frame->WeightedDistance(previous);
                FilterScrollDirection(v);
                distance = v.length();
                factor = 1.0;
            }
        }
        SetConfidence(m_confidence + distance * factor);
        CorvTrace2(3, "TwoFingerScrollRecognizer::ProcessFrame(%d fingers): dist=%g factor=%g confidence=%g\n", 2,
                   distance, factor, m_confidence);
        ReportGesture(frame, previous, info, gestureTracking);
        return;
    }
    // From here on n is at least 3. Without the extra fingers mode that rules out a scroll until
    // all fingers are lifted.
    if (!Bool(SCROLL_EXTRA_FINGERS_MODE)) {
        CorvTrace2(3, "TwoFingerScrollRecognizer::ProcessFrame(>2 fingers): No extra fingers mode, new state = "
                      "RequiresLiftOff\n");
        SetConfidence(0.0);
        ChangeState(RequiresLiftOff, frame->TimeStamp());
        m_snapshot.reset();
        return;
    }
    const int maximum = Int(SCROLL_MAXIMUM_FINGERS_EXTRA_MODE);
    if (n > maximum) {
        CorvTrace2(3, "TwoFingerScrollRecognizer::ProcessFrame(%d fingers): Too many fingers (max. %d). New state = "
                      "RequiresLiftOff\n",
                   n, maximum);
        SetConfidence(0.0);
        ChangeState(RequiresLiftOff, frame->TimeStamp());
        m_snapshot.reset();
        return;
    }
    if (m_snapshotTravel == -1.0) StoreSnapshot(frame);
    EnsureVerticalSpan(frame);
    double distance = 0.0;
    double factor = 1.0;
    // A frame in which a finger landed or lifted adds 0, because the angle and distance need the
    // same number of points in both frames.
    if (n == p) {
        CalculateAngleAndDistance(frame, previous);
        distance = m_frameDistance;
        factor = ScrollStarting(frame);
    }
    SetConfidence(m_confidence + distance * factor);
    CorvTrace2(3,
               "TwoFingerScrollRecognizer::ProcessFrame(%d fingers): extra fingers mode. Dist=%g factor=%g "
               "confidence=%g\n",
               n, distance, factor, m_confidence);
    ReportGesture(frame, previous, info, gestureTracking);
}

void TwoFingerScrollRecognizer::FrameInProgress(Context& context) {
    const TouchFramePtr& frame = context.frame;
    const TouchFramePtr& previous = context.previous;
    const int n = frame->PointCount();
    const int p = previous ? previous->PointCount() : 0;
    GestureInfo& info = *context.info;
    ManageCountdown(frame, previous, m_nonExclusiveCountdown);
    info.confidence = m_confidence;
    if (n >= 2) {
        // Remembers which finger joined, before ReportGesture runs, so that it can be ignored if a
        // tap is being detected. Should a frame add more than one point, the former id is kept.
        if ((n == 3 && p == 2) || (n == 4 && p == 3)) {
            const std::vector<int> added = frame->AddedPoints(previous);
            if (added.size() == 1) {
                CorvTrace2(3, "TwoFingerScrollRecognizer::ProcessFrame(%d => %d fingers): new finger id = %d\n", p, n,
                           added[0]);
                m_newFingerId = added[0];
            }
        }
        ReportGesture(frame, previous, info, gestureOngoing);
        return;
    }
    // In this mode a scroll that began with more fingers goes on with one and ends only when the
    // last finger lifts.
    if (n == 1 && Bool(SCROLL_GESTURE_ONE_FINGER_MODE)) {
        CorvTrace2(3, "   -- continuing scrolling with one finger.\n");
        ReportGesture(frame, previous, info, gestureOngoing);
        return;
    }
    if (n == 1) {
        // The reset, the new state and StartTracking come before the report, so the stop carries a
        // confidence of 0 and is measured with a cleared filter and the tracking rules for
        // thresholds and snapping.
        SetConfidence(0.0);
        CorvTrace2(3, "TwoFingerScrollRecognizer::ProcessFrame(%d fingers): new state = TrackingTwoFingerScroll\n", 1);
        ChangeState(TrackingTwoFingerScroll, frame->TimeStamp());
        StartTracking();
        // Tells the receiver of the stop that the remaining finger is still being followed.
        info.tracking = true;
        ReportGesture(frame, previous, info, gestureStopped);
        // Comes last, when this recognizer has already left InProgress and IsExclusive answers
        // false.
        Engine()->ResumeAllGestures(GesturePanScroll);
        return;
    }
    SetConfidence(0.0);
    CorvTrace2(3, "TwoFingerScrollRecognizer::ProcessFrame(0 fingers): new state = NoGesture\n");
    ChangeState(NoGesture, frame->TimeStamp());
    m_snapshot.reset();
    // With no fingers left, ReportGesture skips its motion part and reports the last stored
    // velocity.
    ReportGesture(frame, previous, info, gestureStopped);
    Engine()->ResumeAllGestures(GesturePanScroll);
}

void TwoFingerScrollRecognizer::StartInProgress(Context& context) {
    const TouchFramePtr& frame = context.frame;
    const TouchFramePtr& previous = context.previous;
    context.answer = false;
    // The total counts must match, so a scroll cannot start on the very frame in which a finger
    // lands or lifts.
    if (previous && previous->TotalPointCount() != frame->TotalPointCount()) {
        CorvTrace2(3, "TwoFingerScrollRecognizer::StartGesture(): current frame has %d fingers, previous has %d "
                      "fingers. Cannot start gesture.\n",
                   frame->TotalPointCount(), previous->TotalPointCount());
        return;
    }
    const int n = frame->PointCount();
    const bool extra = Bool(SCROLL_EXTRA_FINGERS_MODE);
    // Two fingers are always enough; three or more need the extra fingers mode.
    if (!(n == 2 || (extra && n > 1))) {
        CorvTrace2(3, "TwoFingerScrollRecognizer::StartGesture(): cannot start with %d fingers.\n", n);
        return;
    }
    CorvTrace2(3, "TwoFingerScrollRecognizer::StartGesture(): new state = InProgress\n");
    ChangeState(InProgress, frame->TimeStamp());
    // In the extra fingers mode the scroll is closed to the swipes and the spread or pinch from
    // its first frame. A negative duration becomes 0 and does not wrap to a huge unsigned count.
    const int duration = extra ? 0 : Int(SCROLL_NONEXCLUSIVE_DURATION);
    m_nonExclusiveCountdown = duration > 0 ? static_cast<uint32_t>(duration) : 0;
    // Half the start threshold: with a threshold of 0.02 the direction machine gets 0.01. The
    // value is taken once per scroll, so a later change of the property waits for the next start.
    m_directionMachine.SetMinimumTravel(Real(SCROLL_CONFIDENCE_THRESHOLD_VALUE) * 0.5);
    // Carries over the direction found while tracking, so the first ongoing reports do not begin
    // without one.
    m_directionMachine.SetConfirmedDirection(m_lastDirection);
    context.answer = true;
}

void TwoFingerScrollRecognizer::StopOnFlick(Context& context) {
    if (!Bool(SCROLL_STOP_ON_FLICK)) return;
    CorvTrace2(1, "TwoFingerScrollRecognizer::OnGestureEvent(): a flick has started\n");
    auto stop = std::make_shared<GestureInfo>();
    stop->surfaceSize = Engine()->SurfaceSize();
    // The empty previous frame keeps ReportGesture from measuring motion, so this stop has no new
    // deltas. It is filled before the reset below and thus still carries the confidence of the
    // scroll.
    ReportGesture(context.frame, {}, *stop, gestureStopped);
    *context.extra = stop;
    CorvTrace2(3, "TwoFingerScrollRecognizer::ProcessFrame(InProgress): stopping gesture due to flick. New state = "
                  "NoGesture.\n");
    SetConfidence(0.0);
    ChangeState(NoGesture, context.frame ? context.frame->TimeStamp() : 0);
    Engine()->ResumeAllGestures(GesturePanScroll);
}

// ---- helpers ----

void TwoFingerScrollRecognizer::SetConfidence(double confidence) {
    m_confidence = confidence;
    Engine()->SetProperty<double>(SCROLL_CONFIDENCE, confidence);
    // The angle confidence is published separately by ScrollStarting, so a reset has to clear it
    // here or the old value would stay visible.
    if (confidence == 0.0) Engine()->SetProperty<double>(SCROLL_CONFIDENCE_VECTORS_ANGLE, 0.0);
}

void TwoFingerScrollRecognizer::ChangeState(eRecognizerState state, uint64_t time) {
    // Setting the current state again changes nothing, and above all keeps the original tracking
    // start time.
    if (state == m_state) return;
    if (state == TrackingTwoFingerScroll) {
        CorvTrace2(3, "TwoFingerScrollRecognizer::ChangeState(TrackingTwoFingerScroll) at time: %d\n",
                   static_cast<int>(time));
        m_trackingStartTime = time;
    }
    m_state = state;
}

void TwoFingerScrollRecognizer::StartTracking() {
    // Begins with a wide angle, so fingers do not count as moving in parallel before a snapshot
    // comparison has shown it.
    m_vectorsAngle = kTwoThirdsPi;
    m_frameDistance = 0.0;
    SetConfidence(0.0);
    m_singleFingerTravel = 0.0;
    // Forces a new snapshot at the next frame with two or more fingers, even if m_snapshot still
    // holds an old frame.
    m_snapshotTravel = -1.0;
    m_lastDirection = directionNone;
    m_filter.Clear();
    m_travelledDistance = 0.0;
    m_travelFinger0 = 0.0;
    m_travelFinger1 = 0.0;
}

void TwoFingerScrollRecognizer::StoreSnapshot(const TouchFramePtr& frame) {
    // Takes a copy, since later frames are compared with the positions as they are now.
    m_snapshot = Engine()->Clone(frame);
    m_snapshotTravel = m_travelledDistance;
    CorvTrace2(3, "   -- storing snapshot: traveled distance = %g\n", m_travelledDistance);
}

void TwoFingerScrollRecognizer::FilterScrollDirection(vector2f& v) const {
    // Works in place. With both axes disabled the vector becomes zero, and multi-finger motion
    // then builds no confidence.
    if (!Bool(SCROLL_GESTURE_HORZ_ENABLE)) v.x = 0.0;
    if (!Bool(SCROLL_GESTURE_VERT_ENABLE)) v.y = 0.0;
}

void TwoFingerScrollRecognizer::EnsureVerticalSpan(const TouchFramePtr& frame) {
    const double span = frame->VerticalSpan();
    const double maximum = Real(SCROLL_MAXIMUM_VERTICAL_SPAN);
    if (span > maximum) {
        CorvTrace2(3, "TwoFingerScrollRecognizer::EnsureVerticalSpan(). Actual span %f exceeds maximum allowed (%f). "
                      "Resetting confidence.\n",
                   span, maximum);
        SetConfidence(0.0);
    }
}

// Checks that no rejected finger lies between the accepted ones in sorted order. If all fingers
// sort as 5, 9, 7 and only 5 and 7 were accepted, 5 is at position 0 and 7 at 2, which is more
// than one step on, so the result is false.
bool TwoFingerScrollRecognizer::EnsureAdjacentPoints(const TouchFramePtr& frame) const {
    TouchFramePtr all = Engine()->Clone(frame);
    // Without a copy there is nothing to check against, and the fingers pass.
    if (!all) return true;
    // Done on the copy, so the frame that the other recognizers see keeps its rejected fingers
    // out.
    all->AddRejectedFingersBack();
    const std::vector<int> ids = frame->SortedPoints(true);
    const std::vector<int> allIds = all->SortedPoints(true);
    size_t from = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        const auto it = std::find(allIds.begin() + static_cast<std::ptrdiff_t>(from), allIds.end(), ids[i]);
        if (it == allIds.end()) return false;
        const size_t at = static_cast<size_t>(it - allIds.begin());
        // The first accepted finger may sit anywhere, so rejected fingers before it or after the
        // last one do no harm.
        if (i > 0 && at > from + 1) return false;
        from = at;
    }
    return true;
}

void TwoFingerScrollRecognizer::CalculateAngleAndDistance(const TouchFramePtr& frame, const TouchFramePtr& previous) {
    if (!previous || previous->PointCount() != frame->PointCount() || frame->PointCount() < 2) return;
    vector2f v = frame->WeightedDistance(previous);
    FilterScrollDirection(v);
    // Set before the travel check below, so slow frames still add to the confidence while the
    // angle waits for enough travel.
    m_frameDistance = v.length();
    m_travelledDistance += m_frameDistance;
    const double sinceSnapshot = m_travelledDistance - m_snapshotTravel;
    const double minimum = Real(SCROLL_GESTURE_MINIMUM_DISTANCE_FOR_ANGLE);
    // Angles of tiny displacements are mostly noise, so travel is gathered over several frames
    // first. With a minimum of 0.01 and a snapshot taken at 0.030, a travel of 0.035 returns here,
    // while 0.042 goes on to the comparison and becomes the new snapshot mark.
    if (sinceSnapshot < minimum) {
        CorvTrace2(3, "   -- distance traveled: %g not sufficient yet (mininum: %g)\n", sinceSnapshot, minimum);
        return;
    }
    if (m_snapshot && m_snapshot->PointCount() == frame->PointCount()) {
        // Takes the rest of the full turn: a biggest angle of 6.0 gives about 0.28, which
        // ScrollStarting treats as nearly parallel motion.
        m_vectorsAngle = 2.0 * kPi - frame->BiggestAngleFromDisplacementVectors(m_snapshot, nullptr, nullptr);
        CorvTrace2(3, "   -- enough travel: %g calculating angle: %g\n", sinceSnapshot,
                   m_vectorsAngle * kDegreesPerRadian);
        const TouchPoint a0 = frame->Point(0);
        const TouchPoint b0 = m_snapshot->Point(0);
        const TouchPoint a1 = frame->Point(1);
        const TouchPoint b1 = m_snapshot->Point(1);
        // Travel of the first two points since the snapshot, not since the previous frame.
        // ScrollStarting weighs the two against each other.
        m_travelFinger0 = std::hypot(a0.x - b0.x, a0.y - b0.y);
        m_travelFinger1 = std::hypot(a1.x - b1.x, a1.y - b1.y);
    } else {
        CorvTrace2(3, "   -- number of points changed or no previous snapshot. Storing new snapshot.\n");
    }
    // Also runs when the counts differ, so that the next comparison has a snapshot with the right
    // number of points. The old angle and finger travels then stay in force.
    StoreSnapshot(frame);
}

double TwoFingerScrollRecognizer::ScrollStarting(const TouchFramePtr& frame) {
    double factor = 0.0;
    const double k = Real(SCROLL_GESTURE_MINIMUM_COMPARATIVE_DISTANCE);
    const double l0 = m_travelFinger0;
    const double l1 = m_travelFinger1;
    // Both fingers must move by comparable amounts. With k = 0.25 and travels of 1.0 and 0.2 the
    // second test fails, since 0.2 is not above 0.25, and the factor stays 0. Right after
    // StartTracking both travels are 0, which fails as well. The test can pass only if k is below
    // 1.
    if (frame->PointCount() == 2 && !(l0 > k * l1 && l1 > k * l0)) {
        CorvTrace2(3, "TwoFingerScrollRecognizer::ScrollStarting(). Relative motion too low. L0 = %f, L1 = %f\n", l0,
                   l1);
    } else {
        const double a = std::fabs(m_vectorsAngle);
        const double m = Real(SCROLL_MAXIMUM_VECTORS_ANGLE);
        // Falls linearly from 1 for parallel motion to 0 at the maximum angle: 0.5 against a
        // maximum of 2.0 gives 0.75. The test of m also prevents a division by zero.
        factor = (a < m && m > 0.0) ? (m - a) / m : 0.0;
        CorvTrace2(3, "TwoFingerScrollRecognizer::ScrollStarting(): averaged angle=%g, max angle=%g, factor=%g\n",
                   a * kDegreesPerRadian, m * kDegreesPerRadian, factor);
    }
    Engine()->SetProperty<double>(SCROLL_CONFIDENCE_VECTORS_ANGLE, factor);
    return factor;
}

void TwoFingerScrollRecognizer::ReportGesture(const TouchFramePtr& frame, const TouchFramePtr& previous,
                                              GestureInfo& info, eGestureStatus status) {
    info.gestureId = GesturePanScroll;
    info.status = status;
    const vector2f centroid = frame->Centroid();
    info.x = centroid.x;
    info.y = centroid.y;
    info.initialDirection = directionNone;
    info.confidence = m_confidence;

    // The cast to signed turns a frame older than the start into a small negative time, which then
    // counts as too short, instead of a huge unsigned one.
    const int64_t tracked = static_cast<int64_t>(frame->TimeStamp() - m_trackingStartTime);
    const int noConditions = Int(SCROLL_GESTURE_MINIMUM_TRACKING_TIME_NO_CONDITIONS);
    const int minimumTime = Int(SCROLL_GESTURE_MINIMUM_TRACKING_TIME);
    const double noMinimumTime = Real(SCROLL_CONFIDENCE_THRESHOLD_NO_MINIMUM_TIME);
    // Young tracking reports a threshold of 1.0 in place of the configured one. With limits of 30
    // and 100 ms, 20 ms gives 1.0 whatever the confidence, and 60 ms gives 1.0 only while the
    // confidence is below the no-minimum-time value. Other states always report the configured
    // threshold.
    if (m_state == TrackingTwoFingerScroll && tracked < noConditions) {
        CorvTrace2(3, "TwoFingerScrollRecognizer::ReportGesture() tracking for %d ms, need at least %d ms, no matter "
                      "what.\n",
                   static_cast<int>(tracked), noConditions);
        info.startThreshold = 1.0;
    } else if (m_state == TrackingTwoFingerScroll && tracked < minimumTime && m_confidence < noMinimumTime) {
        CorvTrace2(3, "TwoFingerScrollRecognizer::ReportGesture() tracking for %d ms, need at least %d ms when "
                      "confidence below %f\n",
                   static_cast<int>(tracked), minimumTime, noMinimumTime);
        info.startThreshold = 1.0;
    } else {
        info.startThreshold = Real(SCROLL_CONFIDENCE_THRESHOLD_VALUE);
    }

    // A frame with a newly added finger has more points than the one before and is not measured.
    // Its report then has directionNone, and the filter gets no sample.
    if (previous && frame->PointCount() > 0 && previous->PointCount() > 0 &&
        previous->PointCount() >= frame->PointCount()) {
        int ignored = -1;
        if (status == gestureOngoing) {
            std::vector<eGestureId> gestures;
            Engine()->GetGestures(gestures);
            // A finger that may be tapping should not steer the scroll, so its id is passed to
            // CalculateBiggestMove to be left out. The third-finger tap is checked first; both
            // cases use the same remembered id.
            if (Contains(gestures, Gesture2Fingers3rdFingerTap) && Real(kThirdFingerTapConfidence) > 0.0) {
                CorvTrace2(3, "TwoFingerScrollRecognizer::ReportGesture(). A 3rd finger tap is being detected. "
                              "Ignoring this finger.\n");
                ignored = m_newFingerId;
            } else if (Contains(gestures, Gesture3Fingers4thFingerTap) && Real(kFourthFingerTapConfidence) > 0.0) {
                CorvTrace2(3, "TwoFingerScrollRecognizer::ReportGesture(). A 4th finger tap is being detected. "
                              "Ignoring this finger.\n");
                ignored = m_newFingerId;
            }
        }
        vector2f v;
        int index = -1;
        const bool found = frame->CalculateBiggestMove(previous, v, index, ignored);
        FilterScrollDirection(v);
        // With no usable move the last direction is repeated, while the filter and the stored
        // velocity stay as they are.
        if (!found) {
            info.initialDirection = m_lastDirection;
        } else {
            vector2f f = m_filter.Filter(v);
            const double tolerance = m_state == TrackingTwoFingerScroll ? Real(SCROLL_INITIAL_ANGLE_SNAPPING)
                                                                         : Real(SCROLL_ANGLE_SNAPPING);
            // The angle is converted to degrees for SnapAngle. Tracking and scrolling have
            // separate tolerances, so the first direction can be judged more or less strictly than
            // later ones.
            const eGestureDirection d = SnapAngle(f.vectorAngle() * kDegreesPerRadian, tolerance);
            if (m_state == InProgress) {
                // Gets the real motion before it may be zeroed below, as it needs that motion to
                // confirm a new direction.
                m_directionMachine.TouchEvent(f.x, f.y, d);
                info.initialDirection = m_directionMachine.GetConfirmedDirection();
                // While a change of direction is unconfirmed, the scroll holds still: deltas and
                // velocity are reported as 0.
                if (m_directionMachine.IsDirectionChanging()) f = {};
            } else {
                info.initialDirection = d;
            }
            info.deltaX = f.x;
            info.deltaY = f.y;
            m_lastDirection = info.initialDirection;
            const uint64_t dt = frame->TimeStamp() - previous->TimeStamp();
            // Both times are unsigned, so the order is tested directly, which also rules out a
            // division by zero. The time is in milliseconds and the velocity per second: 0.002 in
            // 8 ms gives 0.25.
            if (frame->TimeStamp() > previous->TimeStamp() && dt > 0) {
                info.velocityX = f.x / (static_cast<double>(dt) / 1000.0);
                info.velocityY = f.y / (static_cast<double>(dt) / 1000.0);
                m_lastVelocity = {info.velocityX, info.velocityY};
                // Snapped now, while the direction is known, because the final report on lift-off
                // has directionNone.
                SnapCoordinates(m_lastDirection, m_lastVelocity.x, m_lastVelocity.y);
            }
        }
    }
    // The last frame has no points to measure, so it takes over the velocity of the last measured
    // move. A stop with one finger left keeps the velocity found just above.
    if (status == gestureStopped && frame->PointCount() == 0) {
        info.velocityX = m_lastVelocity.x;
        info.velocityY = m_lastVelocity.y;
    }
    SnapCoordinates(info.initialDirection, info.velocityX, info.velocityY);
    if (status == gestureOngoing || status == gestureStopped) {
        CorvTrace2(3, "  2 finger pan scroll, direction = %s, reported velocity = (%f, %f)\n",
                   GestureDirectionNameOf(info.initialDirection), info.velocityX, info.velocityY);
    }
}

} // namespace gesture
