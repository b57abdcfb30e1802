/*
 * Collects the evidence on which a swipe builds its confidence. StartTracking clears the data,
 * then each frame adds to the per-finger displacements, the travelled distance and the angle
 * tracker. Angles are measured from a stored snapshot of the centroid, which moves forward
 * whenever enough distance has been covered. StoreFirstSnapshot therefore has to run before
 * CalculateAngleAndDistance in a new tracking phase.
 */
#include "CrossPlatform/GestureLibrary/NFingerSwipeBase.h"

#include <algorithm>
#include <cmath>

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

namespace {
constexpr double kInitialMinimumAngleDisplacement = 0.002;
constexpr double kNoSnapshotTravel = -1.0;
} // namespace

NFingerSwipeBase::NFingerSwipeBase(GestureEngineImpl* engine, uint64_t fingers, int propertyIdBase)
    : GestureRecognizer(engine), m_fingers(fingers), m_propertyIdBase(propertyIdBase), m_angleTracker(engine) {
    m_angleTracker.SetMinimumDisplacement(kInitialMinimumAngleDisplacement);
}

void NFingerSwipeBase::StartTracking() {
    m_accumulatedDisplacement.clear();
    m_travelledDistance = 0.0;
    m_centroidFilter.Clear();
    // The value -1 marks a missing snapshot, because 0 is a valid travel for the first one.
    m_snapshotTravel = kNoSnapshotTravel;
    m_snapshotAngle = kNoSnapshotAngle;
    m_angleTracker.Reset();
}

// Sums signed motion per finger, so going back and forth cancels out. If the least-moved finger
// has covered 0.005 of a required 0.02, the factor is 0.25; from 0.02 on it is 1.
void NFingerSwipeBase::AccumulateDisplacementVectors(const TouchFramePtr& current, const TouchFramePtr& previous,
                                                     bool useX, double minimumDisplacement, double& factor) {
    factor = 1.0;
    // A minimum of 0 switches the check off and leaves the factor at 1.
    if (minimumDisplacement == 0.0 || !current) return;
    if (!current->FingerIdsMatch(previous)) m_accumulatedDisplacement.clear();
    const int n = current->PointCount();
    for (int i = 0; i < n; ++i) {
        double& entry = m_accumulatedDisplacement[current->Point(i).fingerId];
        vector2f d;
        if (!current->DisplacementVectorFromIndex(i, d)) d = {};
        entry += useX ? d.x : d.y;
    }
    if (n <= 1) return;
    CorvTrace2(3, "%s::AccumulateDisplacementVectors(): ", GetClassName());
    double minimum = 100.0;
    double maximum = 0.0;
    for (const auto& [id, value] : m_accumulatedDisplacement) {
        const double a = std::fabs(value);
        CorvTrace2(3, "id: %d length: %f ", id, a);
        minimum = std::min(minimum, a);
        maximum = std::max(maximum, a);
    }
    factor = minimumDisplacement < minimum ? 1.0 : minimum / minimumDisplacement;
    CorvTrace2(3, " - min = %f, max = %f, factor = %f\n", minimum, maximum, factor);
}

// The travel is the path length of the filtered centroid steps, while the angle uses the
// unfiltered centroid. With a minimum of 0.002 and filtered steps of 0.0008, the third step
// reaches 0.0024, so the angle is taken and a new stretch begins there.
void NFingerSwipeBase::CalculateAngleAndDistance(const TouchFramePtr& current, const TouchFramePtr& previous,
                                                 double minimumDistance) {
    if (!previous || !current) return;
    const vector2f v = m_centroidFilter.Filter(current->Centroid() - previous->Centroid());
    m_travelledDistance += v.length();
    const double stretch = m_travelledDistance - m_snapshotTravel;
    if (stretch < minimumDistance) {
        CorvTrace2(3, "   -- %s, distance traveled: %g not sufficient yet (minimum: %g)\n", GetClassName(), stretch,
                   minimumDistance);
        return;
    }
    m_snapshotAngle = (current->Centroid() - m_snapshotPosition).vectorAngle();
    CorvTrace2(3, "   -- %s, enough travel: %g calculating angle: %g\n", GetClassName(), stretch,
               m_snapshotAngle * 180.0 / kPi);
    StoreSnapshot(current);
}

void NFingerSwipeBase::StoreSnapshot(const TouchFramePtr& frame) {
    m_snapshotPosition = frame->Centroid();
    m_snapshotTravel = m_travelledDistance;
    CorvTrace2(3, "   -- %s, storing snapshot: traveled distance = %g\n", GetClassName(), m_travelledDistance);
}

void NFingerSwipeBase::StoreFirstSnapshot(const TouchFramePtr& frame) {
    if (m_snapshotTravel == kNoSnapshotTravel) StoreSnapshot(frame);
}

// With a worst angle of 2.0, a biggest angle of 0.5 gives 0.75 and one above 2.0 gives 0. A
// negative worst angle disables the test.
double NFingerSwipeBase::CalculateAngleFactor(const TouchFramePtr& frame, double worstAngle, double& biggestAngle) {
    biggestAngle = m_angleTracker.GetBiggestAngleBetweenDisplacementVectors(frame);
    if (worstAngle < 0.0) return 1.0;
    if (biggestAngle > worstAngle) return 0.0;
    // A worst angle of 0 leaves only a biggest angle of 0, whose quotient counts as 0.
    return worstAngle == 0.0 ? 0.0 : (worstAngle - biggestAngle) / worstAngle;
}

bool NFingerSwipeBase::IdenticalIds(const TouchFramePtr& current, const TouchFramePtr& previous) const {
    if (!previous) return true;
    // Works on clones, since adding the rejected fingers back would otherwise change the frames
    // that the recognizers are using.
    const TouchFramePtr a = Engine()->Clone(current);
    const TouchFramePtr b = Engine()->Clone(previous);
    if (!a || !b) return false;
    a->AddRejectedFingersBack();
    b->AddRejectedFingersBack();
    return TouchFrame::FingerIdsMatchAllFingers(a, b);
}

// Fingers present in just one of the frames are skipped, so landing or lifting a finger does not
// appear as motion. With no common finger the result is zero, which also avoids a division by 0.
vector2f NFingerSwipeBase::AverageDistance(const TouchFramePtr& current, const TouchFramePtr& previous) {
    if (!current || !previous) return {};
    vector2f sum;
    int count = 0;
    for (int i = 0; i < current->PointCount(); ++i) {
        const TouchPoint p = current->Point(i);
        if (!previous->HasFingerId(p.fingerId)) continue;
        const TouchPoint q = previous->PointFromId(p.fingerId);
        sum += vector2f{p.x - q.x, p.y - q.y};
        ++count;
    }
    return count == 0 ? vector2f{} : sum / count;
}

} // namespace gesture
