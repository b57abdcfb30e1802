/*
 * Stamps each finger with the time of the first frame that shows it, frees the stamp once the
 * finger is gone, and measures durations against a given frame.
 */
#include "CrossPlatform/GestureLibrary/FingerTimeTracker.h"

namespace gesture {

void FingerTimeTracker::OnTouchFrame(const TouchFramePtr& frame) {
    if (!frame || frame->PointCount() == 0) {
        Reset();
        return;
    }
    for (int i = 0; i < frame->PointCount(); ++i) {
        // An id of -1 becomes 65535 here, so the bound check below drops negative ids too.
        const uint16_t id = static_cast<uint16_t>(frame->Point(i).fingerId);
        if (id < m_downTimes.size() && m_downTimes[id] == kUnset) m_downTimes[id] = frame->TimeStamp();
    }
    for (size_t id = 0; id < m_downTimes.size(); ++id) {
        if (m_downTimes[id] != kUnset && !frame->HasFingerId(static_cast<int>(id))) m_downTimes[id] = kUnset;
    }
}

uint64_t FingerTimeTracker::GetPointDownDuration(int fingerId, const TouchFramePtr& frame) const {
    const unsigned id = static_cast<unsigned>(fingerId);
    if (id >= m_downTimes.size() || !frame) return kUnset;
    return frame->TimeStamp() - m_downTimes[id];
}

} // namespace gesture
