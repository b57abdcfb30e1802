#pragma once
// Frames of the touchpads (products 1 and 3): 14-byte reports of two slots,
// frames spanning several reports, an 8-bit device clock reconciled with the
// host clock, and extrapolation of incomplete frames.

#include "CrossPlatform/GestureLibrary/TouchFrame.h"
#include "CrossPlatform/GestureLibrary/TouchPointStore.h"

namespace gesture {

class TouchPadTouchFrameBase : public TouchFrame {
public:
    static constexpr uint32_t kReportLength = 14;

    TouchPadTouchFrameBase(uint64_t& frameCounter, GestureEngineImpl* engine) : TouchFrame(frameCounter, engine) {}

    bool ProcessReport(uint64_t time, const uint8_t* report, uint32_t length) override;
    uint32_t TimeStampResolution() const override { return 256; }
    uint32_t NumberOfTouchPointsPerReport() const override { return 2; }
    uint32_t RemainingPointCount() const override { return m_remainingPoints; }
    bool IsExtrapolated() const override { return m_extrapolated; }
    TouchFramePtr Extrapolate2(const std::shared_ptr<Pool>& pool, const TouchFramePtr& older,
                               const TouchFramePtr& newest, const TouchDeviceInfo& info) override;

    virtual uint32_t GetDeviceTimeStampUnit() const = 0;
    virtual uint32_t GetReportPeriod() const = 0;
    // One 6-byte slot: finger id, x and y little-endian, width and height nibbles.
    virtual TouchPoint RawToTouchPoint(const uint8_t* raw) const;

protected:
    // An identical pooled copy of the concrete frame (the product's clone).
    virtual TouchFramePtr CopyForExtrapolation(const std::shared_ptr<Pool>& pool) const = 0;

private:
    bool ProcessEmptyReport(uint64_t time);
    void AddSlot(const uint8_t* raw);
    uint64_t ReconcileTimeStamp(uint8_t deviceTime);
    TouchFramePtr ExtrapolateBlend(const std::shared_ptr<Pool>& pool, const TouchFrame& newest,
                                   const TouchDeviceInfo& info, int blended, double newestWeight,
                                   double motionFactor);

    bool m_frameComplete = true;
    uint64_t m_firstReportTime = 0;
    uint64_t m_previousFirstReportTime = 0;
    uint32_t m_lastDeviceTimeStamp = 0;
    uint32_t m_remainingPoints = 0;
    bool m_extrapolated = false;
    uint64_t m_lastPointCount = 0;
    bool m_afterEmptyReport = false;
    uint32_t m_lastReportCount = 0;
    tPoints m_olderPoints;
    tPoints m_newestPoints;
    bool m_pointStoresFresh = false;  // the one-report step refreshed the stores for this frame
    uint32_t m_realTimeSamples = 0;
    double m_realTimeSum = 0.0;
};

} // namespace gesture
