#include "CrossPlatform/GestureLibrary/FourFingerSpreadPinchRecognizer.h"

#include <algorithm>
#include <cmath>

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

namespace {
// The flick recognizers' switch that other gestures hold while they run.
constexpr uint32_t kFlickTemporaryDisable = 1309;
// The widest angle weight when no angle can be measured.
constexpr double kNoAngleWeight = 0.5;
constexpr int kIndicatorLimit = 3;

double PointDistance(const TouchPoint& a, const TouchPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }
} // namespace

FourFingerSpreadPinchRecognizer::FourFingerSpreadPinchRecognizer(GestureEngineImpl* engine)
    : RecognizerMachine(engine), m_motionTracker(engine) {
    RegisterProperties(engine, Gesture4FingerSpreadPinch, kProperties);
}

const char* FourFingerSpreadPinchRecognizerMachine::StateName(eRecognizerState state) {
    switch (state) {
    case GESTURE_STATE_NONE: return "GESTURE_STATE_NONE";
    case GESTURE_STATE_TRACKING_4F_SPREAD_PINCH: return "GESTURE_STATE_TRACKING_4F_SPREAD_PINCH";
    case GESTURE_STATE_4F_SPREAD_PINCH_INPROGRESS: return "GESTURE_STATE_4F_SPREAD_PINCH_INPROGRESS";
    }
    return "unknown state";
}

const char* FourFingerSpreadPinchRecognizerMachine::EventName(eEvent event) {
    switch (event) {
    case FrameEvent: return "Frame";
    case StartEvent: return "StartGesture";
    case ResumeEvent: return "Resume";
    }
    return "unknown event";
}

double FourFingerSpreadPinchRecognizer::AverageDistanceFromThumb(const TouchFrame& frame) {
    const int n = frame.PointCount();
    if (n == 0) return 0.0;
    int thumb = 0;
    double widest = 0.0;
    for (int i = 0; i < n; ++i) {
        double nearest = 1.5;
        for (int j = 0; j < n; ++j) {
            if (j != i) nearest = std::min(nearest, PointDistance(frame.Point(i), frame.Point(j)));
        }
        if (nearest > widest) {
            widest = nearest;
            thumb = i;
        }
    }
    const TouchPoint t = frame.Point(thumb);
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const TouchPoint p = frame.Point(i);
        if (p.fingerId != t.fingerId) sum += PointDistance(p, t);
    }
    return sum / n;
}

void FourFingerSpreadPinchRecognizer::ProcessFrame(const TouchFramePtr& frame, GestureInfo& info) {
    GestureRecognizer::ProcessFrame(frame, info);
    CorvTrace2(3, "FourFingerSpreadPinchRecognizer::ProcessFrame\n");
    if (IsBlocked()) {
        CorvTrace2(4, "FourFingerSpreadPinchRecognizer::ProcessFrame isblocked\n");
        return;
    }
    if (!Engine()->GetProperty<bool>(FOUR_FINGER_SPREAD_PINCH_GESTURE_ENABLE)) {
        CorvTrace2(4, "FourFingerSpreadPinchRecognizer::ProcessFrame disabled\n");
        return;
    }
    if (!frame) return;
    Context context{frame, &info};
    Dispatch(FrameEvent, context);
}

bool FourFingerSpreadPinchRecognizer::StartGesture(const TouchFramePtr& frame) {
    Context context{frame, nullptr};
    Dispatch(StartEvent, context);
    return context.answer;
}

void FourFingerSpreadPinchRecognizer::Resume(const TouchFramePtr& frame) {
    Context context{frame, nullptr};
    Dispatch(ResumeEvent, context);
    GestureRecognizer::Resume(frame);
}

bool FourFingerSpreadPinchRecognizer::IsExclusive(std::vector<eGestureId>& allowed) {
    allowed.clear();
    return m_state == GESTURE_STATE_4F_SPREAD_PINCH_INPROGRESS;
}

// The measurements count every finger, the rejected ones too: they run on copies of the
// current and the previous frame with those fingers put back.
template <class Measure>
void FourFingerSpreadPinchRecognizer::WithRejectedFingers(const TouchFramePtr& frame, Measure measure) {
    TouchFramePtr current = Engine()->Clone(frame);
    if (!current) return;
    current->AddRejectedFingersBack();
    TouchFramePtr previous = Engine()->Clone(Engine()->PreviousFrame());
    if (previous) previous->AddRejectedFingersBack();
    measure(current, previous);
}

void FourFingerSpreadPinchRecognizer::Dispatch(eEvent event, Context& context) {
    switch (m_state) {
    case GESTURE_STATE_NONE: HandleNone(event, context); return;
    case GESTURE_STATE_TRACKING_4F_SPREAD_PINCH: HandleTracking(event, context); return;
    case GESTURE_STATE_4F_SPREAD_PINCH_INPROGRESS: HandleInProgress(event, context); return;
    }
    Impossible(event);
}

void FourFingerSpreadPinchRecognizer::HandleNone(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent:
        CorvTrace2(3, "FourFingerSpreadPinchRecognizer::ProcessFrame in GESTURE_STATE_NONE\n");
        if (context.frame->TotalPointCount() == 0) {
            CorvTrace2(4, "FourFingerSpreadPinchRecognizer::HandleGestureStateNone() no fingers\n");
            return;
        }
        m_state = GESTURE_STATE_TRACKING_4F_SPREAD_PINCH;
        StartTracking();
        return;
    case StartEvent: context.answer = false; return;
    case ResumeEvent:
        CorvTrace2(4, "FourFingerSpreadPinchRecognizer::Resume\n");
        m_state = GESTURE_STATE_NONE;
        return;
    }
    Impossible(event);
}

void FourFingerSpreadPinchRecognizer::HandleTracking(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: {
        CorvTrace2(3, "FourFingerSpreadPinchRecognizer::ProcessFrame in GESTURE_STATE_TRACKING_4F_SPREAD_PINCH\n");
        WithRejectedFingers(context.frame, [&](const TouchFramePtr& current, const TouchFramePtr& previous) {
            TrackFrame(current, previous, *context.info);
        });
        return;
    }
    case StartEvent: {
        const TouchFramePtr previous = Engine()->PreviousFrame();
        if (!previous || !context.frame) {
            context.answer = false;
            return;
        }
        const int n = context.frame->TotalPointCount();
        const int m = previous->TotalPointCount();
        if (n != m) {
            CorvTrace2(3, "FourFingerSpreadPinchRecognizer::StartGesture(): current frame has %d fingers, previous has "
                          "%d fingers. Cannot start gesture.\n",
                       n, m);
            context.answer = false;
            return;
        }
        m_state = GESTURE_STATE_4F_SPREAD_PINCH_INPROGRESS;
        CorvTrace2(3, "FourFingerSpreadPinchRecognizer::StartGesture(%d fingers): disabling flicks.\n",
                   context.frame->PointCount());
        Engine()->SetProperty<bool>(kFlickTemporaryDisable, true);
        Engine()->StopAllOtherRecognizers(Gesture4FingerSpreadPinch);
        context.answer = true;
        return;
    }
    case ResumeEvent:
        CorvTrace2(4, "FourFingerSpreadPinchRecognizer::Resume\n");
        m_state = GESTURE_STATE_NONE;
        return;
    }
    Impossible(event);
}

void FourFingerSpreadPinchRecognizer::HandleInProgress(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: {
        CorvTrace2(3, "FourFingerSpreadPinchRecognizer::ProcessFrame in GESTURE_STATE_4F_SPREAD_PINCH_INPROGRESS\n");
        WithRejectedFingers(context.frame, [&](const TouchFramePtr& current, const TouchFramePtr& previous) {
            ContinueGesture(current, previous, *context.info);
        });
        return;
    }
    case StartEvent: context.answer = false; return;
    case ResumeEvent:
        CorvTrace2(4, "FourFingerSpreadPinchRecognizer::Resume\n");
        m_state = GESTURE_STATE_NONE;
        return;
    }
    Impossible(event);
}

void FourFingerSpreadPinchRecognizer::TrackFrame(const TouchFramePtr& current, const TouchFramePtr& previous,
                                                 GestureInfo& info) {
    CorvTrace2(3, "FourFingerSpreadPinchRecognizer::HandleGestureStateTracking4FPinch\n");
    if (!previous) {
        CorvTrace2(3, "FourFingerSpreadPinchRecognizer::HandleGestureStateTracking4FPinch - no previous frame\n");
        return;
    }
    const int n = current->PointCount();
    const int m = previous->PointCount();
    const vector2f moved = current->WeightedDistance(previous);
    m_accumulatedTravel += std::sqrt(moved.x * moved.x + moved.y * moved.y);
    double g = std::fabs(moved.y);
    if (n != 4 && n != 5) m_fingerMap.clear();
    for (int i = 0; i < n; ++i) {
        const TouchPoint p = current->Point(i);
        if (p.thumb && p.resting && p.rejected) {
            CorvTrace2(3, "FourFingerSpreadPinchRecognizer::ProcessFrame(%d fingers): there is a rejected resting "
                          "thumb. Resetting confidence.\n",
                       n);
            SetConfidence(0.0);
            return;
        }
    }
    if (n == 0 || (n == 1 && m >= 2)) {
        if (n == 0) {
            CorvTrace2(3, "FourFingerSpreadPinchRecognizer::ProcessFrame(%d fingers): new state = GESTURE_STATE_NONE\n",
                       0);
        } else {
            CorvTrace2(3, "FourFingerSpreadPinchRecognizer::ProcessFrame(%d => %d fingers): new state = "
                          "GESTURE_STATE_NONE\n",
                       m, 1);
        }
        m_state = GESTURE_STATE_NONE;
        SetConfidence(0.0);
        return;
    }

    double f = 0.0;
    const bool fifthArrives = n == 5 && m == 4;
    if (n != m && !fifthArrives) {
        CorvTrace2(3, "Cannot track motion vector\n");
        m_motionTracker.Reset();
        if (n > 3) {
            m_motionTracker.EnoughMotion(current, "FourFingerSpreadPinchRecognizer");
            MotionRatioFactor(current, 0, 0);
        }
    } else if (n <= 3) {
        static constexpr uint32_t kLimits[] = {FOUR_FINGER_PINCH_SPREAD_MAX_ONE_FINGER,
                                               FOUR_FINGER_PINCH_SPREAD_MAX_ONETWO_FINGER,
                                               FOUR_FINGER_PINCH_SPREAD_MAX_ONETWOTHREE_FINGER};
        const double limit = Engine()->GetProperty<double>(kLimits[n - 1]);
        f = m_accumulatedTravel < limit ? 1.0 : (n == 3 ? 0.25 : 0.3);
        CorvTrace2(3, "Cannot track motion vector\n");
        m_motionTracker.Reset();
    } else {
        TouchFramePtr angleFrame = current;
        if (n <= 5) {
            m_progressFilter.Clear();
            m_progress = m_lastProgress = 0.0;
            const double a = AverageDistance(current);
            const double b = AverageDistance(previous);
            m_baseDistance = a;
            if (m == n) {
                const double delta = a - b;
                m_accumulatedDistanceChange += delta;
                Engine()->SetProperty<double>(FOUR_FINGER_SPREAD_PINCH_ACCUMULATED_DIST, m_accumulatedDistanceChange);
                g = std::fabs(delta);
            } else {
                const std::vector<int> added = current->AddedPoints(previous);
                if (added.size() == 1) {
                    CorvTrace2(3, "Finger count increasing from 4 to 5. Removing point id %d for calculations.\n",
                               added[0]);
                    if (TouchFramePtr without = Engine()->Clone(current)) {
                        without->RemovePointFromId(added[0]);
                        angleFrame = without;
                    }
                } else {
                    CorvTrace2(3, "Finger count increasing. %d points added.\n", static_cast<int>(added.size()));
                }
            }
        }
        f = AngleWeight(angleFrame, current);
    }

    SetConfidence(m_confidence + g * f);
    info.confidence = m_confidence;
    if (m_accumulatedDistanceChange > 0.0) {
        m_direction = directionExpand;
        m_progress = m_lastProgress = 0.02;
        StepIndicator(1);
    } else {
        m_direction = directionContract;
        m_progress = m_lastProgress = -0.02;
        StepIndicator(-1);
    }
    info.initialDirection = m_direction;
    m_progressFilter.Clear();
    Report(current, info, gestureTracking);
}

double FourFingerSpreadPinchRecognizer::AngleWeight(const TouchFramePtr& angleFrame, const TouchFramePtr& current) {
    double f = kNoAngleWeight;
    const TouchFrame* reference = m_motionTracker.EnoughMotion(angleFrame, "FourFingerSpreadPinchRecognizer");
    if (reference == nullptr) {
        CorvTrace2(3, "No measurable angle\n");
    } else {
        int idA = 0;
        int idB = 0;
        const double beta = angleFrame->BiggestAngleFromDisplacementVectors(*reference, &idA, &idB);
        if (beta <= 0.0) {
            CorvTrace2(3, "Cannot measure angle\n");
        } else {
            const double d = beta * 180.0 / kPi;
            if (d > 270.0) {
                f = 0.3;
            } else if (d < 180.0) {
                f = 3.0;
            } else {
                f = 3.0 - 2.7 * (d - 180.0) / 90.0;
            }
            CorvTrace2(3, "Biggest angle: %f, factor:%f\n", d, f);
            CorvTrace2(3, "Points %d and %d are opposite each other\n", idA, idB);
            return f * MotionRatioFactor(angleFrame, idA, idB);
        }
    }
    m_motionTracker.EnoughMotion(current, "FourFingerSpreadPinchRecognizer");
    MotionRatioFactor(current, 0, 0);
    return f;
}

double FourFingerSpreadPinchRecognizer::MotionRatioFactor(const TouchFramePtr& frame, int idA, int idB) {
    const int n = frame->PointCount();
    if (n != 4 && n != 5) {
        CorvTrace2(3, "FourFingerSpreadPinchRecognizer::CalculateMotionRatioFactor(). Finger count (%d) != 4 or 5, "
                      "clearing the map.\n",
                   n);
        m_fingerMap.clear();
        return 0.0;
    }
    if (static_cast<int>(m_fingerMap.size()) != n) {
        CorvTrace2(3, "FourFingerSpreadPinchRecognizer::CalculateMotionRatioFactor(map size=%d, current count=%d). "
                      "Setting up map.\n",
                   static_cast<int>(m_fingerMap.size()), n);
        m_fingerMap.clear();
        for (int i = 0; i < n; ++i) {
            const TouchPoint p = frame->Point(i);
            m_fingerMap[p.fingerId] = p;
        }
        return 0.0;
    }
    if (frame->HasRestingFingers()) {
        m_fingerMap.clear();
        return 0.0;
    }
    for (const auto& [id, point] : m_fingerMap) {
        if (!frame->HasFingerId(id)) {
            CorvTrace2(3, "FourFingerSpreadPinchRecognizer::CalculateMotionRatioFactor(). Finger ids have changed. "
                          "Clearing map.\n");
            m_fingerMap.clear();
            return 0.0;
        }
    }
    double largest = 0.0;
    double smallest = 100.0;
    for (int i = 0; i < n; ++i) {
        const TouchPoint p = frame->Point(i);
        if (p.fingerId != idA && p.fingerId != idB) {
            CorvTrace2(3, "Skipping point id %d because it did not border the biggest angle.\n", p.fingerId);
            continue;
        }
        const double travel = PointDistance(p, m_fingerMap[p.fingerId]);
        largest = std::max(largest, travel);
        smallest = std::min(smallest, travel);
        CorvTrace2(3, "Point id %d had %f travel.\n", p.fingerId, travel);
    }
    if (largest == 0.0) return 1.0;
    const double ratio = smallest / largest;
    const double k = Engine()->GetProperty<double>(FOUR_FINGER_SPREAD_PINCH_MINIMUM_TO_MAXIMUM_MOTION_RATION);
    const double factor = ratio < k ? ratio / k : 1.0;
    CorvTrace2(3, "FourFingerSpreadPinchRecognizer::CalculateMotionRatioFactor(), ratio = %f, factor = %f\n", ratio,
               factor);
    return factor;
}

void FourFingerSpreadPinchRecognizer::ContinueGesture(const TouchFramePtr& current, const TouchFramePtr& previous,
                                                      GestureInfo& info) {
    CorvTrace2(3, "FourFingerSpreadPinchRecognizer::HandleFourFingerSpreadPinchInProgress()\n");
    info.initialDirection = m_direction;
    const int n = current->PointCount();
    if (n == 1) {
        CorvTrace2(3, "FourFingerSpreadPinchRecognizer::HandleFourFingerSpreadPinchInProgress(). 1 Finger down, "
                      "pausing gesture.\n");
        Report(current, info, gesturePaused);
        return;
    }
    if (n == 0) {
        m_state = GESTURE_STATE_NONE;
        Report(current, info, gestureStopped);
        CorvTrace2(3, "FourFingerSpreadPinchRecognizer::HandleFourFingerSpreadPinchInProgress(). All fingers lifted. "
                      "Gesture stopped.\n");
        Engine()->ResumeAllGestures(Gesture4FingerSpreadPinch);
        return;
    }
    if (!previous) return;
    m_offset += OffsetForAddedOrRemovedFingers(current, previous);
    const double average = m_offset + AverageDistance(current);
    m_progress = m_progressFilter.Filter((average - m_baseDistance) * 7.0 + 0.02);
    const double delta = m_progress - m_lastProgress;
    m_lastProgress = m_progress;
    if (delta > 0.001) StepIndicator(1);
    if (delta < -0.001) StepIndicator(-1);
    CorvTrace2(3, "---- average distance for spread/pinch: %f (uncorrected: %f), progress = %f (offset = %f), delta = "
                  "%f, direction indicator = %d\n",
               average, average - m_offset, m_progress, m_offset, delta, m_directionIndicator);
    if (n == previous->PointCount()) {
        if (m_direction == directionContract && m_directionIndicator == kIndicatorLimit) {
            m_direction = directionExpand;
            CorvTrace2(0, "***************************************************************  direction changed to "
                          "expand\n");
            info.initialDirection = m_direction;
            info.hint = 4;
        } else if (m_direction == directionExpand && m_directionIndicator == -kIndicatorLimit) {
            m_direction = directionContract;
            CorvTrace2(0, "***************************************************************  direction changed to "
                          "contract\n");
            info.initialDirection = m_direction;
            info.hint = 4;
        }
    }
    CorvTrace2(3, "FourFingerSpreadPinchRecognizer::HandleFourFingerSpreadPinchInProgress() continue gesture\n");
    Report(current, info, gestureOngoing);
}

double FourFingerSpreadPinchRecognizer::OffsetForAddedOrRemovedFingers(const TouchFramePtr& current,
                                                                       const TouchFramePtr& previous) {
    if (!previous) return 0.0;
    const int n = current->PointCount();
    const int m = previous->PointCount();
    if (n == m) return 0.0;
    TouchFramePtr w = Engine()->Clone(current);
    if (!w) return 0.0;
    CorvTrace2(3, "-- previous frame: \n   ");
    previous->CompactDebugPrint(3);
    CorvTrace2(3, "\n");
    CorvTrace2(3, "-- new frame: \n   ");
    current->CompactDebugPrint(3);
    CorvTrace2(3, "\n");
    const double averageNow = AverageDistance(current);
    CorvTrace2(3, "-- average of previous frame (%d fingers): %f\n", m, AverageDistance(previous));
    if (n > m) {
        for (int id : current->AddedPoints(previous)) w->RemovePointFromId(id);
        CorvTrace2(3, "-- new frame w/out new fingers: \n   ");
        w->CompactDebugPrint(3);
        CorvTrace2(3, "\n");
        const double averageWithout = AverageDistance(w);
        CorvTrace2(3, "-- average without new fingers (%d fingers): %f\n", w->PointCount(), averageWithout);
        CorvTrace2(3, "-- average with new fingers (%d fingers): %f\n", n, averageNow);
        const double offset = averageWithout - averageNow;
        CorvTrace2(3, "FourFingerSpreadPinchRecognizer::CalculateAverageDistanceOffsetForAddedOrRemovedFingers(). "
                      "Fingers added, offset = %f\n",
                   offset);
        return offset;
    }
    for (int id : previous->AddedPoints(current)) {
        if (w->PointCount() < kMaxTouchPoints) w->AddPoint(previous->PointFromId(id));
    }
    CorvTrace2(3, "-- new frame with removed fingers: \n   ");
    w->CompactDebugPrint(3);
    CorvTrace2(3, "\n");
    const double averageWith = AverageDistance(w);
    CorvTrace2(3, "-- average with removed fingers (%d fingers): %f\n", w->PointCount(), averageWith);
    CorvTrace2(3, "-- average without removed fingers (%d fingers): %f\n", n, averageNow);
    const double offset = averageWith - averageNow;
    CorvTrace2(3, "FourFingerSpreadPinchRecognizer::CalculateAverageDistanceOffsetForAddedOrRemovedFingers(). Fingers "
                  "removed, offset = %f\n",
               offset);
    return offset;
}

double FourFingerSpreadPinchRecognizer::AverageDistance(const TouchFramePtr& frame) const {
    return frame ? AverageDistanceFromThumb(*frame) / 1.5 : 0.0;
}

void FourFingerSpreadPinchRecognizer::StepIndicator(int step) {
    m_directionIndicator = std::clamp(m_directionIndicator + step, -kIndicatorLimit, kIndicatorLimit);
}

void FourFingerSpreadPinchRecognizer::SetConfidence(double confidence) {
    m_confidence = confidence;
    Engine()->SetProperty<double>(FOUR_FINGER_PINCH_SPREAD_CONFIDENCE, confidence);
}

void FourFingerSpreadPinchRecognizer::StartTracking() {
    CorvTrace2(4, "FourFingerSpreadPinchRecognizer::StartTracking() \n");
    m_direction = directionNone;
    m_progressFilter.Clear();
    m_directionIndicator = 0;
    m_confidence = 0.0;
    m_accumulatedDistanceChange = 0.0;
    m_accumulatedTravel = 0.0;
    m_progress = m_lastProgress = 0.0;
    m_offset = 0.0;
    m_motionTracker.Reset();
    m_motionTracker.SetMinimumDisplacement(
        Engine()->GetProperty<double>(FOUR_FINGER_SPREAD_MINIMUM_DISTANCE_FOR_ANGLE_CALCULATIONS));
}

void FourFingerSpreadPinchRecognizer::Report(const TouchFramePtr& current, GestureInfo& info, eGestureStatus status) {
    info.gestureId = Gesture4FingerSpreadPinch;
    info.status = status;
    const vector2f centroid = current->Centroid();
    info.x = centroid.x;
    info.y = centroid.y;
    info.deltaX = info.deltaY = info.velocityX = info.velocityY = 0.0;
    info.progress = m_progress;
    info.winFactor = 1.2;
    info.startThreshold = current->PointCount() > 3 ? 0.05 : 1.0;
    if (status != gestureStopped) return;
    info.confidence = 0.0;
    SetConfidence(0.0);
    CorvTrace2(3, "FourFingerSpreadPinchRecognizer::ReportGesture(%s, %d fingers): reenabling flicks.\n",
               "gestureStopped", current->PointCount());
    Engine()->SetProperty<bool>(kFlickTemporaryDisable, false);
}

} // namespace gesture
