#include "CrossPlatform/GestureLibrary/MotionVectorTracker.h"

#include <algorithm>
#include <atomic>

namespace gesture {

namespace {
// All motion-vector trackers number their frames from one counter.
std::atomic<uint64_t> gTrackerFrameCounter{0};

uint64_t& ScratchCounter() {
    static thread_local uint64_t scratch = 0;
    return scratch;
}

void Number(TouchFrame& frame) {
    uint64_t number = gTrackerFrameCounter.fetch_add(1);
    frame.SetFrameNumber(number);
}
} // namespace

MotionVectorTracker::MotionVectorTracker(GestureEngineImpl* engine)
    : Logger(engine), m_reference(ScratchCounter(), engine), m_previousReference(ScratchCounter(), engine) {
    Number(m_reference);
    Number(m_previousReference);
}

void MotionVectorTracker::TakeSnapShot(const TouchFramePtr& frame) {
    m_reference.RemoveAllFingers();
    if (frame) {
        for (int i = 0; i < frame->PointCount(); ++i) m_reference.AddPoint(frame->Point(i));
    }
    m_snapshotNeeded = false;
}

const TouchFrame* MotionVectorTracker::EnoughMotion(const TouchFramePtr& frame, const char* caller) {
    const bool ids = m_reference.FingerIdsMatch(frame);
    if (m_snapshotNeeded || !ids) {
        CorvTrace2(3, "MotionVectorTracker::EnoughMotion(%s). IDs match: %d. Taking a snapshot.\n", caller, ids ? 1 : 0);
        TakeSnapShot(frame);
        return nullptr;
    }
    double travel = 100.0;
    for (int i = 0; i < m_reference.PointCount(); ++i) {
        travel = std::min(travel, m_reference.DistanceFromId(m_reference.Point(i).fingerId, *frame));
    }
    if (travel >= m_minimumDisplacement) {
        CorvTrace2(3, "MotionVectorTracker::EnoughMotion(%s). Actual travel (%f) enough. Minimum (%f).\n", caller, travel,
                   m_minimumDisplacement);
        m_previousReference = m_reference;
        TakeSnapShot(frame);
        return &m_previousReference;
    }
    CorvTrace2(3, "MotionVectorTracker::EnoughMotion(%s). Actual travel (%f) not enough. Minimum (%f).\n", caller, travel,
               m_minimumDisplacement);
    return nullptr;
}

} // namespace gesture
