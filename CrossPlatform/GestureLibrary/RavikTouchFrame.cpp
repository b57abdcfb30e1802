#include "CrossPlatform/GestureLibrary/RavikTouchFrame.h"

#include <cinttypes>
#include <cstring>

#include "CrossPlatform/GestureLibrary/ReportTrace.h"

namespace gesture {

namespace {
// Report layout.
constexpr size_t kTimeStampHigh = 0;
constexpr size_t kTimeStampLow = 1;
constexpr size_t kPointA = 2;
constexpr size_t kPointAId = 8;
constexpr size_t kPointB = 9;
constexpr size_t kPointBIdAndCount = 15;

int SignedFourteenBits(uint8_t high, uint8_t low) {
    const int value = ((high & 0x3F) << 8) | low;
    return (value & 0x2000) != 0 ? value - 0x4000 : value;
}
} // namespace

TouchPoint RavikTouchFrame::RawToTouchPoint(const uint8_t* raw, int fingerId) {
    TouchPoint p;
    p.x = SignedFourteenBits(raw[0], raw[1]);
    p.y = SignedFourteenBits(raw[2], raw[3]);
    const int size = raw[5] >> 3;
    p.width = size;
    p.height = size;
    p.fingerId = static_cast<int16_t>(fingerId);
    return p;
}

bool RavikTouchFrame::ProcessEmptyReport(uint64_t time) {
    CorvTrace2(3, "RavikTouchFrame::ProcessEmptyReport()\n");
    ResetFrame();
    SetTimeStamp(time);
    return true;
}

bool RavikTouchFrame::ProcessReport(uint64_t time, const uint8_t* report, uint32_t length) {
    if (report == nullptr) return ProcessEmptyReport(time);
    if (length < kReportLength) {
        CorvTrace2(0, "RavikTouchFrame::ProcessReport(): report of %u bytes is too short, ignoring it.\n", length);
        return false;
    }
    if (std::memcmp(report, m_lastReport.data(), kReportLength) == 0) {
        CorvTrace2(4, "Duplicate report. Ignoring!\n");
        return false;
    }
    if (m_pointsToCome == 0) {
        ResetFrame();
        m_pointsToCome = report[kPointBIdAndCount] & 0x0F;
    }
    CorvTrace2(4, "RavikTouchFrame::ProcessReport(ptr=0x%016" PRIxPTR ") points=%d, remaining=%u\n",
               reinterpret_cast<uintptr_t>(this), report[kPointBIdAndCount] & 0x0F, m_pointsToCome);
    TraceReportBytes(*this, report, kReportLength);

    if (m_pointsToCome != 0) {
        AddPoint(RawToTouchPoint(report + kPointA, report[kPointAId] >> 4));
        --m_pointsToCome;
        if (m_pointsToCome != 0) {
            AddPoint(RawToTouchPoint(report + kPointB, report[kPointBIdAndCount] >> 4));
            --m_pointsToCome;
        }
    }

    const uint32_t deviceTime = (uint32_t{report[kTimeStampHigh]} << 8) | report[kTimeStampLow];
    if (m_lastPointCount != 0) {
        SetTimeStamp(TimeStamp() + ((deviceTime - m_lastDeviceTimeStamp) % TimeStampResolution()));
    } else {
        CorvTrace2(3, "   Ravik: reset the time base.\n");
        SetTimeStamp(time & 0xFFFFFFFFull);
    }
    m_lastDeviceTimeStamp = deviceTime;
    m_lastPointCount = static_cast<uint64_t>(PointCount());
    std::memcpy(m_lastReport.data(), report, kReportLength);
    return m_pointsToCome == 0;
}

} // namespace gesture
