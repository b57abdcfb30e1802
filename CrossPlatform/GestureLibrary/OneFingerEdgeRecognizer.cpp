#include "CrossPlatform/GestureLibrary/OneFingerEdgeRecognizer.h"

#include <algorithm>
#include <cmath>

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

namespace {
constexpr uint32_t kFlickTemporaryDisable = 1309;
// How far beyond the surface's right and top sides a point still lies in their bands.
constexpr double kBandOvershoot = 0.001;

// A quotient whose divisor is 0 counts as 0, so no extent is ever NaN or infinite.
double Ratio(double numerator, double denominator) { return denominator == 0.0 ? 0.0 : numerator / denominator; }
} // namespace

OneFingerEdgeRecognizer::OneFingerEdgeRecognizer(GestureEngineImpl* engine, eGestureId gesture, uint32_t idBase,
                                                 const std::string& prefix)
    : RecognizerMachine(engine), m_idBase(idBase), m_gesture(gesture) {
    CorvTrace2(3, "OneFingerEdgeRecognizer::OneFingerEdgeRecognizer(). Initial state = NoGesture.\n");
    RegisterProperties(engine, gesture, kProperties, idBase, prefix);
}

const char* OneFingerEdgeRecognizerMachine::StateName(eRecognizerState state) {
    switch (state) {
    case NoGesture: return "NoGesture";
    case Tracking: return "Tracking";
    case InProgress: return "InProgress";
    case RequiresLiftOff: return "RequiresLiftOff";
    }
    return "unknown state";
}

const char* OneFingerEdgeRecognizerMachine::EventName(eEvent event) {
    switch (event) {
    case FrameEvent: return "Frame";
    case StartEvent: return "StartGesture";
    case ResumeEvent: return "Resume";
    }
    return "unknown event";
}

double OneFingerEdgeRecognizer::Real(ePropertyOffset offset) const { return Engine()->GetProperty<double>(Id(offset)); }

bool OneFingerEdgeRecognizer::Bool(ePropertyOffset offset) const { return Engine()->GetProperty<bool>(Id(offset)); }

void OneFingerEdgeRecognizer::ProcessFrame(const TouchFramePtr& frame, GestureInfo& info) {
    GestureRecognizer::ProcessFrame(frame, info);
    if (!Bool(LeftEnabled) && !Bool(RightEnabled) && !Bool(TopEnabled)) return;
    if (IsBlocked()) {
        CorvTrace2(4, "OneFingerEdgeRecognizer::ProcessFrame(): we are blocked.\n");
        return;
    }
    if (m_xExtent == 0.0) ComputeExtents();
    if (!frame) return;
    Context context{frame, &info};
    Dispatch(FrameEvent, context);
}

bool OneFingerEdgeRecognizer::StartGesture(const TouchFramePtr& frame) {
    Context context{frame, nullptr};
    Dispatch(StartEvent, context);
    return context.answer;
}

void OneFingerEdgeRecognizer::Resume(const TouchFramePtr& frame) {
    Context context{frame, nullptr};
    Dispatch(ResumeEvent, context);
    GestureRecognizer::Resume(frame);
}

bool OneFingerEdgeRecognizer::IsExclusive(std::vector<eGestureId>& allowed) {
    allowed.clear();
    return m_state == InProgress;
}

TouchFramePtr OneFingerEdgeRecognizer::RejectFingers(const TouchFramePtr& frame) { return frame; }

bool OneFingerEdgeRecognizer::CanStartTracking(const TouchFramePtr&, eGestureDirection) { return true; }

bool OneFingerEdgeRecognizer::ShouldStopGesture(const TouchFramePtr&, const TouchFramePtr&,
                                                const TouchFramePtr& filtered) {
    return !filtered || filtered->PointCount() != 1;
}

void OneFingerEdgeRecognizer::SetConfidence(double confidence) {
    m_confidence = confidence;
    Engine()->SetProperty<double>(Id(Confidence), confidence);
}

void OneFingerEdgeRecognizer::ComputeExtents() {
    TouchDeviceInfo device;
    Engine()->GetTouchDeviceInfo(device);
    const double maxX = device.width;
    const double maxY = device.height;
    if (maxY < maxX) {
        m_xExtent = 1.0;
        m_yExtent = Ratio(maxY, maxX);
    } else {
        m_xExtent = Ratio(maxX, maxY);
        m_yExtent = 1.0;
    }
}

bool OneFingerEdgeRecognizer::IsPointInLeftEdge(const TouchPoint& point) const {
    return point.x >= 0.0 && point.x <= Real(LeftWidth);
}

bool OneFingerEdgeRecognizer::IsPointInRightEdge(const TouchPoint& point) const {
    return point.x >= m_xExtent - Real(RightWidth) && point.x <= m_xExtent + kBandOvershoot;
}

bool OneFingerEdgeRecognizer::IsPointInTopEdge(const TouchPoint& point) const {
    return point.y >= m_yExtent - Real(TopWidth) && point.y <= m_yExtent + kBandOvershoot;
}

bool OneFingerEdgeRecognizer::InBand(eGestureDirection direction, const TouchPoint& point) const {
    switch (direction) {
    case directionLeft: return IsPointInRightEdge(point);
    case directionRight: return IsPointInLeftEdge(point);
    case directionDown: return IsPointInTopEdge(point);
    default: return false;
    }
}

void OneFingerEdgeRecognizer::StartTracking() {
    m_confidence = 0.0;
    m_speedFilter.Clear();
    m_filteredSpeed = 0.0;
}

void OneFingerEdgeRecognizer::Dispatch(eEvent event, Context& context) {
    switch (m_state) {
    case NoGesture: HandleNoGesture(event, context); return;
    case Tracking: HandleTracking(event, context); return;
    case InProgress: HandleInProgress(event, context); return;
    case RequiresLiftOff: HandleRequiresLiftOff(event, context); return;
    }
    Impossible(event);
}

void OneFingerEdgeRecognizer::CommonResume() {
    if (!IsBlocked()) return;
    CorvTrace2(4, "OneFingerCursorRecognizer::Resume(): new state = NoGesture\n");
    SetConfidence(0.0);
    m_state = NoGesture;
}

bool OneFingerEdgeRecognizer::Start(const TouchFramePtr& frame) {
    const TouchFramePtr counted = RejectFingers(frame);
    CorvTrace2(3, "OneFingerEdgeRecognizer::StartGesture(%d fingers): new state = InProgress\n",
               counted ? counted->PointCount() : 0);
    m_state = InProgress;
    Engine()->SetProperty<bool>(kFlickTemporaryDisable, true);
    return true;
}

void OneFingerEdgeRecognizer::HandleNoGesture(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent:
        FrameNoGesture(RejectFingers(context.frame), RejectFingers(Engine()->PreviousFrame()), *context.info);
        return;
    case StartEvent: context.answer = false; return;
    case ResumeEvent: CommonResume(); return;
    }
    Impossible(event);
}

void OneFingerEdgeRecognizer::HandleTracking(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent:
        FrameTracking(RejectFingers(context.frame), RejectFingers(Engine()->PreviousFrame()), *context.info);
        return;
    case StartEvent: context.answer = Start(context.frame); return;
    case ResumeEvent: CommonResume(); return;
    }
    Impossible(event);
}

void OneFingerEdgeRecognizer::HandleInProgress(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent:
        FrameInProgress(context.frame, RejectFingers(context.frame), RejectFingers(Engine()->PreviousFrame()),
                        *context.info);
        return;
    case StartEvent: context.answer = false; return;
    case ResumeEvent: CommonResume(); return;
    }
    Impossible(event);
}

void OneFingerEdgeRecognizer::HandleRequiresLiftOff(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: {
        const TouchFramePtr cur = RejectFingers(context.frame);
        const int n = cur ? cur->PointCount() : 0;
        if (n > 0) {
            CorvTrace2(3, "OneFingerCursorRecognizer::ProcessFrame(RequiresLiftOff, %d fingers): waiting for lift "
                          "off...\n",
                       n);
            return;
        }
        CorvTrace2(3, "OneFingerCursorRecognizer::ProcessFrame(RequiresLiftOff, %d fingers): new state = NoGesture\n",
                   0);
        m_state = NoGesture;
        return;
    }
    case StartEvent: context.answer = false; return;
    case ResumeEvent: CommonResume(); return;
    }
    Impossible(event);
}

void OneFingerEdgeRecognizer::FrameNoGesture(const TouchFramePtr& cur, const TouchFramePtr& prev, GestureInfo& info) {
    const int n = cur ? cur->PointCount() : 0;
    const int m = prev ? prev->PointCount() : 0;
    if (n != 1) return;
    // Edges in the order right, left, top; the first enabled one holding the finger decides.
    const struct {
        ePropertyOffset enabled;
        eGestureDirection direction;
        const char* trace;
    } edges[] = {
        {RightEnabled, directionLeft,
         "OneFingerEdgeRecognizer::ProcessFrame(NoGesture, %d fingers): tracking right edge swipe. New state = "
         "Tracking.\n"},
        {LeftEnabled, directionRight,
         "OneFingerEdgeRecognizer::ProcessFrame(NoGesture, %d fingers): tracking left edge swipe. New state = "
         "Tracking.\n"},
        {TopEnabled, directionDown,
         "OneFingerEdgeRecognizer::ProcessFrame(NoGesture, %d fingers): tracking down edge swipe. New state = "
         "Tracking.\n"},
    };
    const TouchPoint point = cur->Point(0);
    for (const auto& edge : edges) {
        if (!Bool(edge.enabled) || !InBand(edge.direction, point)) continue;
        if (m > 1) return;
        if (m == 1 && !InBand(edge.direction, prev->Point(0))) {
            if (prev->TotalPointCount() != cur->TotalPointCount()) return;
            CorvTrace2(3, "  -- total previous: %d total current: %d\n", prev->TotalPointCount(),
                       cur->TotalPointCount());
            CorvTrace2(3, "OneFingerEdgeRecognizer::ProcessFrame(NoGesture, %d fingers): coming from outside edge zone. "
                          "New state = RequiresLiftOff.\n",
                       1);
            m_state = RequiresLiftOff;
            return;
        }
        if (!CanStartTracking(cur, edge.direction)) {
            CorvTrace2(3, "OneFingerEdgeRecognizer::CanStartTracking() returned false. Remaining in NoGesture state.\n");
            return;
        }
        m_direction = edge.direction;
        CorvTrace2(3, edge.trace, 1);
        StartTracking();
        ReportGesture(cur, prev, info, gestureTracking);
        m_state = Tracking;
        return;
    }
}

void OneFingerEdgeRecognizer::FrameTracking(const TouchFramePtr& cur, const TouchFramePtr& prev, GestureInfo& info) {
    const int n = cur ? cur->PointCount() : 0;
    if (n != 1) {
        if (n == 0) {
            CorvTrace2(3, "OneFingerEdgeRecognizer::ProcessFrame(Tracking, 0 fingers): New state = NoGesture.\n");
        } else {
            CorvTrace2(3, "OneFingerEdgeRecognizer::ProcessFrame(Tracking, %d fingers): New state = NoGesture.\n", n);
        }
        m_state = NoGesture;
        return;
    }
    const TouchPoint point = cur->Point(0);
    const double band = Real(MaximumWidth);
    const bool left = (m_direction == directionLeft && point.x < m_xExtent - band) ||
                      (m_direction == directionRight && point.x > band) ||
                      (m_direction == directionDown && point.y < m_yExtent - band);
    if (left) {
        CorvTrace2(3, "OneFingerEdgeRecognizer::ProcessFrame(Tracking, 1 fingers): reached tracking band. New state = "
                      "RequiresLiftOff\n");
        m_state = RequiresLiftOff;
        return;
    }
    CalculateVelocity(cur, prev);
    vector2f d;
    cur->DisplacementVectorFromIndex(0, d);
    double inward = 0.0;
    if (m_direction == directionLeft && d.x < 0.0) inward = -d.x;
    if (m_direction == directionRight && d.x > 0.0) inward = d.x;
    if (m_direction == directionDown && d.y < 0.0) inward = -d.y;
    const bool top = m_direction == directionDown;
    const double rise = Real(top ? TopDistanceToRiseConfidence : DistanceToRiseConfidence);
    const double minimumVelocity = Real(top ? TopMinimumVelocity : MinimumVelocity);
    const double step = rise < m_confidence ? 2.0 * inward : inward;
    const double factor = minimumVelocity == 0.0 ? 1.0 : std::min(m_filteredSpeed / minimumVelocity, 1.0);
    SetConfidence(m_confidence + step * factor);
    ReportGesture(cur, prev, info, gestureTracking);
    CorvTrace2(3, "OneFingerEdgeRecognizer::ProcessFrame(Tracking, 1 finger): VFactor = %f, Disp = (%f, %f), Confidence "
                  "= %f, distance = %f\n",
               factor, d.x, d.y, m_confidence, step);
}

void OneFingerEdgeRecognizer::FrameInProgress(const TouchFramePtr& frame, const TouchFramePtr& cur,
                                              const TouchFramePtr& prev, GestureInfo& info) {
    const int n = cur ? cur->PointCount() : 0;
    ReportGesture(cur, prev, info, n == 1 ? gestureOngoing : gestureStopped);
    if (!ShouldStopGesture(frame, Engine()->PreviousFrame(), cur)) return;
    CorvTrace2(3, "OneFingerCursorRecognizer::ProcessFrame(InProgress, %d fingers): new state = NoGesture\n", n);
    SetConfidence(0.0);
    m_state = NoGesture;
    Engine()->ResumeAllGestures(GestureId());
    Engine()->SetProperty<bool>(kFlickTemporaryDisable, false);
}

void OneFingerEdgeRecognizer::CalculateVelocity(const TouchFramePtr& frame, const TouchFramePtr& previous) {
    if (!frame || !previous) return;
    if (frame->PointCount() != 1 && previous->PointCount() != 1) return;
    vector2f v;
    frame->DisplacementVectorFromIndex(0, v);
    if (m_direction == directionDown) v.x = 0.0;
    if (m_direction == directionLeft || m_direction == directionRight) v.y = 0.0;
    const uint64_t dt = frame->TimeStamp() - previous->TimeStamp();
    const double sample = dt == 0 ? 0.0 : std::sqrt(v.x * v.x + v.y * v.y) / static_cast<double>(dt) * 1000.0;
    m_filteredSpeed = m_speedFilter.Filter(sample);
    CorvTrace2(3, "OneFingerEdgeRecognizer::CalculateVelocity(). Current velocity = %f\n", m_filteredSpeed);
}

void OneFingerEdgeRecognizer::ReportGesture(const TouchFramePtr& frame, const TouchFramePtr& previous,
                                            GestureInfo& info, eGestureStatus status) {
    info.gestureId = GestureId();
    info.status = status;
    info.initialDirection = m_direction;
    info.confidence = status == gestureStopped ? 0.0 : m_confidence;
    info.startThreshold = Real(MinimumDistance);
    info.x = 0.0;
    info.y = 0.0;
    vector2f move;
    int index = -1;
    if (frame && frame->CalculateBiggestMove(previous, move, index, -1)) {
        const TouchPoint point = frame->Point(index);
        info.x = point.x;
        info.y = point.y;
    }
    info.deltaX = move.x;
    info.deltaY = move.y;
    switch (m_direction) {
    case directionRight: info.progress = info.x; break;
    case directionLeft: info.progress = m_xExtent - info.x; break;
    case directionDown: info.progress = m_yExtent - info.y; break;
    default: break;
    }
}

} // namespace gesture
