/*
 * Recognizes a pinch or spread from the changing distance between two fingers. Frames, start
 * requests and resumes are wrapped in a Context and dispatched to the handler of the current
 * state. Tracking gathers confidence from finger travel weighted by how opposed and how radial the
 * motion is, until the engine calls StartGesture. A running zoom reports a filtered relative
 * distance change per frame. If fingers slide off an edge, their last positions are kept and put
 * back into cloned frames until they return or a timeout ends the zoom.
 */
#include "CrossPlatform/GestureLibrary/TwoFingerZoomRecognizer.h"

#include <cmath>

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

namespace {
// The flick recognizers' switch that other gestures hold while they run.
constexpr uint32_t kFlickTemporaryDisable = 1309;
// Edge mask of the edge-exit tracker: left, right, top and bottom.
constexpr uint32_t kAllEdges = 15;

// A null frame counts as one without fingers, which lets the handlers compare finger counts on the
// first frame or after a failed clone.
int PointCountOf(const TouchFramePtr& frame) { return frame ? frame->PointCount() : 0; }

// A quotient whose divisor is 0 counts as 0.
double Ratio(double a, double b) { return b == 0.0 ? 0.0 : a / b; }

double Degrees(double radians) { return radians * 180.0 / kPi; }

// The angle between a radius and a displacement as a line angle, 0..pi/2.
double FoldToLineAngle(double beta) {
    if (beta <= kPi / 2) return beta;
    if (beta < kPi) return kPi - beta;
    return 0.0;
}

double PointDistance(const TouchPoint& a, const TouchPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

double PairDistance(const TouchFramePtr& frame, int i, int j) { return PointDistance(frame->Point(i), frame->Point(j)); }
} // namespace

TwoFingerZoomRecognizer::TwoFingerZoomRecognizer(GestureEngineImpl* engine)
    : RecognizerMachine(engine), m_motionTracker(engine), m_edgeExitTracker(engine, 3) {
    CorvTrace2(3, "TwoFingerZoomRecognizer::TwoFingerZoomRecognizer() initial state = NoGesture\n");
    RegisterProperties(engine, Gesture2FingerSpreadPinch, kProperties);
    // Marks all slots for exited fingers as free before first use, since StoreExitedPoints only
    // writes to slots that hold kFreeSlot.
    FreeExitedPoints();
}

const char* TwoFingerZoomRecognizerMachine::StateName(eRecognizerState state) {
    switch (state) {
    case NoGesture: return "NoGesture";
    case TrackingTwoFingerZoom: return "TrackingTwoFingerZoom";
    case InProgress: return "InProgress";
    case InProgressFingersTemporarilyLeft: return "InProgressFingersTemporarilyLeft";
    }
    return "unknown state";
}

const char* TwoFingerZoomRecognizerMachine::EventName(eEvent event) {
    switch (event) {
    case FrameEvent: return "Frame";
    case StartEvent: return "StartGesture";
    case ResumeEvent: return "Resume";
    }
    return "unknown event";
}

void TwoFingerZoomRecognizer::ProcessFrame(const TouchFramePtr& frame, GestureInfo& info) {
    // The base class sees each frame, even when zoom is blocked or disabled. Those early returns
    // leave the machine's state as it was.
    GestureRecognizer::ProcessFrame(frame, info);
    if (IsBlocked()) {
        CorvTrace2(4, "TwoFingerZoomRecognizer::ProcessFrame(): we are blocked.\n");
        return;
    }
    if (!Engine()->GetProperty<bool>(ZOOM_GESTURE_ENABLE)) return;
    if (!frame) return;
    Context context{frame, &info};
    Dispatch(FrameEvent, context);
}

bool TwoFingerZoomRecognizer::StartGesture(const TouchFramePtr& frame) {
    // A start request has no GestureInfo to fill, so info is null; only the FrameEvent branches
    // dereference it. Each state's handler sets the answer itself, and only tracking can answer
    // true.
    Context context{frame, nullptr};
    Dispatch(StartEvent, context);
    return context.answer;
}

void TwoFingerZoomRecognizer::Block() {
    // Checked before the base call so that repeated blocking is traced only once.
    if (!IsBlocked()) CorvTrace2(3, "TwoFingerZoomRecognizer::Block()\n");
    GestureRecognizer::Block();
}

void TwoFingerZoomRecognizer::Resume(const TouchFramePtr& frame) {
    Context context{frame, nullptr};
    // Must come before the base class's Resume: CommonResume acts only while IsBlocked() still
    // holds, and otherwise the machine would keep its state from before the block.
    Dispatch(ResumeEvent, context);
    GestureRecognizer::Resume(frame);
}

bool TwoFingerZoomRecognizer::IsExclusive(std::vector<eGestureId>& allowed) {
    // Emptied first so that the caller never sees entries from an earlier query, not even when the
    // answer is false. While fingers are temporarily off the edge, the zoom isn't exclusive.
    allowed.clear();
    if (m_state != InProgress || !Engine()->GetProperty<bool>(ZOOM_GESTURE_LOCKED)) return false;
    // During the first stretch of the zoom a four-finger pinch may still take over, as its fingers
    // may land one after another. Once the countdown reaches 0 nothing is allowed beside the zoom.
    if (m_nonExclusiveCountdown != 0) allowed.push_back(Gesture4FingerSpreadPinch);
    return true;
}

void TwoFingerZoomRecognizer::Dispatch(eEvent event, Context& context) {
    switch (m_state) {
    case NoGesture: HandleNoGesture(event, context); return;
    case TrackingTwoFingerZoom: HandleTracking(event, context); return;
    case InProgress: HandleInProgress(event, context); return;
    case InProgressFingersTemporarilyLeft: HandleFingersTemporarilyLeft(event, context); return;
    }
    // Reached only if m_state holds a value outside the enumeration, since each case returns.
    Impossible(event);
}

void TwoFingerZoomRecognizer::HandleNoGesture(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: {
        const int n = context.frame->PointCount();
        // One finger is enough to start tracking, so that travel made before the second finger
        // lands can count. This frame only changes the state; confidence starts to grow with the
        // next one.
        if (n != 1 && n != 2) return;
        CorvTrace2(3, "TwoFingerZoomRecognizer::ProcessFrame(NoGesture, %d fingers): new state = "
                      "TrackingTwoFingerZoom\n",
                   n);
        m_state = TrackingTwoFingerZoom;
        StartTracking();
        return;
    }
    case StartEvent: context.answer = false; return;
    case ResumeEvent: CommonResume(context); return;
    }
    Impossible(event);
}

void TwoFingerZoomRecognizer::HandleTracking(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: {
        TouchFramePtr current;
        TouchFramePtr previous;
        // All later decisions use these frames, which may be clones with rejected fingers added
        // back, so n can exceed the finger count of the frame that came in.
        FramesToWorkOn(context.frame, current, previous);
        const int n = current->PointCount();
        const int m = PointCountOf(previous);
        GestureInfo& info = *context.info;
        if (n == 0) {
            CorvTrace2(3, "TwoFingerZoomRecognizer::ProcessFrame(TrackingTwoFingerZoom, 0 fingers): new state = "
                          "NoGesture\n");
            DropToNoGesture();
            return;
        }
        // Lifting one of two fingers ends the attempt and drops its confidence. If the other
        // finger stays down, the next frame starts tracking again from 0.
        if (n == 1 && m == 2) {
            CorvTrace2(3, "TwoFingerZoomRecognizer::ProcessFrame(TrackingTwoFingerZoom, 2 => 1 fingers): new state = "
                          "NoGesture\n");
            DropToNoGesture();
            return;
        }
        if (n == 1) {
            const double d = current->WeightedDistance(previous).length();
            m_singleFingerTravel += d;
            // Early single-finger travel counts in full, later travel at 0.3, so that a lone
            // finger wandering about gains confidence slowly. With a limit of 0.01 and steps of
            // 0.004, the first two steps add 0.004 each; the third brings the travel to 0.012 and
            // adds only 0.0012.
            const double f =
                m_singleFingerTravel < Engine()->GetProperty<double>(ZOOM_SINGLE_FINGER_DISTANCE) ? 1.0 : 0.3;
            SetConfidence(m_confidence + d * f);
            CorvTrace2(3, "TwoFingerZoomRecognizer::ProcessFrame(TrackingTwoFingerZoom, %d fingers): dist=%g "
                          "factor=%g confidence=%g\n",
                       1, d, f, m_confidence);
            // With one finger down this clears the stored starting points, so the pair is recorded
            // afresh when a second finger lands.
            StoreInitialPoints(current);
            Report(current, previous, info, gestureTracking);
            return;
        }
        if (n == 2) {
            const bool resting = current->HasRestingFingers();
            // When the pair has just formed, motion gathered with a different number of fingers
            // must not serve as a reference for it.
            if (m != 2 && !resting) m_motionTracker.Reset();
            m_motionReference = m_motionTracker.EnoughMotion(current, "TwoFingerZoomRecognizer");
            double d = 0.0;
            // Distance and factor stay 0 when a finger is resting, so the confidence is kept but
            // doesn't grow.
            double f = 0.0;
            if (!resting) {
                if (m == 2) {
                    // The absolute value makes fingers closing in count as much as fingers moving
                    // apart.
                    d = std::fabs(current->WeightedDistanceFromCentroid(previous));
                    f = ZoomStartFactor(current, previous);
                } else {
                    // The finger count has just changed, so no pair motion can be compared yet,
                    // and plain travel since the engine's own previous frame counts in full.
                    d = current->WeightedDistance(Engine()->PreviousFrame()).length();
                    f = 1.0;
                }
                // Asked of the frame as it came in, not of the working clone. A rejected finger
                // raises the gain by a quarter; a factor of 0.8 becomes 1.0.
                if (context.frame->HadRejectedFingers()) f *= 1.25;
            }
            SetConfidence(m_confidence + d * f);
            CorvTrace2(3, "TwoFingerZoomRecognizer::ProcessFrame(TrackingTwoFingerZoom, %d fingers): dist=%g "
                          "factor=%g confidence=%g\n",
                       2, d, f, m_confidence);
            Report(current, previous, info, gestureTracking);
            StoreInitialPoints(current);
            return;
        }
        CorvTrace2(3, "TwoFingerZoomRecognizer::ProcessFrame(TrackingTwoFingerZoom, >2 fingers): new state = "
                      "NoGesture\n");
        DropToNoGesture();
        return;
    }
    case StartEvent: CommonStart(context); return;
    case ResumeEvent: CommonResume(context); return;
    }
    Impossible(event);
}

void TwoFingerZoomRecognizer::HandleInProgress(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: {
        TouchFramePtr current;
        TouchFramePtr previous;
        FramesToWorkOn(context.frame, current, previous);
        const int n = current->PointCount();
        GestureInfo& info = *context.info;
        info.confidence = m_confidence;
        // Runs down the period in which IsExclusive still lets the four-finger pinch through.
        ManageCountdown(current, previous, m_nonExclusiveCountdown);
        bool left = false;
        std::vector<int> exited;
        m_edgeExitTracker.ProcessFrame(current, previous, left, exited);
        // Leaving through an edge is told apart from lifting: only the former keeps the zoom
        // alive, while a lift falls through to StopGesture below.
        if (n <= 1 && left) {
            // The positions come from the previous frame, as the exited fingers are already gone
            // from the current one.
            StoreExitedPoints(previous, exited);
            // The timeout in LockCheck runs from this moment and isn't restarted if the remaining
            // finger leaves later.
            m_fingersLeftTime = current->TimeStamp();
            CorvTrace2(3, "TwoFingerZoomRecognizer::ProcessFrame(InProgress, %d fingers): fingers left through edges. "
                          "New state = InProgressFingersTemporarilyLeft\n",
                       n);
            // Works on a clone so that made-up points don't end up in the frame the engine holds.
            // If cloning fails, this report is skipped but the state still changes.
            const TouchFramePtr withExited = Engine()->Clone(current);
            if (withExited) {
                AddExitedPoints(withExited, true);
                Report(withExited, previous, info, gestureOngoing);
            }
            for (int i = 0; i < PointCountOf(previous); ++i) {
                const TouchPoint p = previous->Point(i);
                CorvTrace2(3, "  -- previous touch point id: %d (%f, %f)\n", p.fingerId, p.x, p.y);
            }
            m_state = InProgressFingersTemporarilyLeft;
            return;
        }
        if (n < 2) {
            StopGesture(current, previous, info);
            return;
        }
        // More than two fingers don't stop the zoom. Report handles three by choosing a pair and
        // gives no factor for other counts.
        Report(current, previous, info, gestureOngoing);
        return;
    }
    case StartEvent: context.answer = false; return;
    case ResumeEvent: CommonResume(context); return;
    }
    Impossible(event);
}

void TwoFingerZoomRecognizer::HandleFingersTemporarilyLeft(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: {
        TouchFramePtr current;
        TouchFramePtr previous;
        FramesToWorkOn(context.frame, current, previous);
        const int n = current->PointCount();
        const int m = PointCountOf(previous);
        GestureInfo& info = *context.info;
        bool left = false;
        std::vector<int> exited;
        m_edgeExitTracker.ProcessFrame(current, previous, left, exited);
        // The last finger has gone over an edge as well, so its position joins the one already
        // stored.
        if (m == 1 && n == 0 && left) {
            CorvTrace2(3, "TwoFingerZoomRecognizer::ProcessFrame(InProgressFingersTemporarilyLeft, 1 => 0 fingers).\n");
            StoreExitedPoints(previous, exited);
        } else if (n == 1 && m == 0) {
            CorvTrace2(3, "TwoFingerZoomRecognizer::ProcessFrame(InProgressFingersTemporarilyLeft, 0 => 1 fingers).\n");
            // A finger that is back must give up its stored position, or it would be counted twice
            // when the exited points are added.
            RemoveReturnedFinger(current, previous);
        } else if (n >= 2) {
            CorvTrace2(3, "TwoFingerZoomRecognizer::ProcessFrame(InProgressFingersTemporarilyLeft, %d fingers): "
                          "resuming zoom. new state = InProgress\n",
                       n);
            FreeExitedPoints();
            // Passing the same frame twice makes the raw change 0, so fingers landing farther
            // apart or closer together than they left don't cause a jump in the zoom.
            Report(current, current, info, gestureOngoing);
            m_state = InProgress;
            return;
        }
        // All cases short of two real fingers end up here, where the zoom either expires or goes
        // on with the stored positions.
        LockCheck(current, previous, info);
        return;
    }
    case StartEvent: context.answer = false; return;
    case ResumeEvent: CommonResume(context); return;
    }
    Impossible(event);
}

void TwoFingerZoomRecognizer::LockCheck(const TouchFramePtr& current, const TouchFramePtr& previous,
                                        GestureInfo& info) {
    const int n = current->PointCount();
    const int m = PointCountOf(previous);
    // Unsigned arithmetic, so it relies on timestamps that don't run backwards.
    const uint64_t elapsed = current->TimeStamp() - m_fingersLeftTime;
    const int lockSetting = Engine()->GetProperty<int>(ZOOM_GESTURE_TEMPORARY_ZOOMLOCK_TIMEOUT);
    // A zero or negative setting becomes 0, which makes the check below end the zoom on the first
    // frame.
    const uint64_t lock = lockSetting > 0 ? static_cast<uint64_t>(lockSetting) : 0;
    if (elapsed >= lock) {
        CorvTrace2(3, "TwoFingerZoomRecognizer::ProcessFrame(InProgressFingersTemporarilyLeft, %d fingers): zoom lock "
                      "has expired (after %d ms, maximum %d ms). Stopping the gesture\n",
                   n, static_cast<int>(elapsed), static_cast<int>(lock));
        StopGesture(current, previous, info);
        return;
    }
    const TouchFramePtr c = Engine()->Clone(current);
    if (!c) return;
    // Only points made for the current frame are registered with the engine; those added to the
    // previous frame below serve just for comparing distances.
    AddExitedPoints(c, true);
    TouchFramePtr p = previous;
    // Gives the previous frame the same stored points as the current one. With one finger still
    // down, both frames then hold that finger and the fixed point, and the zoom continues from the
    // finger's motion alone.
    if (m <= 1) {
        p = Engine()->Clone(previous);
        if (p) AddExitedPoints(p, false);
    }
    if (n == 0) {
        // With no finger down there may be no further frame to notice the expiry, so a callback is
        // requested. If the fingers left at 1000 ms with a lock of 300, a frame at 1120 asks for
        // one in 180 ms.
        info.callbackDelay = static_cast<uint32_t>(lock - elapsed);
        CorvTrace2(3, "  -- requesting callback for zoom lock in %d ms\n", static_cast<int>(lock - elapsed));
    }
    // Without a usable previous frame the current one is compared with itself, giving a raw change
    // of 0.
    Report(c, p ? p : c, info, gestureOngoing);
}

void TwoFingerZoomRecognizer::CommonStart(Context& context) {
    const TouchFramePtr previous = Engine()->PreviousFrame();
    const int n = PointCountOf(context.frame);
    const int m = PointCountOf(previous);
    // Two fingers are needed in both frames, because the first report of the zoom divides one
    // finger distance by the other.
    if (n != 2 || m != 2) {
        CorvTrace2(3, "TwoFingerZoomRecognizer::StartGesture(): finger count = %d, previous = %d. Cannot start zoom.\n",
                   n, m);
        context.answer = false;
        return;
    }
    CorvTrace2(3, "TwoFingerZoomRecognizer::StartGesture(): new state = InProgress\n");
    m_state = InProgress;
    // Held for as long as the zoom runs; StopGesture switches it off again.
    Engine()->SetProperty<bool>(kFlickTemporaryDisable, true);
    const int duration = Engine()->GetProperty<int>(ZOOM_NONEXCLUSIVE_DURATION);
    // A negative setting is turned into 0 before the cast, as it would otherwise become a very
    // long countdown.
    m_nonExclusiveCountdown = duration > 0 ? static_cast<uint32_t>(duration) : 0;
    Engine()->StopAllOtherRecognizers(Gesture2FingerSpreadPinch);
    // The edge tracker takes its settings at each start, so a changed property applies from the
    // next zoom on.
    m_edgeExitTracker.SetEdges(kAllEdges);
    m_edgeExitTracker.SetMaximumDistanceFromEdge(Engine()->GetProperty<double>(ZOOM_GESTURE_EXITDISTANCE_FROM_EDGE));
    m_edgeExitTracker.SetMinimumVelocity(Engine()->GetProperty<double>(ZOOM_GESTURE_MINIMUM_EXIT_VELOCITY));
    // Drops positions left over from an earlier zoom, which would otherwise appear as extra
    // fingers.
    FreeExitedPoints();
    context.answer = true;
}

void TwoFingerZoomRecognizer::CommonResume(Context& context) {
    // A recognizer that wasn't blocked keeps its state, so a general resume doesn't disturb it.
    if (!IsBlocked()) return;
    // Fingers already down can go straight into tracking with cleared measurements; with any other
    // count the machine waits in NoGesture for the next frame.
    if (PointCountOf(context.frame) == 2) {
        CorvTrace2(4, "TwoFingerZoomRecognizer::Resume(2 fingers): new state = TrackingTwoFingerZoom\n");
        m_state = TrackingTwoFingerZoom;
        StartTracking();
        return;
    }
    CorvTrace2(4, "TwoFingerZoomRecognizer::Resume(!= 2 fingers): new state = NoGesture\n");
    DropToNoGesture();
}

void TwoFingerZoomRecognizer::FramesToWorkOn(const TouchFramePtr& frame, TouchFramePtr& current,
                                             TouchFramePtr& previous) {
    current = frame;
    // Both outputs start as the plain frames. They stay that way in NoGesture and while fingers
    // are off the edge, or when the duration read below is 0.
    previous = Engine()->PreviousFrame();
    switch (m_state) {
    case TrackingTwoFingerZoom: {
        // The property doubles as the countdown: each tracking frame writes back what is left.
        // With 150 ms remaining and frames 10 ms apart it becomes 140; a gap of 200 ms takes it to
        // 0.
        const int r = Engine()->GetProperty<int>(ZOOM_INCLUDE_REJECTEDTHUMB_DURATION);
        if (r == 0) return;
        CorvTrace2(3, "  -- including rejected thumb for zooming. Remaining: %d ms.\n", r);
        // Kept because previous may be replaced by a clone, or by null if cloning fails, while the
        // elapsed time must come from the real frame.
        const TouchFramePtr original = previous;
        if (TouchFramePtr clone = WithRejectedFingers(frame)) current = clone;
        if (original) previous = WithRejectedFingers(original);
        const uint64_t elapsed = original ? frame->TimeStamp() - original->TimeStamp() : 0;
        const int remaining = elapsed <= static_cast<uint64_t>(r > 0 ? r : 0) ? r - static_cast<int>(elapsed) : 0;
        Engine()->SetProperty<int>(ZOOM_INCLUDE_REJECTEDTHUMB_DURATION, remaining);
        return;
    }
    case InProgress:
        // Once the zoom runs, rejected fingers are always included, whatever the countdown says.
        // If cloning fails the current frame is used as it is, but previous becomes null.
        if (TouchFramePtr clone = WithRejectedFingers(frame)) current = clone;
        if (previous) previous = WithRejectedFingers(previous);
        return;
    case NoGesture:
    case InProgressFingersTemporarilyLeft: return;
    }
}

TouchFramePtr TwoFingerZoomRecognizer::WithRejectedFingers(const TouchFramePtr& frame) const {
    TouchFramePtr clone = Engine()->Clone(frame);
    // The fingers are added to the clone only, so other recognizers still see the frame without
    // them. The result is null if cloning failed.
    if (clone) clone->AddRejectedFingersBack();
    return clone;
}

void TwoFingerZoomRecognizer::SetConfidence(double confidence) {
    m_confidence = confidence;
    // The property mirrors the member, so confidence should change only through this method.
    Engine()->SetProperty<double>(ZOOM_CONFIDENCE, confidence);
    // The exact comparison works because resets pass a literal 0.0. It keeps an angle factor from
    // an earlier attempt from outliving its confidence.
    if (confidence == 0.0) Engine()->SetProperty<double>(ZOOM_DISPLACEMENT_ANGLE, 0.0);
}

// Clears everything measured for an earlier attempt. It doesn't change the state, so callers set
// m_state themselves.
void TwoFingerZoomRecognizer::StartTracking() {
    SetConfidence(0.0);
    m_singleFingerTravel = 0.0;
    m_factorFilter.Clear();
    m_motionTracker.Reset();
    m_motionTracker.SetMinimumDisplacement(Engine()->GetProperty<double>(ZOOM_GESTURE_MINIMUM_DISTANCE_FOR_ANGLE));
    // Finger id 0 marks a starting point as not stored; ThresholdMultiplier and StoreInitialPoints
    // both test for it.
    m_initialPoints[0].fingerId = 0;
    m_initialPoints[1].fingerId = 0;
    m_combinedFactor = 0.0;
    m_motionReference = nullptr;
}

void TwoFingerZoomRecognizer::DropToNoGesture() {
    SetConfidence(0.0);
    m_state = NoGesture;
    // Ends the inclusion of rejected fingers along with the attempt, so the next tracking begins
    // with plain frames unless the duration is set again.
    Engine()->SetProperty<int>(ZOOM_INCLUDE_REJECTEDTHUMB_DURATION, 0);
}

void TwoFingerZoomRecognizer::StopGesture(const TouchFramePtr& current, const TouchFramePtr& previous,
                                          GestureInfo& info) {
    const int n = current->PointCount();
    if (n > 0) {
        CorvTrace2(3, "TwoFingerZoomRecognizer::ProcessFrame(%d fingers): new state = TrackingTwoFingerZoom\n", n);
        // A finger still down goes back to tracking and not to NoGesture, so a new zoom can begin
        // as soon as a second one joins it; info.tracking tells the receiver.
        m_state = TrackingTwoFingerZoom;
        StartTracking();
        info.tracking = true;
    } else {
        CorvTrace2(3, "TwoFingerZoomRecognizer::StopGesture(0 fingers): new state = NoGesture\n");
        m_state = NoGesture;
        Engine()->SetProperty<int>(ZOOM_INCLUDE_REJECTEDTHUMB_DURATION, 0);
    }
    SetConfidence(0.0);
    Engine()->SetProperty<bool>(kFlickTemporaryDisable, false);
    // Comes after the resets, so the final report carries confidence 0 and an unraised start
    // threshold.
    Report(current, previous, info, gestureStopped);
    // Last, so that the others resume only when this recognizer has left its running state and
    // released the flick switch.
    Engine()->ResumeAllGestures(Gesture2FingerSpreadPinch);
}

// Returns a weight from 0 to 1 for the distance change of a frame. It is the product of two parts:
// how far the fingers move in opposite directions, and how closely each moves along the line
// through the centroid.
double TwoFingerZoomRecognizer::ZoomStartFactor(const TouchFramePtr& current, const TouchFramePtr& previous) {
    if (!previous || previous->PointCount() != 2 || current->PointCount() != 2) return 0.0;
    if (m_motionReference == nullptr || m_motionReference->PointCount() != 2) {
        CorvTrace2(3, "   -- zoom: distance traveled not sufficient yet\n");
        // Until there is enough motion to measure angles, the last known weight is used, which is
        // 0 at the start of tracking.
        return m_combinedFactor;
    }
    const TouchPoint p[2] = {current->Point(0), current->Point(1)};
    const TouchPoint ref0 = m_motionReference->Point(0);
    const TouchPoint ref1 = m_motionReference->Point(1);
    // Displacements run from the reference frame and not from the previous frame, because angles
    // between tiny steps would be mostly noise. Points are paired by index.
    const vector2f d[2] = {{p[0].x - ref0.x, p[0].y - ref0.y}, {p[1].x - ref1.x, p[1].y - ref1.y}};
    const double l0 = d[0].length();
    const double l1 = d[1].length();
    CorvTrace2(3, "  -- zoom L0 = %f, L1 = %f, L0/L1=%f, L1/L0=%f\n", l0, l1, Ratio(l0, l1), Ratio(l1, l0));
    const double c = Engine()->GetProperty<double>(ZOOM_GESTURE_MINIMUM_COMPARATIVE_DISTANCE);
    // With c = 0.3 and travels of 0.010 and 0.002, 0.003 is at least 0.002, so one finger moves
    // too little. Two fingers without any travel also meet the condition.
    const bool tooLow = c * l1 >= l0 || c * l0 >= l1;
    if (tooLow) {
        CorvTrace2(3, "TwoFingerZoomRecognizer::ZoomStarting(). Relative motion too low. L0 = %f, L1 = %f, L0/L1=%f, "
                      "L1/L0=%f\n",
                   l0, l1, Ratio(l0, l1), Ratio(l1, l0));
    }
    const double alpha = std::fabs(vector2f::angle(d[0], d[1]));
    // Opposite motion (180 degrees) gives 1, parallel motion 0, and a right angle about 0.72, so
    // two fingers scrolling together gain hardly any zoom confidence.
    const double fd = alpha <= kPi ? std::fabs(std::pow(std::sin(alpha / 2), 0.95)) : 1.0;
    Engine()->SetProperty<double>(ZOOM_DISPLACEMENT_ANGLE, fd);

    const vector2f centroid = current->Centroid();
    double deviation = 0.0;
    for (int i = 0; i < 2; ++i) {
        const vector2f radius{p[i].x - centroid.x, p[i].y - centroid.y};
        // The worse of the two fingers decides, so one finger moving sideways lowers the weight
        // even if the other moves exactly along the radius.
        deviation = std::max(deviation, FoldToLineAngle(std::fabs(vector2f::angle(radius, d[i]))));
    }
    const double maximum = Engine()->GetProperty<double>(ZOOM_MAXIMUM_DEVIATION_ANGLE);
    // Maps the deviation to a sine argument: none gives pi/2 and a factor of 1, half the maximum
    // gives pi/4 and about 0.72, and anything from the maximum up gives 0. A maximum of 0 also
    // ends in 0 through Ratio, not in a division by zero.
    const double x = deviation > maximum ? 0.0 : Ratio(maximum - deviation, maximum) * kPi * 0.5;
    const double fv = std::pow(std::sin(x), 0.95);
    m_combinedFactor = fd * fv;
    CorvTrace2(3, "   -- zoom: enough travel. Disp angle: %g (factor %g) deviation angle: %g (factor %g) combined "
                  "factor = %g\n",
               Degrees(alpha), fd, Degrees(deviation), fv, m_combinedFactor);
    // A frame with uneven motion adds nothing, yet the computed weight stays in m_combinedFactor.
    return tooLow ? 0.0 : m_combinedFactor;
}

// Raises the start threshold when one finger has done nearly all the moving since the pair was
// stored. It looks at the overall travel, unlike ZoomStartFactor, which starts from the motion
// tracker's reference.
double TwoFingerZoomRecognizer::ThresholdMultiplier(const TouchFramePtr& current) const {
    if (m_state != TrackingTwoFingerZoom || current->PointCount() != 2 || m_initialPoints[0].fingerId == 0) return 1.0;
    const TouchPoint a = current->PointFromId(m_initialPoints[0].fingerId);
    const TouchPoint b = current->PointFromId(m_initialPoints[1].fingerId);
    // A finger id of 0 means the stored finger is not in the frame, so there is nothing to compare
    // and the threshold stays as it is.
    if (a.fingerId == 0 || b.fingerId == 0) return 1.0;
    const double k = Engine()->GetProperty<double>(ZOOM_GESTURE_MINIMUM_COMPARATIVE_DISTANCE_OVERALL);
    const double t1 = PointDistance(a, m_initialPoints[0]);
    const double t2 = PointDistance(b, m_initialPoints[1]);
    CorvTrace2(3, "-- %f * V1 = %f, V2 = %f  |  %f * V2 = %f, V1 = %f, v1/v2 = %f, v2/v1 = %f\n", k, k * t1, t2, k,
               k * t2, t1, Ratio(t1, t2), Ratio(t2, t1));
    // The stricter test must come first, since whatever meets it also meets the next one. With k =
    // 0.5 and one finger at 0.020, the other at 0.004 gives 4 (below 0.005), at 0.008 gives 2
    // (below 0.010) and at 0.012 gives 1.
    if ((k / 2) * t1 > t2 || (k / 2) * t2 > t1) {
        CorvTrace2(3, "-- not enough comparable motion of both fingers. Quadrupling confidence threshold.\n");
        return 4.0;
    }
    if (t2 < k * t1 || t1 < k * t2) {
        CorvTrace2(3, "-- not enough comparable motion of both fingers. Doubling confidence threshold.\n");
        return 2.0;
    }
    return 1.0;
}

void TwoFingerZoomRecognizer::Report(const TouchFramePtr& current, const TouchFramePtr& previous, GestureInfo& info,
                                     eGestureStatus status) {
    info.gestureId = Gesture2FingerSpreadPinch;
    info.status = status;
    const vector2f centroid = current->Centroid();
    info.x = centroid.x;
    info.y = centroid.y;
    // Neutral values are set before the early returns, so a report without a usable pair carries
    // no factor or direction from earlier use of the same info.
    info.deltaX = info.deltaY = 0.0;
    info.zoomFactor = 0.0;
    info.initialDirection = directionNone;
    info.confidence = m_confidence;
    info.startThreshold = Engine()->GetProperty<double>(ZOOM_CONFIDENCE_THRESHOLD_VALUE) * ThresholdMultiplier(current);
    if (!previous) return;
    const int n = current->PointCount();
    const int m = previous->PointCount();
    int i = 1;
    int j = 0;
    // When only one frame has three fingers, the first two points of each frame are compared by
    // index.
    if ((n == 2 && m == 2) || (n == 2 && m == 3) || (n == 3 && m == 2)) {
        i = 1;
        j = 0;
    } else if (n == 3 && m == 3) {
        const double d01 = std::fabs(PairDistance(current, 0, 1) - PairDistance(previous, 0, 1));
        const double d02 = std::fabs(PairDistance(current, 0, 2) - PairDistance(previous, 0, 2));
        const double d12 = std::fabs(PairDistance(current, 1, 2) - PairDistance(previous, 1, 2));
        if (d01 > d02 && d01 > d12) {
            i = 1;
            j = 0;
        } else if (d01 >= d02 || d12 >= d02) {
            i = 2;
            j = 1;
        } else {
            i = 2;
            j = 0;
        }
    } else {
        // No pair can be compared, so the filter is emptied; otherwise old changes would blend
        // into the zoom once two fingers are back.
        m_factorFilter.Clear();
        return;
    }
    // Distances of 0.30 before and 0.33 now give a raw factor of 0.1, while 0.27 now gives -0.1.
    const double before = PairDistance(previous, i, j);
    // Without a previous finger distance there is no relative change: the factor is 0 and the filter is not fed.
    info.zoomFactor = before == 0.0 ? 0.0 : m_factorFilter.Filter(PairDistance(current, i, j) / before - 1.0);
    // The direction follows the filtered factor, so it can lag behind a sudden reversal. A factor
    // of exactly 0 is reported as contracting.
    info.initialDirection = info.zoomFactor > 0.0 ? directionExpand : directionContract;
}

void TwoFingerZoomRecognizer::StoreInitialPoints(const TouchFramePtr& current) {
    if (current->PointCount() != 2) {
        m_initialPoints[0].fingerId = 0;
        m_initialPoints[1].fingerId = 0;
        return;
    }
    // The starting points are kept while both of their fingers stay down, so travel is measured
    // from where the pair began. If either finger is replaced, both points are stored again.
    if (m_initialPoints[0].fingerId != 0 && m_initialPoints[1].fingerId != 0 &&
        current->HasFingerId(m_initialPoints[0].fingerId) && current->HasFingerId(m_initialPoints[1].fingerId)) {
        return;
    }
    CorvTrace2(3, "TwoFingerZoomRecognizer::StoreInitialTouchPoints(). Storing 2 touch points at beginning of "
                  "tracking.\n");
    m_initialPoints[0] = current->Point(0);
    m_initialPoints[1] = current->Point(1);
}

void TwoFingerZoomRecognizer::StoreExitedPoints(const TouchFramePtr& previous, const std::vector<int>& exitedIds) {
    // If there are more exited fingers than slots, none are stored, not just the surplus.
    if (exitedIds.size() > m_exitedPoints.size() || !previous) return;
    size_t slot = 0;
    for (int id : exitedIds) {
        while (slot < m_exitedPoints.size() && m_exitedPoints[slot].fingerId != kFreeSlot) ++slot;
        // Slots taken by fingers that left earlier are kept, and ids without a free slot are
        // dropped.
        if (slot == m_exitedPoints.size()) return;
        m_exitedPoints[slot] = previous->PointFromId(id);
    }
}

// Changes the frame it is given, so callers pass a clone. Added points stay where the finger was
// last seen.
void TwoFingerZoomRecognizer::AddExitedPoints(const TouchFramePtr& frame, bool registerSynthetic) const {
    CorvTrace2(3, "TwoFingerZoomRecognizer::AddExitedPoints\n");
    for (int i = 0; i < frame->PointCount(); ++i) {
        const TouchPoint p = frame->Point(i);
        CorvTrace2(3, "  -- existing touch point id: %d (%f, %f)\n", p.fingerId, p.x, p.y);
    }
    int id = 0;
    for (const TouchPoint& stored : m_exitedPoints) {
        if (stored.fingerId == kFreeSlot) continue;
        // Stored points get new ids, counted from 1 and skipping those in use, because the engine
        // may have given the old id to another finger. If the frame holds id 1, two stored points
        // become 2 and 3.
        ++id;
        while (frame->HasFingerId(id)) ++id;
        TouchPoint made = stored;
        made.fingerId = static_cast<int16_t>(id);
        CorvTrace2(3, "  -- made up touch point id: %d (%f, %f)\n", id, made.x, made.y);
        // Ends the whole loop and not just this step, as a full frame has no room for later points
        // either.
        if (frame->PointCount() >= kMaxTouchPoints) return;
        frame->AddPoint(made);
        if (registerSynthetic) Engine()->AddSyntheticTouchPoint(made);
    }
}

void TwoFingerZoomRecognizer::RemoveReturnedFinger(const TouchFramePtr& current, const TouchFramePtr& previous) {
    if (current->PointCount() != 1) return;
    const std::vector<int> added = current->AddedPoints(previous);
    // Exactly one new finger is needed to know which one has returned.
    if (added.size() != 1) return;
    const TouchPoint returned = current->PointFromId(added[0]);
    int nearest = -1;
    // The search only accepts stored points closer than this bound. On a tie the earlier slot
    // wins, and with no match all positions are kept.
    double best = 20.0;
    for (size_t i = 0; i < m_exitedPoints.size(); ++i) {
        if (m_exitedPoints[i].fingerId == kFreeSlot) continue;
        const double d = PointDistance(returned, m_exitedPoints[i]);
        if (d < best) {
            best = d;
            nearest = static_cast<int>(i);
        }
    }
    // Frees the nearest position, on the assumption that a finger comes back close to where it
    // left.
    if (nearest >= 0) m_exitedPoints[static_cast<size_t>(nearest)].fingerId = kFreeSlot;
}

void TwoFingerZoomRecognizer::FreeExitedPoints() {
    // Only the id is reset. Coordinates remain in the slot but aren't read while it counts as
    // free.
    for (TouchPoint& p : m_exitedPoints) p.fingerId = kFreeSlot;
}

} // namespace gesture
