#pragma once
// Bookkeeping shared by the N-finger swipes while they collect evidence: how
// evenly the fingers move along the swipe axis, how far and in which
// direction the smoothed centroid travels (measured over stretches of a
// minimum length), how parallel the fingers move, and the fingers' mean
// displacement. Holds no properties and never reports a result itself.

#include <cstdint>
#include <map>

#include "CrossPlatform/GestureLibrary/FingerDisplacementAngleTracker.h"
#include "CrossPlatform/GestureLibrary/GestureRecognizer.h"
#include "CrossPlatform/GestureLibrary/LowPassFilter.h"

namespace gesture {

class NFingerSwipeBase : public GestureRecognizer {
public:
    // The snapshot angle before any angle was measured.
    static constexpr double kNoSnapshotAngle = 4 * kPi;

    NFingerSwipeBase(GestureEngineImpl* engine, uint64_t fingers, int propertyIdBase);

    // The class name the trace lines print.
    virtual const char* GetClassName() const = 0;
    // Resets the tracking data; derived classes call this one first.
    virtual void StartTracking();
    // How parallel the fingers move: 1 when worstAngle < 0, else falls from 1
    // to 0 as the biggest angle between their displacements reaches worstAngle.
    virtual double CalculateAngleFactor(const TouchFramePtr& frame, double worstAngle, double& biggestAngle);

    void ResetCumulatedDisplacement() { m_accumulatedDisplacement.clear(); }
    // Per-finger travel along the axis since the finger ids last changed;
    // factor = how near the least-moved finger came to minimumDisplacement.
    void AccumulateDisplacementVectors(const TouchFramePtr& current, const TouchFramePtr& previous, bool useX,
                                       double minimumDisplacement, double& factor);
    void CalculateAngleAndDistance(const TouchFramePtr& current, const TouchFramePtr& previous,
                                   double minimumDistance);
    void StoreSnapshot(const TouchFramePtr& frame);
    void StoreFirstSnapshot(const TouchFramePtr& frame);
    bool HaveSnapShot() const { return m_snapshotAngle != kNoSnapshotAngle; }
    double GetSnapshotAngle() const { return m_snapshotAngle; }
    // Whether both frames hold the same fingers, rejected ones counted.
    bool IdenticalIds(const TouchFramePtr& current, const TouchFramePtr& previous) const;
    // Mean displacement of the fingers present in both frames.
    static vector2f AverageDistance(const TouchFramePtr& current, const TouchFramePtr& previous);
    void OnTracking(const TouchFramePtr& frame) { m_angleTracker.OnTouchFrame(frame); }
    void SetMinimumDisplacementForAngleTracking(double distance) { m_angleTracker.SetMinimumDisplacement(distance); }

    uint64_t FingerCount() const { return m_fingers; }
    int PropertyIdBase() const { return m_propertyIdBase; }
    double TravelledDistance() const { return m_travelledDistance; }

private:
    uint64_t m_fingers;
    int m_propertyIdBase;
    std::map<int, double> m_accumulatedDisplacement;
    double m_travelledDistance = 0.0;
    vector2f m_snapshotPosition;
    double m_snapshotTravel = 0.0;
    double m_snapshotAngle = kNoSnapshotAngle;
    LowPassFilter<vector2f, 4, Identity<vector2f>, WeightIncreasing> m_centroidFilter;
    FingerDisplacementAngleTracker m_angleTracker;
};

} // namespace gesture
