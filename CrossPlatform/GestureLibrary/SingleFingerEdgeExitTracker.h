#pragma once
// Whether a finger that just lifted was sliding off the surface over one of
// the watched edges, fast enough.

#include <cstdint>

#include "CrossPlatform/GestureLibrary/LowPassFilter.h"
#include "CrossPlatform/GestureLibrary/Logger.h"
#include "CrossPlatform/GestureLibrary/TouchFrame.h"

namespace gesture {

enum EdgeMask : uint32_t { EdgeLeft = 1, EdgeRight = 2, EdgeTop = 4, EdgeBottom = 8, EdgeAll = 15 };

class SingleFingerEdgeExitTracker : public Logger {
public:
    explicit SingleFingerEdgeExitTracker(GestureEngineImpl* engine) : Logger(engine), m_engine(engine) {}

    void SetEdges(uint32_t edges) { m_edges = edges; }
    void SetMaximumDistanceFromEdge(double distance) { m_maximumDistance = distance; }
    void SetMinimumVelocity(double velocity) { m_minimumVelocity = velocity; }
    void Reset();
    int GetFingerId() const { return m_fingerId; }
    double Velocity() const { return m_velocity; }

    void ProcessFrame(const TouchFramePtr& current, const TouchFramePtr& previous, bool& exiting, int& exitFingerId);
    // Movement update.
    void ProcessPoint(const TouchPoint& current, uint64_t currentTime, const TouchPoint& previous, uint64_t previousTime);
    // Lift test of the finger's last point; sets exiting when it left over a watched edge.
    void ProcessPoint(const TouchPoint& lifted, bool& exiting);

private:
    uint32_t m_edges = EdgeAll;
    double m_maximumDistance = 0.0;
    double m_minimumVelocity = 0.125;
    GestureEngineImpl* m_engine;
    vector2f m_filtered;
    double m_velocity = 0.0;
    LowPassFilter<vector2f, 4, Identity<vector2f>, WeightIncreasing> m_filter;
    int32_t m_fingerId = -1;
};

} // namespace gesture
