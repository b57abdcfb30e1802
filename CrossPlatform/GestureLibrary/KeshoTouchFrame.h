#pragma once
// Frame of product 2, a touch mouse: 17-byte reports of three kinds (touch
// points, state, motion), one report per frame.

#include <array>

#include "CrossPlatform/GestureLibrary/MouseMotionSink.h"
#include "CrossPlatform/GestureLibrary/TouchFrameCRTP.h"
#include "CrossPlatform/GestureLibrary/TouchMouseClock.h"

namespace gesture {

class KeshoTouchFrame : public TouchFrame_CRTP<KeshoTouchFrame, TouchFrame> {
public:
    static constexpr uint32_t kReportLength = 17;

    KeshoTouchFrame(uint64_t& frameCounter, GestureEngineImpl* engine, MouseMotionSink* motionSink = nullptr)
        : TouchFrame_CRTP(frameCounter, engine), m_motionSink(motionSink) {}

    bool ProcessReport(uint64_t time, const uint8_t* report, uint32_t length) override;
    uint32_t TimeStampResolution() const override { return 0xFFFFFFFFu; }
    uint32_t NumberOfTouchPointsPerReport() const override { return 4; }
    uint32_t GetSamplingPeriod() const override { return 16; }

    uint32_t ReportPeriodMicros() const { return m_clock.reportPeriodMicros; }
    // One 4-byte raw point (shared with product 4); an all-0xFF slot is empty (id 0).
    static TouchPoint RawToTouchPoint(const uint8_t* raw, int fingerId);

private:
    bool ProcessEmptyReport(uint64_t time);

    std::array<uint8_t, kReportLength> m_lastReport{};
    TouchMouseClock m_clock{15400};
    MouseMotionSink* m_motionSink;
};

} // namespace gesture
