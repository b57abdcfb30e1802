#include "CrossPlatform/GestureLibrary/FingerDisplacementAngleTracker.h"

#include <algorithm>

#include "CrossPlatform/GestureLibrary/TouchFrameNoDevice.h"

namespace gesture {

void FingerDisplacementAngleTracker::Reset() {
    m_references.clear();
    m_lastAngle = kPi;
}

void FingerDisplacementAngleTracker::OnTouchFrame(const TouchFramePtr& frame) {
    if (!frame) return;
    if (static_cast<int>(m_references.size()) != frame->PointCount()) {
        CorvTrace2(3, "FingerDisplacementAngleTracker::OnTouchFrame(). Setting up map.\n");
        m_references.clear();
        for (int i = 0; i < frame->PointCount(); ++i) m_references[frame->Point(i).fingerId] = frame->Point(i);
        return;
    }
    if (frame->AllFingersResting()) {
        m_references.clear();
        return;
    }
    for (const auto& [id, point] : m_references) {
        if (!frame->HasFingerId(id)) {
            CorvTrace2(3, "FingerDisplacementAngleTracker::OnTouchFrame(). Finger ids have changed. Clearing map.\n");
            m_references.clear();
            return;
        }
    }
}

double FingerDisplacementAngleTracker::GetBiggestAngleBetweenDisplacementVectors(const TouchFramePtr& frame) {
    if (m_references.empty() || !frame) return 0.0;
    double smallest = 100.0;
    for (int i = 0; i < frame->PointCount(); ++i) {
        const TouchPoint p = frame->Point(i);
        const TouchPoint& reference = m_references[p.fingerId];
        smallest = std::min(smallest, vector2f(p.x - reference.x, p.y - reference.y).length());
    }
    if (m_minimumDisplacement > smallest) return m_lastAngle;
    uint64_t counter = 0;
    TouchFrameNoDevice scratch(counter, m_engine);
    for (const auto& [id, point] : m_references) scratch.AddPoint(point);
    const double s = frame->BiggestAngleFromDisplacementVectors(scratch, nullptr, nullptr);
    m_lastAngle = 2 * kPi - s;
    return m_lastAngle;
}

} // namespace gesture
