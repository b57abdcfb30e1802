#include "CrossPlatform/GestureLibrary/SingleFingerEdgeExitTracker.h"

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

void SingleFingerEdgeExitTracker::Reset() {
    m_filter.Clear();
    m_fingerId = -1;
    m_velocity = 0.0;
}

void SingleFingerEdgeExitTracker::ProcessPoint(const TouchPoint& current, uint64_t currentTime,
                                               const TouchPoint& previous, uint64_t previousTime) {
    m_filtered = m_filter.Filter({current.x - previous.x, current.y - previous.y});
    const uint64_t dt = currentTime - previousTime;
    m_velocity = dt == 0 ? 0.0 : m_filtered.length() / (static_cast<double>(dt) / 1000.0);
    m_fingerId = current.fingerId;
}

void SingleFingerEdgeExitTracker::ProcessPoint(const TouchPoint& lifted, bool& exiting) {
    TouchDeviceInfo info;
    m_engine->GetTouchDeviceInfo(info);
    // Without a surface geometry there are no edges to leave over.
    if (info.width <= 0 || info.height <= 0) return;
    const double w = info.width, h = info.height;
    const double right = w > h ? 1.0 : w / h;
    const double top = w > h ? h / w : 1.0;
    const double x = lifted.x, y = lifted.y, dx = m_filtered.x, dy = m_filtered.y;
    const bool fastEnough = m_velocity >= m_minimumVelocity;
    const struct {
        uint32_t bit;
        bool holds;
        const char* name;
    } edges[] = {
        {EdgeRight, dx > 0 && right - m_maximumDistance <= x && x <= right, "right"},
        {EdgeLeft, dx < 0 && 0 <= x && x <= m_maximumDistance, "left"},
        {EdgeTop, dy > 0 && top - m_maximumDistance <= y && y <= top, "top"},
        {EdgeBottom, dy < 0 && 0 <= y && y <= m_maximumDistance, "bottom"},
    };
    for (const auto& edge : edges) {
        if ((m_edges & edge.bit) == 0 || !edge.holds || !fastEnough) continue;
        exiting = true;
        CorvTrace2(3,
                   "SingleFingerEdgeExitTracker::ProcessFrame(disp = (%f, %f)). Single finger id: %d left touch pad on the %s (vel. = %f, min = %f).\n",
                   dx, dy, m_fingerId, edge.name, m_velocity, m_minimumVelocity);
    }
}

void SingleFingerEdgeExitTracker::ProcessFrame(const TouchFramePtr& current, const TouchFramePtr& previous,
                                               bool& exiting, int& exitFingerId) {
    exiting = false;
    exitFingerId = -1;
    if (!current) return;
    if (current->PointCount() == 0 && previous && previous->PointCount() == 1) {
        ProcessPoint(previous->Point(0), exiting);
        if (exiting) {
            exitFingerId = m_fingerId;
            m_fingerId = -1;
        }
        return;
    }
    if (previous && current->PointCount() == 1 && previous->PointCount() == 1) {
        ProcessPoint(current->Point(0), current->TimeStamp(), previous->Point(0), previous->TimeStamp());
        return;
    }
    Reset();
}

} // namespace gesture
