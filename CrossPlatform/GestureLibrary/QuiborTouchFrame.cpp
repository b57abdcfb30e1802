#include "CrossPlatform/GestureLibrary/QuiborTouchFrame.h"

#include <algorithm>
#include <cinttypes>
#include <vector>

#include "CrossPlatform/GestureLibrary/KeshoTouchFrame.h"
#include "CrossPlatform/GestureLibrary/ReportTrace.h"

namespace gesture {

namespace {
// Report layout.
constexpr size_t kMotion = 2;
constexpr size_t kFlags = 7;
constexpr uint8_t kClickingBit = 0x01;
constexpr uint8_t kLiftedBit = 0x20;
constexpr uint8_t kValidBit = 0x40;
constexpr uint8_t kMoreReportsBit = 0x80;
constexpr size_t kPresence = 8;
constexpr size_t kSlots = 9;
constexpr int kSlotsPerReport = 3;

// One-euro parameters of this product.
constexpr one_euro_filter kSmoothing{0.001, 5.0, 1.3, 0.4};

int SignedTwelveBits(uint32_t value) {
    value &= 0xFFF;
    return (value & 0x800) != 0 ? static_cast<int>(value) - 0x1000 : static_cast<int>(value);
}
} // namespace

double QuiborTouchFrame::FilterSpeed(int fingerId) const {
    return fingerId >= 0 && fingerId < kFilterSpeedEntries ? m_filterSpeed[fingerId] : 0.0;
}

TouchPoint QuiborTouchFrame::RawToTouchPoint(const uint8_t* raw, int fingerId) const {
    const TouchPoint p = KeshoTouchFrame::RawToTouchPoint(raw, fingerId);
    if (p.fingerId != 0 && (p.x > kSensorMaxX || p.y > kSensorMaxY)) {
        CorvTrace2(0,
                   "QuiborTouchFrame::RawToTouchPoint(). Coordinates out of bounds! Actual: (%d, %d), Expected: (%d, %d)\n",
                   static_cast<int>(p.x), static_cast<int>(p.y), kSensorMaxX, kSensorMaxY);
    }
    return p;
}

bool QuiborTouchFrame::ProcessEmptyReport(uint64_t time) {
    CorvTrace2(3, "QuiborTouchFrame::ProcessEmptyReport()\n");
    ResetFrame();
    SetTimeStamp(time);
    return true;
}

bool QuiborTouchFrame::ProcessReport(uint64_t time, const uint8_t* report, uint32_t length) {
    if (report == nullptr) return ProcessEmptyReport(time);
    if (length < kReportLength) {
        CorvTrace2(0, "QuiborTouchFrame::ProcessReport(): report of %u bytes is too short, ignoring it.\n", length);
        return false;
    }
    CorvTrace2(4, "QuiborTouchFrame::ProcessReport(ptr=0x%016" PRIxPTR ")\n", reinterpret_cast<uintptr_t>(this));
    TraceReportBytes(*this, report, kReportLength);

    const uint8_t flags = report[kFlags];
    SetClicking((flags & kClickingBit) != 0);
    const int dx = SignedTwelveBits(report[kMotion] | (uint32_t{report[kMotion + 1]} & 0x0F) << 8);
    const int dy = SignedTwelveBits((report[kMotion + 1] >> 4) | (uint32_t{report[kMotion + 2]} << 4));
    CorvTrace2(3, "  -- mouse move: (%d, %d)\n", dx, dy);
    if (m_motionSink != nullptr) m_motionSink->OnMouseMove(dx, dy, time);
    SetLifted((flags & kLiftedBit) != 0);

    if ((flags & kValidBit) == 0) {
        CorvTrace2(3, "  -- INVALID RAW DATA. Ignoring touch points.\n");
        return false;
    }

    std::array<int, 8> fingers{};
    int fingerCount = 0;
    for (int n = 0; n < 8; ++n) {
        if ((report[kPresence] & (1u << n)) != 0) fingers[fingerCount++] = n + 1;
    }

    if (!m_moreReportsFollow) {
        CorvTrace2(3, "  -- resetting frame, got %d fingers in this report.\n", fingerCount);
        ResetFrame();
    }
    CountReport();
    m_moreReportsFollow = (flags & kMoreReportsBit) != 0;
    if (m_moreReportsFollow) {
        CorvTrace2(3,
                   "  -- expecting more fingers in next report. Currently we have %d fingers and we have %d more in this report.\n",
                   PointCount(), fingerCount);
    } else {
        CorvTrace2(3, "  -- last report for this frame, we have %d fingers in this frame, and %d this report.\n",
                   PointCount(), fingerCount);
    }

    for (int i = 0; i < fingerCount && i < kSlotsPerReport; ++i) {
        int id = fingers[i];
        for (int k = 0; k < PointCount(); ++k) {
            if (id == Point(k).fingerId) ++id;
        }
        const TouchPoint p = RawToTouchPoint(report + kSlots + 4 * i, id);
        if (p.fingerId == 0) continue;
        if (PointCount() >= kMaxPointsPerFrame) {
            CorvTrace2(0, "  -- BUG BUG BUG!! more than 5 fingers per frame. Ignoring extra fingers!\n");
            continue;
        }
        AddPoint(p);
    }

    if (m_lastPointCount == 0 || m_moreReportsFollow) {
        SetTimeStamp(m_clock.Restart(time));
    } else {
        SetTimeStamp(m_clock.Advance(TimeStamp(), time));
    }

    if ((m_lastPointCount == 0 && PointCount() == 0) || m_moreReportsFollow) return false;
    m_lastPointCount = static_cast<uint64_t>(PointCount());
    m_extrapolated = false;
    return true;
}

TouchFramePtr QuiborTouchFrame::Extrapolate2(const std::shared_ptr<Pool>& pool, const TouchFramePtr& older,
                                             const TouchFramePtr& newest, const TouchDeviceInfo& info) {
    if (!older || !newest || older->PointCount() == 0 || newest->PointCount() == 0) return {};
    if (PointCount() > kSlotsPerReport) return {};
    for (int i = 0; i < PointCount(); ++i) {
        if (!newest->HasFingerId(Point(i).fingerId)) return {};
    }
    if (ReportsInFrame() != 1) return {};

    m_olderPoints.CopyFrom(*older);
    m_newestPoints.CopyFrom(*newest);
    auto result = Copy(pool);
    if (!result) return {};
    result->m_extrapolated = true;
    const int blended = PointCount();
    std::array<int, kSlotsPerReport> blendedIds{};
    for (int i = 0; i < blended; ++i) {
        result->NormalizePoint(i, info.origin, info.width, info.height);
        const TouchPoint reported = result->Point(i);
        blendedIds[i] = reported.fingerId;
        result->PutPoint(i, newest->PointFromId(reported.fingerId) * 0.5 + reported * 0.5);
    }
    int next = blended;
    for (int k = 0; k < newest->PointCount() && next < kMaxTouchPoints; ++k) {
        const int id = newest->Point(k).fingerId;
        if (std::find(blendedIds.begin(), blendedIds.begin() + blended, id) != blendedIds.begin() + blended) continue;
        const TouchPoint n = m_newestPoints.PointFromId(id);
        const TouchPoint o = m_olderPoints.PointFromId(id);
        result->PutPoint(next++, n + (n - o) * 0.125);
    }
    result->SetPointCount(next);
    return result;
}

void QuiborTouchFrame::Average(const TouchFramePtr& previous, double) {
    if (!previous) return;
    const double dt = static_cast<double>(TimeStamp()) / 1000.0 - static_cast<double>(previous->TimeStamp()) / 1000.0;
    // Only a forward step is smoothed: a frame stamped at or before the previous one (a
    // host clock step, a device running ahead of its period) keeps its reported positions.
    if (!(dt > 0.0) || PointCount() == 0) return;
    for (int i = 0; i < PointCount(); ++i) {
        TouchPoint p = Point(i);
        const int id = p.fingerId;
        const bool hasSpeed = id >= 0 && id < kFilterSpeedEntries;
        if (!previous->HasFingerId(id)) {
            if (hasSpeed) m_filterSpeed[id] = 0.0;
            continue;
        }
        if (!hasSpeed) continue;
        const TouchPoint before = previous->PointFromId(id);
        const vector2f filtered = kSmoothing({p.x, p.y}, {before.x, before.y}, m_filterSpeed[id], dt);
        p.x = filtered.x;
        p.y = filtered.y;
        SetPoint(i, p);
    }
}

} // namespace gesture
