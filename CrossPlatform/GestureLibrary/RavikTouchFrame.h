#pragma once
// Frame of product 0: 16-byte reports of two points each, a 16-bit device clock.

#include <array>

#include "CrossPlatform/GestureLibrary/TouchFrameCRTP.h"

namespace gesture {

class RavikTouchFrame : public TouchFrame_CRTP<RavikTouchFrame, TouchFrame> {
public:
    static constexpr uint32_t kReportLength = 16;

    RavikTouchFrame(uint64_t& frameCounter, GestureEngineImpl* engine) : TouchFrame_CRTP(frameCounter, engine) {}

    bool ProcessReport(uint64_t time, const uint8_t* report, uint32_t length) override;
    uint32_t TimeStampResolution() const override { return 65536; }
    uint32_t NumberOfTouchPointsPerReport() const override { return 2; }
    uint32_t GetSamplingPeriod() const override { return 16; }
    bool AwaitsMoreReports() const override { return m_pointsToCome != 0; }

    // One 6-byte raw point with the finger id the report gives it.
    static TouchPoint RawToTouchPoint(const uint8_t* raw, int fingerId);

private:
    bool ProcessEmptyReport(uint64_t time);

    std::array<uint8_t, kReportLength> m_lastReport{};
    uint32_t m_pointsToCome = 0;
    uint32_t m_lastDeviceTimeStamp = 0;
    uint64_t m_lastPointCount = 0;
};

} // namespace gesture
