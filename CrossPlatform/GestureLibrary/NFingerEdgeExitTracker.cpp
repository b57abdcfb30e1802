/*
 * Follows the fingers of a multi-finger gesture with one tracker each and reports those that leave
 * over an edge. While fingers stay down, each frame feeds their trackers; when the count drops,
 * the lifted fingers' trackers decide whether the lift was an exit. Trackers are bound by finger
 * id, and an id of -1 marks a free one.
 */
#include "CrossPlatform/GestureLibrary/NFingerEdgeExitTracker.h"

#include <algorithm>

namespace gesture {

// Slots from m_count upward stay null, which is why each loop here stops at m_count.
NFingerEdgeExitTracker::NFingerEdgeExitTracker(GestureEngineImpl* engine, int fingers)
    : m_count(std::clamp(fingers, 0, kMaxTouchPoints)) {
    for (int i = 0; i < m_count; ++i) m_trackers[i] = std::make_shared<SingleFingerEdgeExitTracker>(engine);
}

void NFingerEdgeExitTracker::SetEdges(uint32_t edges) {
    for (int i = 0; i < m_count; ++i) m_trackers[i]->SetEdges(edges);
}
void NFingerEdgeExitTracker::SetMaximumDistanceFromEdge(double distance) {
    for (int i = 0; i < m_count; ++i) m_trackers[i]->SetMaximumDistanceFromEdge(distance);
}
void NFingerEdgeExitTracker::SetMinimumVelocity(double velocity) {
    for (int i = 0; i < m_count; ++i) m_trackers[i]->SetMinimumVelocity(velocity);
}
void NFingerEdgeExitTracker::Reset() {
    for (int i = 0; i < m_count; ++i) m_trackers[i]->Reset();
}

// The search for an existing owner covers all trackers before a free one is considered; otherwise
// a finger could be given a second tracker.
SingleFingerEdgeExitTracker* NFingerEdgeExitTracker::GetTracker(int fingerId) {
    for (int i = 0; i < m_count; ++i) {
        if (m_trackers[i]->GetFingerId() == fingerId) return m_trackers[i].get();
    }
    for (int i = 0; i < m_count; ++i) {
        if (m_trackers[i]->GetFingerId() == -1) return m_trackers[i].get();
    }
    return nullptr;
}

void NFingerEdgeExitTracker::ProcessFrame(const TouchFramePtr& current, const TouchFramePtr& previous, bool& exiting,
                                          std::vector<int>& exitFingerIds) {
    exiting = false;
    exitFingerIds.clear();
    // Leaves the trackers as they are, unlike the id mismatches below, which reset them.
    if (!current || current->PointCount() > m_count || !previous) return;
    const auto follow = [&](int slots) {
        for (int i = 0; i < slots; ++i) {
            const TouchPoint p = current->Point(i);
            if (SingleFingerEdgeExitTracker* tracker = GetTracker(p.fingerId)) {
                tracker->ProcessPoint(p, current->TimeStamp(), previous->Point(i), previous->TimeStamp());
            }
        }
    };
    if (current->PointCount() >= previous->PointCount()) {
        if (!TouchFrame::FingerIdsMatchAllFingers(previous, current)) {
            Reset();
            return;
        }
        follow(previous->PointCount());
        return;
    }
    if (!TouchFrame::FingerIdsMatchAllFingers(current, previous)) {
        Reset();
        return;
    }
    follow(current->PointCount());
    // With the roles swapped, the points that previous adds to current are the lifted fingers.
    for (int id : previous->AddedPoints(current)) {
        SingleFingerEdgeExitTracker* tracker = GetTracker(id);
        if (tracker == nullptr) continue;
        bool left = false;
        tracker->ProcessPoint(previous->PointFromId(id), left);
        if (left) {
            exiting = true;
            exitFingerIds.push_back(id);
            // Frees the tracker for another finger.
            tracker->Reset();
        }
    }
}

} // namespace gesture
