#include "CrossPlatform/GestureLibrary/KeshoTouchFrame.h"

#include <cinttypes>
#include <cstring>

#include "CrossPlatform/GestureLibrary/ReportTrace.h"

namespace gesture {

namespace {
enum ReportKind : uint8_t { KindTouchPoints = 0, KindState = 1, KindMotion = 2 };
// Bytes a report of each kind must hold.
constexpr uint32_t kStateLength = 2;
constexpr uint32_t kMotionLength = 5;
constexpr uint8_t kLiftedBit = 0x01;
constexpr uint8_t kClickingBit = 0x02;
constexpr int kSlots = 4;

int SignedTwelveBits(uint32_t value) {
    value &= 0xFFF;
    return (value & 0x800) != 0 ? static_cast<int>(value) - 0x1000 : static_cast<int>(value);
}
} // namespace

TouchPoint KeshoTouchFrame::RawToTouchPoint(const uint8_t* raw, int fingerId) {
    TouchPoint p;
    if (raw[0] == 0xFF && raw[1] == 0xFF && raw[2] == 0xFF && raw[3] == 0xFF) return p;
    p.x = raw[0] * 16 + (raw[2] & 0x0F);
    p.y = raw[1] * 16 + (raw[2] >> 4);
    p.width = raw[3] & 0x0F;
    p.height = raw[3] >> 4;
    p.fingerId = static_cast<int16_t>(fingerId);
    return p;
}

bool KeshoTouchFrame::ProcessEmptyReport(uint64_t time) {
    CorvTrace2(3, "KeshoTouchFrame::ProcessEmptyReport()\n");
    ResetFrame();
    SetTimeStamp(time);
    return true;
}

bool KeshoTouchFrame::ProcessReport(uint64_t time, const uint8_t* report, uint32_t length) {
    if (report == nullptr) return ProcessEmptyReport(time);
    const uint32_t needed = length == 0                  ? 1
                            : report[0] == KindTouchPoints ? kReportLength
                            : report[0] == KindState       ? kStateLength
                            : report[0] == KindMotion      ? kMotionLength
                                                           : 1;
    if (length < needed) {
        CorvTrace2(0, "KeshoTouchFrame::ProcessReport(): report of %u bytes is too short, ignoring it.\n", length);
        return false;
    }
    CorvTrace2(4, "KeshoTouchFrame::ProcessReport(ptr=0x%016" PRIxPTR ")\n", reinterpret_cast<uintptr_t>(this));
    TraceReportBytes(*this, report, std::min(length, kReportLength));

    switch (report[0]) {
    case KindMotion: {
        const uint32_t v = report[2] | (uint32_t{report[3]} << 8) | (uint32_t{report[4]} << 16);
        if (m_motionSink != nullptr) m_motionSink->OnMouseMove(SignedTwelveBits(v), SignedTwelveBits(v >> 12), time);
        return false;
    }
    case KindState:
        SetLifted((report[1] & kLiftedBit) != 0);
        SetClicking((report[1] & kClickingBit) != 0);
        return false;
    case KindTouchPoints:
        break;
    default:
        // Answering "complete" here would hand the previous, already normalised
        // frame through the pipeline a second time.
        CorvTrace2(1, "KeshoTouchFrame::ProcessReport(): unknown report kind %d, ignoring it.\n", report[0]);
        return false;
    }

    const int previousCount = PointCount();
    ResetFrame();
    for (int k = 1; k <= kSlots; ++k) {
        const TouchPoint p = RawToTouchPoint(report + 4 * k - 3, k);
        if (p.fingerId != 0) AddPoint(p);
    }
    SetTimeStamp(previousCount != 0 ? m_clock.Advance(TimeStamp(), time) : m_clock.Restart(time));

    if (std::memcmp(report, m_lastReport.data(), kReportLength) == 0) {
        CorvTrace2(4, "Duplicate raw touch report. Ignoring!\n");
        return false;
    }
    std::memcpy(m_lastReport.data(), report, kReportLength);
    return true;
}

} // namespace gesture
