#pragma once
// The set of finger contacts a touch surface reports at one instant, with the
// measures the engine, rejectors, trackers and recognizers take of it. The
// product frames derive from it and parse their device's reports.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "CrossPlatform/GestureLibrary/Logger.h"
#include "CrossPlatform/GestureLibrary/MathUtils.h"
#include "CrossPlatform/GestureLibrary/TouchDeviceInfo.h"
#include "CrossPlatform/GestureLibrary/TouchPoint.h"

namespace gesture {

class Pool;
class TouchFrame;
using TouchFramePtr = std::shared_ptr<TouchFrame>;

inline constexpr int kMaxTouchPoints = 10;

class TouchFrame : public Logger {
public:
    TouchFrame(uint64_t& frameCounter, GestureEngineImpl* engine);
    ~TouchFrame() override = default;
    TouchFrame(const TouchFrame&) = default;
    TouchFrame& operator=(const TouchFrame&) = default;

    // Product interface.
    virtual bool ProcessReport(uint64_t time, const uint8_t* report, uint32_t length) = 0;
    virtual TouchFramePtr clone(const std::shared_ptr<Pool>& pool, uint64_t& frameCounter) const = 0;
    virtual TouchFramePtr cloneIdentical(const std::shared_ptr<Pool>& pool) const = 0;
    virtual TouchFramePtr CloneWithoutRestingFingers(const std::shared_ptr<Pool>& pool) const = 0;
    virtual TouchFramePtr CloneWithoutRejectedFingers(const std::shared_ptr<Pool>& pool) const = 0;
    virtual bool Lifted() const { return m_lifted; }
    virtual bool Clicking() const { return m_clicking; }
    virtual bool Moving() const { return m_moving; }
    virtual uint32_t TimeStampResolution() const = 0;
    virtual void Average(const TouchFramePtr& other, double weight);
    virtual uint32_t RemainingPointCount() const { return 0; }
    // Whether the frame has taken reports and waits for more before it is complete.
    virtual bool AwaitsMoreReports() const { return RemainingPointCount() > 0; }
    virtual TouchFramePtr Extrapolate2(const std::shared_ptr<Pool>& pool, const TouchFramePtr& older,
                                       const TouchFramePtr& newest, const TouchDeviceInfo& info);
    virtual uint32_t NumberOfTouchPointsPerReport() const = 0;
    virtual bool IsExtrapolated() const { return false; }
    virtual uint32_t GetSamplingPeriod() const = 0;

    // Accessors and simple mutators.
    int PointCount() const { return m_pointCount; }
    int TotalPointCount() const { return m_pointCount + (kMaxTouchPoints - m_storedStart); }
    // Slots outside the current points give an empty point.
    TouchPoint Point(int index) const;
    TouchPoint PointFromId(int fingerId) const;
    bool HasFingerId(int fingerId) const;
    uint64_t TimeStamp() const { return m_timeStamp; }
    void SetTimeStamp(uint64_t time);
    uint64_t FrameNumber() const { return m_frameNumber; }
    void SetFrameNumber(uint64_t& frameCounter) { m_frameNumber = frameCounter++; }
    int ReportsInFrame() const { return m_reportsInFrame; }
    void SetMoving(bool moving) { m_moving = moving; }
    // Appends a point; a full frame drops it with a level-1 trace.
    void AddPoint(const TouchPoint& point);
    // Overwrites a current slot; other slots are left alone.
    void SetPoint(int index, const TouchPoint& point);
    void ResetFrame();
    void RemoveAllFingers() { ResetFrame(); }
    void SetRestingFinger(int fingerId, bool value);
    void SetRejectedFinger(int fingerId, bool value);
    void SetThumbFinger(int fingerId, bool value);
    void SetRejectedFingers(const std::vector<int>& fingerIds, bool value);
    void ClearRejectedFingers();
    bool HasRestingFingers() const;
    bool AllFingersResting() const;
    bool HadRejectedFingers() const { return m_storedStart < kMaxTouchPoints; }
    bool operator==(const TouchFrame& other) const;
    void DebugPrint() const;
    void CompactDebugPrint(int level) const;

    // Finger-set operations.
    bool RemovePointFromId(int fingerId);
    bool RemoveThumb();
    bool RemoveRestingFingers();
    bool RemoveRejectedFingers(bool keep);
    void StoreRejectedFinger(int fingerId);
    void AddRejectedFingersBack();
    bool FingerIdsMatch(const TouchFramePtr& other) const;
    static bool FingerIdsMatchAllFingers(const TouchFramePtr& a, const TouchFramePtr& b);
    std::vector<int> AddedPoints(const TouchFramePtr& earlier) const;
    std::vector<int> SortedPoints(bool byX) const;
    double VerticalSpan() const;

    // Measures against an earlier frame.
    vector2f Centroid();
    vector2f Centroid() const;
    double Distance(int index, const TouchFramePtr& earlier) const;
    double DistanceFromId(int fingerId, const TouchFramePtr& earlier) const;
    double DistanceFromId(int fingerId, const TouchFrame& earlier) const;
    vector2f WeightedDistance(const TouchFramePtr& earlier) const;
    double WeightedDistanceFromCentroid(const TouchFramePtr& earlier) const;
    double WeightedAbsoluteDistance(const TouchFramePtr& earlier) const;
    bool CalculateVelocities(const TouchFramePtr& earlier, std::map<int, double>& velocities, int& fastestId) const;
    bool AccumulateVelocity(const TouchFramePtr& earlier, vector2f& velocity) const;
    bool CalculateBiggestMove(const TouchFramePtr& earlier, vector2f& move, int& index, int ignoreFingerId) const;
    double BiggestAngleFromDisplacementVectors(const TouchFramePtr& earlier, int* first, int* second) const;
    double BiggestAngleFromDisplacementVectors(const TouchFrame& earlier, int* first, int* second) const;
    void CalculateDisplacementVectors(const TouchFramePtr& earlier);
    bool DisplacementVectorFromId(int fingerId, vector2f& vector) const;
    bool DisplacementVectorFromIndex(int index, vector2f& vector) const;
    void Normalize(int origin, int maxX, int maxY);
    void NormalizePoint(int index, int origin, int maxX, int maxY);

protected:
    void CountReport() { ++m_reportsInFrame; }
    void SetLifted(bool lifted) { m_lifted = lifted; }
    void SetClicking(bool clicking) { m_clicking = clicking; }
    void SetPointCount(int count);
    // Writes a point into any slot below the stored-away area (extrapolation).
    void PutPoint(int index, const TouchPoint& point);

private:
    struct Displacement {
        vector2f vector;
        int32_t fingerId = -1;
    };

    const TouchPoint* FindPoint(int fingerId) const;
    TouchPoint* FindPoint(int fingerId);
    void RemoveAt(int index);
    void StoreSlot(int index);
    vector2f ComputeCentroid() const;

    std::array<TouchPoint, kMaxTouchPoints> m_points{};
    std::array<Displacement, kMaxTouchPoints> m_displacements{};
    int32_t m_pointCount = 0;
    int32_t m_reportsInFrame = 0;
    uint64_t m_timeStamp = 0;
    uint64_t m_frameNumber = 0;
    bool m_centroidStale = false;
    vector2f m_centroid;
    int32_t m_storedStart = kMaxTouchPoints;
    bool m_lifted = false;
    bool m_clicking = false;
    bool m_moving = false;
};

} // namespace gesture
