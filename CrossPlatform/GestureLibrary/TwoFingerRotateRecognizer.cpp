/*
 * Recognizes a two-finger rotation by building confidence from finger motion, then reporting the
 * turn of each frame once the gesture is started. ProcessFrame, StartGesture and Resume each wrap
 * their arguments in a Context and dispatch an event to the handler of the current state. While
 * tracking, RotateStartFactor weighs the motion by how much it looks like a rotation; in progress,
 * UpdateAngles measures the turn and Report smooths it. Starting stops the other recognizers and
 * disables flicks, and lifting below two fingers undoes both.
 */
#include "CrossPlatform/GestureLibrary/TwoFingerRotateRecognizer.h"

#include <cmath>

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

namespace {
// The flick recognizers' switch that other gestures hold while they run.
constexpr uint32_t kFlickTemporaryDisable = 1309;

// A missing frame counts as no fingers, so callers can compare counts without a null check.
int PointCountOf(const TouchFramePtr& frame) { return frame ? frame->PointCount() : 0; }

// The angle between a radius and a displacement as a line angle, 0..pi/2.
double FoldToLineAngle(double beta) {
    // A line has no direction, so 120 degrees folds to 60. An angle of 180 degrees or more gives
    // 0.
    if (beta <= kPi / 2) return beta;
    if (beta < kPi) return kPi - beta;
    return 0.0;
}

double Degrees(double radians) { return radians * 180.0 / kPi; }
} // namespace

TwoFingerRotateRecognizer::TwoFingerRotateRecognizer(GestureEngineImpl* engine)
    : RecognizerMachine(engine), m_motionTracker(engine) {
    CorvTrace2(3, "TwoFingerRotateRecognizer::TwoFingerRotateRecognizer() initial state = NoGesture\n");
    RegisterProperties(engine, GestureRotate, kProperties);
}

const char* TwoFingerRotateRecognizerMachine::StateName(eRecognizerState state) {
    switch (state) {
    case NoGesture: return "NoGesture";
    case TrackingTwoFingerRotate: return "TrackingTwoFingerRotate";
    case InProgress: return "InProgress";
    }
    return "unknown state";
}

const char* TwoFingerRotateRecognizerMachine::EventName(eEvent event) {
    switch (event) {
    case FrameEvent: return "Frame";
    case StartEvent: return "StartGesture";
    case ResumeEvent: return "Resume";
    }
    return "unknown event";
}

void TwoFingerRotateRecognizer::ProcessFrame(const TouchFramePtr& frame, GestureInfo& info) {
    // The base class sees every frame, even when the recognizer is blocked or disabled; the state
    // machine does not.
    GestureRecognizer::ProcessFrame(frame, info);
    if (IsBlocked()) {
        CorvTrace2(4, "TwoFingerRotateRecognizer::ProcessFrame(): we are blocked.\n");
        return;
    }
    if (!Engine()->GetProperty<bool>(ROTATE_GESTURE_ENABLE)) return;
    if (!frame) return;
    Context context{frame, &info};
    Dispatch(FrameEvent, context);
}

bool TwoFingerRotateRecognizer::StartGesture(const TouchFramePtr& frame) {
    // There is no GestureInfo outside ProcessFrame, so handlers may use context.info only for
    // FrameEvent.
    Context context{frame, nullptr};
    Dispatch(StartEvent, context);
    return context.answer;
}

void TwoFingerRotateRecognizer::Resume(const TouchFramePtr& frame) {
    Context context{frame, nullptr};
    // CommonResume acts only while IsBlocked() is true, so the event has to be dispatched before
    // the base class handles the resume.
    Dispatch(ResumeEvent, context);
    GestureRecognizer::Resume(frame);
}

bool TwoFingerRotateRecognizer::IsExclusive(std::vector<eGestureId>& allowed) {
    // The list is left empty, so an exclusive rotation names no gesture that may run beside it.
    allowed.clear();
    return m_state == InProgress && Engine()->GetProperty<bool>(ROTATE_GESTURE_LOCKED);
}

void TwoFingerRotateRecognizer::Dispatch(eEvent event, Context& context) {
    switch (m_state) {
    case NoGesture: HandleNoGesture(event, context); return;
    case TrackingTwoFingerRotate: HandleTracking(event, context); return;
    case InProgress: HandleInProgress(event, context); return;
    }
    Impossible(event);
}

void TwoFingerRotateRecognizer::HandleNoGesture(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: {
        const int n = context.frame->PointCount();
        // One finger is enough to begin. This frame only resets the tracking values; confidence
        // grows from the next frame on, when there is a previous frame to measure against.
        if (n < 1) return;
        CorvTrace2(3, "TwoFingerRotateRecognizer::ProcessFrame(NoGesture, %d fingers): new state = "
                      "TrackingTwoFingerRotate\n",
                   n);
        m_state = TrackingTwoFingerRotate;
        StartTracking();
        return;
    }
    case StartEvent: context.answer = false; return;
    case ResumeEvent: CommonResume(context); return;
    }
    Impossible(event);
}

void TwoFingerRotateRecognizer::HandleTracking(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: {
        const TouchFramePtr& frame = context.frame;
        const TouchFramePtr previous = Engine()->PreviousFrame();
        const int n = frame->PointCount();
        const int m = PointCountOf(previous);
        if (n == 0) {
            CorvTrace2(3, "TwoFingerRotateRecognizer::ProcessFrame(TrackingTwoFingerRotate, no fingers): new state = "
                          "NoGesture\n");
            SetConfidence(0.0);
            m_state = NoGesture;
            return;
        }
        if (n == 1 && m == 1) {
            const double d = frame->WeightedDistance(previous).length();
            // The step is added before the comparison, so the one that reaches the limit already
            // counts at the lower weight. A step of 0.02 adds 0.02 to the confidence below the
            // limit and 0.006 from there on.
            m_singleFingerTravel += d;
            const double f =
                m_singleFingerTravel < Engine()->GetProperty<double>(ROTATE_SINGLE_FINGER_DISTANCE) ? 1.0 : 0.3;
            SetConfidence(m_confidence + d * f);
            CorvTrace2(3, "TwoFingerRotateRecognizer::ProcessFrame(TrackingTwoFingerRotate, %d fingers): dist=%g "
                          "factor=%g confidence=%g\n",
                       1, d, f, m_confidence);
            Report(frame, *context.info, gestureTracking);
            return;
        }
        if (n == 2 && m <= 2) {
            const bool resting = frame->HasRestingFingers();
            // A second finger has just landed, so motion gathered before it must not serve as the
            // reference for the pair.
            if (m != 2 && !resting) m_motionTracker.Reset();
            // Must come before RotateStartFactor, which measures displacement from this reference
            // frame.
            m_motionReference = m_motionTracker.EnoughMotion(frame, "TwoFingerRotateRecognizer");
            double d = 0.0;
            double f = 0.0;
            // Resting fingers leave distance and factor at 0: the confidence keeps its value and
            // is still reported.
            if (!resting) {
                if (m == 2) {
                    d = frame->WeightedAbsoluteDistance(previous);
                    f = RotateStartFactor(frame);
                } else {
                    // With no earlier pair to compare, the shape of the motion cannot be judged,
                    // so the distance counts in full.
                    d = frame->WeightedDistance(previous).length();
                    f = 1.0;
                }
            }
            SetConfidence(m_confidence + d * f);
            CorvTrace2(3, "TwoFingerRotateRecognizer::ProcessFrame(TrackingTwoFingerRotate, %d fingers): dist=%g "
                          "factor=%g confidence=%g\n",
                       2, d, f, m_confidence);
            Report(frame, *context.info, gestureTracking);
            return;
        }
        // Reached with three or more fingers, or with one finger left after two. Confidence starts
        // over.
        CorvTrace2(3, "TwoFingerRotateRecognizer::ProcessFrame(TrackingTwoFingerRotate, %d fingers): new state = "
                      "NoGesture\n",
                   n);
        SetConfidence(0.0);
        m_state = NoGesture;
        return;
    }
    case StartEvent: {
        const int n = PointCountOf(context.frame);
        if (n != 2) {
            CorvTrace2(3, "TwoFingerRotateRecognizer::StartGesture(): num fingers = %d. Cannot start rotate.\n", n);
            context.answer = false;
            return;
        }
        CorvTrace2(3, "TwoFingerRotateRecognizer::StartGesture(): new state = InProgress\n");
        // The angle is updated first because the direction is taken from its sign: a negative turn
        // is counterclockwise, while zero counts as clockwise.
        UpdateAngles(context.frame);
        m_direction = m_lastDeltaAngle < 0.0 ? directionCCW : directionCW;
        m_state = InProgress;
        // Flicks stay disabled during the rotation; HandleInProgress switches them back on when
        // fewer than two fingers remain.
        Engine()->SetProperty<bool>(kFlickTemporaryDisable, true);
        Engine()->StopAllOtherRecognizers(GestureRotate);
        context.answer = true;
        return;
    }
    case ResumeEvent: CommonResume(context); return;
    }
    Impossible(event);
}

void TwoFingerRotateRecognizer::HandleInProgress(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: {
        const TouchFramePtr& frame = context.frame;
        const int n = frame->PointCount();
        // Extra fingers do not end a running rotation, although starting one takes exactly two.
        if (n >= 2) {
            UpdateAngles(frame);
            Report(frame, *context.info, gestureOngoing);
            return;
        }
        // Cleared before Report, so the stopped gesture is reported with confidence 0.
        SetConfidence(0.0);
        if (n == 0) {
            CorvTrace2(3, "TwoFingerRotateRecognizer::ProcessFrame(0 fingers): new state = NoGesture\n");
            m_state = NoGesture;
        } else {
            CorvTrace2(3, "TwoFingerRotateRecognizer::ProcessFrame(%d fingers): new state = TrackingTwoFingerRotate\n",
                       1);
            m_state = TrackingTwoFingerRotate;
            StartTracking();
            // The remaining finger can lead into another rotation, so the caller is told that
            // tracking goes on.
            context.info->tracking = true;
        }
        Engine()->SetProperty<bool>(kFlickTemporaryDisable, false);
        Report(frame, *context.info, gestureStopped);
        // The others resume only after the state has changed and the stop has been reported.
        Engine()->ResumeAllGestures(GestureRotate);
        return;
    }
    case StartEvent: context.answer = false; return;
    case ResumeEvent: CommonResume(context); return;
    }
    Impossible(event);
}

void TwoFingerRotateRecognizer::CommonResume(Context& context) {
    // A recognizer that was not blocked keeps its state and confidence.
    if (!IsBlocked()) return;
    if (PointCountOf(context.frame) == 2) {
        CorvTrace2(4, "TwoFingerRotateRecognizer::Resume(2 fingers): new state = TrackingTwoFingerRotate\n");
        m_state = TrackingTwoFingerRotate;
        StartTracking();
        return;
    }
    CorvTrace2(4, "TwoFingerRotateRecognizer::Resume(!= 2 fingers): new state = NoGesture\n");
    SetConfidence(0.0);
    m_state = NoGesture;
}

void TwoFingerRotateRecognizer::SetConfidence(double confidence) {
    m_confidence = confidence;
    Engine()->SetProperty<double>(ROTATE_CONFIDENCE, confidence);
    // At zero, the published radius factor is cleared too, so it does not outlive the tracking it
    // came from.
    if (confidence == 0.0) Engine()->SetProperty<double>(ROTATE_CONFIDENCE_RADIUS_DISPLACEMENT_ANGLE, 0.0);
}

void TwoFingerRotateRecognizer::StartTracking() {
    m_accumulatedAngle = 0.0;
    m_singleFingerTravel = 0.0;
    SetConfidence(0.0);
    m_angleFilter.Clear();
    m_motionTracker.Reset();
    // Read at each start of tracking, so a changed property takes effect with the next one.
    m_motionTracker.SetMinimumDisplacement(Engine()->GetProperty<double>(ROTATE_GESTURE_MINIMUM_DISTANCE_FOR_ANGLE));
    m_keptFactor = 0.0;
}

// Returns the weight for this frame's distance: the product of how opposed the two displacements
// are and how close they come to a right angle with the radius. Without two points in both frames
// it is 0.
double TwoFingerRotateRecognizer::RotateStartFactor(const TouchFramePtr& frame) {
    const TouchFramePtr previous = Engine()->PreviousFrame();
    if (!previous || previous->PointCount() != 2 || frame->PointCount() != 2) return 0.0;
    if (m_motionReference == nullptr || m_motionReference->PointCount() != 2) {
        CorvTrace2(3, "   -- rotate: distance traveled not sufficient yet\n");
        // Until the fingers have moved far enough for a reference, the last computed factor stands
        // in; it is 0 after StartTracking.
        return m_keptFactor;
    }
    const TouchPoint p0 = frame->Point(0);
    const TouchPoint p1 = frame->Point(1);
    const TouchPoint ref0 = m_motionReference->Point(0);
    const TouchPoint ref1 = m_motionReference->Point(1);
    const vector2f d[2] = {{p0.x - ref0.x, p0.y - ref0.y}, {p1.x - ref1.x, p1.y - ref1.y}};
    const double alpha = std::fabs(vector2f::angle(d[0], d[1]));
    // Opposite displacements score highest: 180 degrees gives sin(1), about 0.84, and 90 degrees
    // gives sin(0.25), about 0.25. The value is 0 at 60 degrees and negative below, down to about
    // -0.48 for parallel motion.
    const double f1 = std::sin(1.0 + 1.5 * (alpha / kPi - 1.0));
    Engine()->SetProperty<double>(ROTATE_CONFIDENCE_VECTORS, f1);

    const vector2f centroid = frame->Centroid();
    const vector2f radius[2] = {{p0.x - centroid.x, p0.y - centroid.y}, {p1.x - centroid.x, p1.y - centroid.y}};
    double delta = 0.0;
    // In a pure rotation each finger moves at right angles to its radius. The larger of the two
    // angles counts, so the finger closer to 90 degrees decides.
    for (int i = 0; i < 2; ++i) delta = std::max(delta, FoldToLineAngle(std::fabs(vector2f::angle(radius[i], d[i]))));
    const double g = std::fabs(kPi / 2 - delta);
    const double maximum = Engine()->GetProperty<double>(ROTATE_MAXIMUM_DEVIATION_ANGLE);
    // Falls linearly from 1 to 0 as the deviation nears the maximum: 10 degrees off with a maximum
    // of 40 gives 0.75. A maximum of 0 fails the comparison, so there is no division by zero.
    const double f2 = g < maximum ? (maximum - g) / maximum : 0.0;
    Engine()->SetProperty<double>(ROTATE_CONFIDENCE_RADIUS_DISPLACEMENT_ANGLE, f2);

    const vector2f r{ref0.x - ref1.x, ref0.y - ref1.y};
    // The sign of each cross product tells on which side of the line through the reference points
    // a finger moved. With r = (1, 0), moves of (0, 0.1) and (0, -0.1) give -0.1 and 0.1, so the
    // product is negative and the check passes; two upward moves give a positive product.
    const double c0 = d[0].x * r.y - d[0].y * r.x;
    const double c1 = d[1].x * r.y - d[1].y * r.x;
    if (c0 * c1 > 0.0) {
        CorvTrace2(3, "  -- touch points are on same side of line going through previous touch points. Not increasing "
                      "confidence.\n");
        return 0.0;
    }
    const double factor = f1 * f2;
    CorvTrace2(3, "TwoFingerRotateRecognizer::RotateStarting(): angle btw vectors=%g, 90 - radius to disp angle=%g, "
                  "f1=%g, f2=%g, factor=%g\n",
               Degrees(alpha), Degrees(g), f1, f2, factor);
    m_keptFactor = factor;
    return factor;
}

void TwoFingerRotateRecognizer::UpdateAngles(const TouchFramePtr& frame) {
    const TouchFramePtr previous = Engine()->PreviousFrame();
    const int n = frame->PointCount();
    // A change in finger count leaves both angles as they were, since the points could not be
    // paired.
    if (!previous || previous->PointCount() != n || n < 2) return;
    const vector2f c0 = previous->Centroid();
    const vector2f c1 = frame->Centroid();
    CorvTrace2(4, "C:%s", c0.DebugPrint());
    CorvTrace2(4, "C':%s", c1.DebugPrint());
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const TouchPoint a = previous->Point(i);
        const TouchPoint b = frame->Point(i);
        // Each radius starts at its own frame's centroid, so moving the whole hand adds no angle.
        // Points are paired by index, which relies on Point(i) being the same finger in both
        // frames.
        const vector2f r0{a.x - c0.x, a.y - c0.y};
        const vector2f r1{b.x - c1.x, b.y - c1.y};
        CorvTrace2(4, "r0:%s", r0.DebugPrint());
        CorvTrace2(4, "r1:%s", r1.DebugPrint());
        // The argument order sets the sign that StartGesture turns into a direction; swapping the
        // two would reverse it.
        sum += vector2f::angle(r1, r0);
    }
    // Turns of 3, 3 and 6 degrees by three fingers average 4.
    const double average = sum / n;
    m_accumulatedAngle += average;
    m_lastDeltaAngle = average;
    CorvTrace2(4, "  - last average delta angle: %f\n", Degrees(average));
}

void TwoFingerRotateRecognizer::Report(const TouchFramePtr& frame, GestureInfo& info, eGestureStatus status) {
    info.gestureId = GestureRotate;
    info.status = status;
    const vector2f centroid = frame->Centroid();
    info.x = centroid.x;
    info.y = centroid.y;
    info.deltaX = info.deltaY = 0.0;
    info.angle = 0.0;
    info.zoomFactor = 0.0;
    info.initialDirection = m_direction;
    info.confidence = m_confidence;
    info.startThreshold = Engine()->GetProperty<double>(ROTATE_CONFIDENCE_THRESHOLD_VALUE);
    info.winFactor = Engine()->GetProperty<double>(ROTATE_CONFIDENCE_THRESHOLD_FACTOR);
    const int n = frame->PointCount();
    const int m = PointCountOf(Engine()->PreviousFrame());
    // When fingers come or go, the smoothing history is dropped and the angle stays 0. The stop
    // report takes this path because it has fewer than two points.
    if (n < 2 || n != m) {
        m_angleFilter.Clear();
        return;
    }
    // Smaller turns are reported as 0 and do not enter the filter.
    if (std::fabs(m_lastDeltaAngle) >= Engine()->GetProperty<double>(ROTATE_FILTERED_OUT_ANGLE)) {
        info.angle = m_angleFilter.Filter(m_lastDeltaAngle);
    }
}

} // namespace gesture
