#pragma once
// One single-finger edge-exit tracker per finger of a multi-finger gesture.

#include <array>
#include <memory>
#include <vector>

#include "CrossPlatform/GestureLibrary/SingleFingerEdgeExitTracker.h"

namespace gesture {

class NFingerEdgeExitTracker {
public:
    // At most ten trackers.
    NFingerEdgeExitTracker(GestureEngineImpl* engine, int fingers);
    virtual ~NFingerEdgeExitTracker() = default;

    void SetEdges(uint32_t edges);
    void SetMaximumDistanceFromEdge(double distance);
    void SetMinimumVelocity(double velocity);
    void Reset();
    // The tracker following the finger, else the first free one, else none.
    SingleFingerEdgeExitTracker* GetTracker(int fingerId);
    void ProcessFrame(const TouchFramePtr& current, const TouchFramePtr& previous, bool& exiting,
                      std::vector<int>& exitFingerIds);

private:
    std::array<std::shared_ptr<SingleFingerEdgeExitTracker>, kMaxTouchPoints> m_trackers;
    int m_count;
};

} // namespace gesture
