#pragma once
// Frame of product 4, a touch mouse: 21-byte reports carrying motion, state and
// up to three points, frames spanning several reports, extrapolation and
// one-euro smoothing.

#include <array>

#include "CrossPlatform/GestureLibrary/MouseMotionSink.h"
#include "CrossPlatform/GestureLibrary/OneEuroFilter.h"
#include "CrossPlatform/GestureLibrary/TouchFrameCRTP.h"
#include "CrossPlatform/GestureLibrary/TouchMouseClock.h"
#include "CrossPlatform/GestureLibrary/TouchPointStore.h"

namespace gesture {

class QuiborTouchFrame : public TouchFrame_CRTP<QuiborTouchFrame, TouchFrame> {
public:
    static constexpr uint32_t kReportLength = 21;
    static constexpr int kSensorMaxX = 1258;
    static constexpr int kSensorMaxY = 1428;
    static constexpr int kMaxPointsPerFrame = 5;
    // Finger ids reach 13 at most (five fingers of numbers up to 8, bumped).
    static constexpr int kFilterSpeedEntries = 16;

    QuiborTouchFrame(uint64_t& frameCounter, GestureEngineImpl* engine, MouseMotionSink* motionSink = nullptr)
        : TouchFrame_CRTP(frameCounter, engine), m_motionSink(motionSink) {}

    bool ProcessReport(uint64_t time, const uint8_t* report, uint32_t length) override;
    uint32_t TimeStampResolution() const override { return 0xFFFFFFFFu; }
    uint32_t NumberOfTouchPointsPerReport() const override { return 3; }
    uint32_t GetSamplingPeriod() const override { return 11; }
    uint32_t RemainingPointCount() const override { return m_moreReportsFollow ? 1 : 0; }
    bool IsExtrapolated() const override { return m_extrapolated; }
    TouchFramePtr Extrapolate2(const std::shared_ptr<Pool>& pool, const TouchFramePtr& older,
                               const TouchFramePtr& newest, const TouchDeviceInfo& info) override;
    // Smooths each finger with the one-euro filter; the weight is not used.
    void Average(const TouchFramePtr& previous, double weight) override;

    uint32_t ReportPeriodMicros() const { return m_clock.reportPeriodMicros; }
    double FilterSpeed(int fingerId) const;

private:
    bool ProcessEmptyReport(uint64_t time);
    TouchPoint RawToTouchPoint(const uint8_t* raw, int fingerId) const;

    TouchMouseClock m_clock{11250};
    bool m_moreReportsFollow = false;
    std::array<double, kFilterSpeedEntries> m_filterSpeed{};
    uint64_t m_lastPointCount = 0;
    bool m_extrapolated = false;
    tPoints m_olderPoints;
    tPoints m_newestPoints;
    MouseMotionSink* m_motionSink;
};

} // namespace gesture
