/*
 * Recognizes two fingers moving left from the right edge and reports the swipe's velocity and
 * progress. Frames, start requests and resumes all pass through Dispatch() to the handler of
 * m_state. NoGesture stores the start positions, tracking turns the motion since then into a
 * confidence, and Swiping reports until the last finger lifts. StartGesture() is what moves
 * tracking to Swiping; it stops the other recognizers, and the end of the swipe resumes them.
 * ReportGesture() carries the last velocity and the accumulated distance from frame to frame.
 */
#include "CrossPlatform/GestureLibrary/TwoFingerHorzEdgeSwipeRecognizer.h"

#include <algorithm>
#include <cmath>

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

namespace {
// Sent with each report as the confidence needed to start. The two fixed tracking confidences
// below, 0.3 and 0.1, lie under it; the full 1.0 lies over it.
constexpr double kStartThreshold = 0.5;
// Scales distance for reporting: 0.2 of accumulated travel gives a progress of 0.3.
constexpr double kProgressScale = 1.5;
// Tracking confidence while a finger still lacks its left motion, and with another previous count.
constexpr double kShortMotionConfidence = 0.3;
constexpr double kOtherCountConfidence = 0.1;
} // namespace

TwoFingerHorzEdgeSwipeRecognizer::TwoFingerHorzEdgeSwipeRecognizer(GestureEngineImpl* engine)
    : RecognizerMachine(engine) {
    CorvTrace2(3, "TwoFingerHorzEdgeSwipeRecognizer::TwoFingerHorzEdgeSwipeRecognizer(...), initial State = "
                  "NoGesture.\n");
    RegisterProperties(engine, Gesture2FingerEdgeSwipe, kProperties);
}

const char* TwoFingerHorzEdgeSwipeRecognizerMachine::StateName(eRecognizerState state) {
    switch (state) {
    case NoGesture: return "NoGesture";
    case TrackingTwoFingerEdgeSwipe: return "TrackingTwoFingerEdgeSwipe";
    case Swiping: return "Swiping";
    }
    return "unknown state";
}

const char* TwoFingerHorzEdgeSwipeRecognizerMachine::EventName(eEvent event) {
    switch (event) {
    case FrameEvent: return "Frame";
    case StartEvent: return "StartGesture";
    case ResumeEvent: return "Resume";
    }
    return "unknown event";
}

void TwoFingerHorzEdgeSwipeRecognizer::ProcessFrame(const TouchFramePtr& frame, GestureInfo& info) {
    GestureRecognizer::ProcessFrame(frame, info);
    if (IsBlocked()) {
        CorvTrace2(4, "TwoFingerHorzEdgeSwipeRecognizer::ProcessFrame(): we are blocked.\n");
        return;
    }
    if (!Engine()->GetProperty<bool>(TWO_FINGER_EDGE_SWIPE_GESTURE_ENABLED)) return;
    if (!frame) return;
    Context context{frame, &info};
    Dispatch(FrameEvent, context);
}

// Answers true only from the tracking state; in NoGesture and Swiping the request is refused and
// changes nothing.
bool TwoFingerHorzEdgeSwipeRecognizer::StartGesture(const TouchFramePtr& frame) {
    Context context{frame, nullptr};
    Dispatch(StartEvent, context);
    return context.answer;
}

void TwoFingerHorzEdgeSwipeRecognizer::Resume(const TouchFramePtr& frame) {
    Context context{frame, nullptr};
    // This must come before the base Resume(), because CommonResume() acts only while IsBlocked()
    // still holds.
    Dispatch(ResumeEvent, context);
    GestureRecognizer::Resume(frame);
}

bool TwoFingerHorzEdgeSwipeRecognizer::IsExclusive(std::vector<eGestureId>& allowed) {
    allowed.clear();
    // Tracking isn't exclusive, so other gestures may compete until the swipe has started. The
    // cleared list then names no gesture allowed beside it.
    return m_state == Swiping;
}

void TwoFingerHorzEdgeSwipeRecognizer::Dispatch(eEvent event, Context& context) {
    switch (m_state) {
    case NoGesture: HandleNoGesture(event, context); return;
    case TrackingTwoFingerEdgeSwipe: HandleTracking(event, context); return;
    case Swiping: HandleSwiping(event, context); return;
    }
    Impossible(event);
}

void TwoFingerHorzEdgeSwipeRecognizer::HandleNoGesture(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: {
        const TouchFramePtr& frame = context.frame;
        if (frame->PointCount() != 2) {
            CorvTrace2(3, "TwoFingerHorzEdgeSwipeRecognizer::ProcessFrame(NoGesture, !2 points)\n");
            return;
        }
        // One finger in the band is enough; the other may start further left.
        if (!InRightBand(frame->Point(0)) && !InRightBand(frame->Point(1))) return;
        CorvTrace2(3, "TwoFingerHorzEdgeSwipeRecognizer::ProcessFrame(NoGesture, 2 points): 1 or 2 points within "
                      "edge. New state = TrackingTwoFingerEdgeSwipe\n");
        m_state = TrackingTwoFingerEdgeSwipe;
        // SwipeStarting() measures against these positions for as long as tracking lasts, so slow
        // motion adds up over several frames.
        StoreStart(frame);
        return;
    }
    case StartEvent: context.answer = false; return;
    case ResumeEvent: CommonResume(context); return;
    }
    Impossible(event);
}

void TwoFingerHorzEdgeSwipeRecognizer::HandleTracking(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: {
        const TouchFramePtr& frame = context.frame;
        const int n = frame->PointCount();
        CorvTrace2(3, "TwoFingerHorzEdgeSwipeRecognizer::ProcessFrame(TrackingTwoFingerEdgeSwipe, %d fingers)\n", n);
        // A lifted or an added finger ends tracking without a report, since no gesture has started
        // yet.
        if (n != 2) {
            CorvTrace2(3, "TwoFingerHorzEdgeSwipeRecognizer::ProcessFrame(TrackingTwoFingerEdgeSwipe, %d fingers): new "
                          "state = NoGesture\n",
                       n);
            m_state = NoGesture;
            return;
        }
        SetConfidence(SwipeStarting(frame));
        // The confidence is 0 only when there is no previous frame; the other outcomes are at
        // least 0.1.
        if (m_confidence <= 0.0) return;
        CorvTrace2(3, "TwoFingerHorzEdgeSwipeRecognizer::ProcessFrame(TrackingTwoFingerEdgeSwipe, 2 fingers): possible "
                      "swipe gesture detected.\n");
        context.info->initialDirection = directionLeft;
        ReportGesture(frame, *context.info, gestureTracking);
        return;
    }
    case StartEvent:
        CorvTrace2(3, "TwoFingerHorzEdgeSwipeRecognizer::StartGesture(): new state = Swiping\n");
        m_state = Swiping;
        // Paired with ResumeAllGestures() at the end of HandleSwiping(). A new way out of Swiping
        // has to resume the others too, or they would stay stopped.
        Engine()->StopAllOtherRecognizers(Gesture2FingerEdgeSwipe);
        context.answer = true;
        return;
    case ResumeEvent: CommonResume(context); return;
    }
    Impossible(event);
}

void TwoFingerHorzEdgeSwipeRecognizer::HandleSwiping(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: {
        const TouchFramePtr& frame = context.frame;
        SetConfidence(1.0);
        context.info->initialDirection = directionLeft;
        // A started swipe no longer needs both fingers: it goes on with one finger, or with more
        // than two, until none is left.
        if (frame->PointCount() > 0) {
            ReportGesture(frame, *context.info, gestureOngoing);
            return;
        }
        CorvTrace2(3, "TwoFingerHorzEdgeSwipeRecognizer::ProcessFrame(<2 fingers): new state = NoGesture\n");
        // Set before the report so that the final gestureStopped carries confidence 0 rather than
        // 1.
        SetConfidence(0.0);
        ReportGesture(frame, *context.info, gestureStopped);
        // The state changes before the others are resumed, so IsExclusive() already answers false
        // during that call.
        m_state = NoGesture;
        Engine()->ResumeAllGestures(Gesture2FingerEdgeSwipe);
        return;
    }
    case StartEvent: context.answer = false; return;
    case ResumeEvent: CommonResume(context); return;
    }
    Impossible(event);
}

// Restarts from the current frame instead of continuing the interrupted state. Two fingers with
// one in the band go straight to tracking with fresh start positions; a null frame, or anything
// else, gives NoGesture. Nothing is reported, as a resume has no GestureInfo.
void TwoFingerHorzEdgeSwipeRecognizer::CommonResume(Context& context) {
    if (!IsBlocked()) return;
    const TouchFramePtr& frame = context.frame;
    if (frame && frame->PointCount() == 2 && (InRightBand(frame->Point(0)) || InRightBand(frame->Point(1)))) {
        CorvTrace2(4, "TwoFingerHorzEdgeSwipeRecognizer::Resume(2 fingers): 1 or 2 points within edge. New state = "
                      "TrackingTwoFingerEdgeSwipe\n");
        m_state = TrackingTwoFingerEdgeSwipe;
        StoreStart(frame);
        return;
    }
    CorvTrace2(4, "TwoFingerHorzEdgeSwipeRecognizer::Resume(!= 2 fingers): new state = NoGesture\n");
    m_state = NoGesture;
}

bool TwoFingerHorzEdgeSwipeRecognizer::InRightBand(const TouchPoint& point) const {
    // The band is measured from x = 1: with a size of 0.1, a point at 0.9 or beyond is inside.
    return point.x >= 1.0 - Engine()->GetProperty<double>(TWO_FINGER_EDGE_SWIPE_RIGHT_EDGE_SIZE);
}

// The frame must hold two points. They are stored by index, and SwipeStarting() compares the same
// indexes.
void TwoFingerHorzEdgeSwipeRecognizer::StoreStart(const TouchFramePtr& frame) {
    m_startX0 = frame->Point(0).x;
    m_startX1 = frame->Point(1).x;
}

void TwoFingerHorzEdgeSwipeRecognizer::SetConfidence(double confidence) {
    m_confidence = confidence;
    // The engine property mirrors m_confidence, so changes should go through here to keep the two
    // equal.
    Engine()->SetProperty<double>(TWO_FINGER_EDGE_SWIPE_CONFIDENCE, confidence);
}

double TwoFingerHorzEdgeSwipeRecognizer::SwipeStarting(const TouchFramePtr& frame) {
    const TouchFramePtr previous = Engine()->PreviousFrame();
    if (!previous) {
        CorvTrace2(3, "TwoFingerHorzEdgeSwipeRecognizer::SwipeStarting() no previous frame\n");
        return 0.0;
    }
    if (previous->PointCount() != 2) {
        CorvTrace2(3, "TwoFingerHorzEdgeSwipeRecognizer::SwipeStarting() not 2 points in previous frame\n");
        return kOtherCountConfidence;
    }
    const double minimum = Engine()->GetProperty<double>(TWO_FINGER_EDGE_SWIPE_MINIMUM_LEFT_MOTION);
    // Left motion counts as positive: from 0.95 to 0.85 gives 0.10.
    const double d0 = m_startX0 - frame->Point(0).x;
    const double d1 = m_startX1 - frame->Point(1).x;
    // Used only while a finger is still short of the minimum. With a minimum of 0.05, motions of
    // 0.10 and 0.03 sum to 0.13 and are raised to 0.3; motions of 0.40 and 0.03 give 0.43. If
    // either finger moved right or not at all, the sum is replaced by 0.1, which the floor then
    // raises to 0.3.
    const double provisional = d0 > 0.0 && d1 > 0.0 ? d0 + d1 : kOtherCountConfidence;
    if (d0 < minimum) {
        CorvTrace2(3, "TwoFingerHorzEdgeSwipeRecognizer::SwipeStarting(), finger 0 has only %f of the required %f left "
                      "motion\n",
                   d0, minimum);
        return std::max(provisional, kShortMotionConfidence);
    }
    if (d1 < minimum) {
        CorvTrace2(3, "TwoFingerHorzEdgeSwipeRecognizer::SwipeStarting(), finger 1 has only %f of the required %f left "
                      "motion\n",
                   d1, minimum);
        return std::max(provisional, kShortMotionConfidence);
    }
    CorvTrace2(3, "TwoFingerHorzEdgeSwipeRecognizer::SwipeStarting(), confidence = %g\n", 1.0);
    return 1.0;
}

void TwoFingerHorzEdgeSwipeRecognizer::ReportGesture(const TouchFramePtr& frame, GestureInfo& info,
                                                     eGestureStatus status) {
    info.gestureId = Gesture2FingerEdgeSwipe;
    info.status = status;
    info.x = frame->Centroid().x;
    info.confidence = m_confidence;
    info.startThreshold = kStartThreshold;
    const TouchFramePtr previous = Engine()->PreviousFrame();
    const int n = frame->PointCount();
    bool measured = false;
    // Velocity is measured only when no finger was added, since a new finger has no earlier
    // position to compare with.
    if (previous && previous->PointCount() >= 1 && n >= 1 && n <= previous->PointCount()) {
        vector2f move;
        int index = -1;
        if (frame->CalculateBiggestMove(previous, move, index, -1)) {
            measured = true;
            double h = move.x;
            // Motion below the minimum counts as standing still, which lets the smoothing below
            // bring the velocity down gradually.
            if (std::fabs(h) < Engine()->GetProperty<double>(TWO_FINGER_EDGE_SWIPE_MINIMUM_HORIZONTAL_MOTION)) h = 0.0;
            const uint64_t dt = frame->TimeStamp() - previous->TimeStamp();
            double v = 0.0;
            if (dt != 0) {
                // Timestamps are divided by 1000 to give a velocity per second: a move of -0.02
                // over 10 ms gives -2.0. Equal timestamps skip this and leave v at 0.
                v = h / (static_cast<double>(dt) / 1000.0);
                info.velocityX = v;
            }
            // A rise in speed is taken at once, but a fall is smoothed: after -2.0, a measured
            // -1.0 becomes (-1.0 - 18.0) / 10 = -1.9. This keeps a brief slowdown just before
            // liftoff from wiping out the swipe's velocity.
            if (std::fabs(m_lastVelocity) > std::fabs(v)) {
                v = (v + 9.0 * m_lastVelocity) / 10.0;
                info.velocityX = v;
            }
            m_lastVelocity = v;
        }
    }
    // At liftoff the frame has no points to measure, so the final report takes the last smoothed
    // velocity.
    if (!measured && status == gestureStopped && n == 0) info.velocityX = m_lastVelocity;
    switch (status) {
    case gestureTracking:
    case gestureStarted:
        info.deltaX = 0.0;
        // Cleared on each tracking report, so progress counts only travel made after the swipe has
        // started.
        m_accumulatedDistance = 0.0;
        return;
    case gestureStopped:
        info.deltaX = 0.0;
        info.progress = kProgressScale * m_accumulatedDistance;
        return;
    default: {
        // Steps of -0.02 and -0.04 report a deltaX of -0.03 and then -0.06, and a progress of
        // -0.03 and then -0.09. The unscaled sum is stored, so the factor is applied just once.
        const double w = frame->WeightedDistance(previous).x;
        m_accumulatedDistance += w;
        info.deltaX = kProgressScale * w;
        info.progress = kProgressScale * m_accumulatedDistance;
        return;
    }
    }
}

} // namespace gesture
