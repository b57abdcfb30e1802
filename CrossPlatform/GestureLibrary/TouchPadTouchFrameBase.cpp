/*
 * Builds touch frames from raw reports, gives them a steady time stamp, and estimates finger
 * positions from earlier frames. ProcessReport adds up to two fingers per report and returns true
 * once a report without the more-reports bit closes the frame; the next report then starts a new
 * one. On closing, ReconcileTimeStamp weighs device time against system time, using values saved
 * from the previous frame. Extrapolate2 works by the number of reports received so far, and its
 * second step depends on points saved by its first.
 */
#include "CrossPlatform/GestureLibrary/TouchPadTouchFrameBase.h"

#include <algorithm>
#include <cinttypes>

namespace gesture {

namespace {
// Report layout.
constexpr size_t kFlags = 0;
// Set on every report of a frame but the last: three fingers take two reports, the first of them
// with this bit.
constexpr uint8_t kMoreReportsBit = 0x80;
constexpr uint8_t kButtonBit = 0x01;
constexpr size_t kDeviceTime = 1;
constexpr size_t kSlotA = 2;
constexpr size_t kSlotB = 8;
constexpr int kMaxFingerId = 10;
constexpr uint64_t kTimeBaseResetMs = 750;
} // namespace

// Coordinates are 16-bit values with the low byte first: 0x34, 0x12 gives 0x1234, or 4660. Byte 5
// packs both sizes, so 0x52 means width 2 and height 5. Six bytes are read, which is the distance
// between the two slots.
TouchPoint TouchPadTouchFrameBase::RawToTouchPoint(const uint8_t* raw) const {
    TouchPoint p;
    p.fingerId = raw[0];
    p.x = raw[1] | (raw[2] << 8);
    p.y = raw[3] | (raw[4] << 8);
    p.width = raw[5] & 0x0F;
    p.height = raw[5] >> 4;
    return p;
}

bool TouchPadTouchFrameBase::ProcessEmptyReport(uint64_t time) {
    CorvTrace2(3, "DoltraTouchFrameBase::ProcessEmptyReport()\n");
    ResetFrame();
    SetTimeStamp(time);
    // A count of 0 makes ReconcileTimeStamp treat the next completed frame as a first contact.
    m_lastPointCount = 0;
    m_afterEmptyReport = true;
    return true;
}

void TouchPadTouchFrameBase::AddSlot(const uint8_t* raw) {
    // Id 0 marks an unused slot, as when a report carries a single finger.
    if (raw[0] == 0) return;
    const TouchPoint p = RawToTouchPoint(raw);
    if (p.x == 0 && p.y == 0) {
        CorvTrace2(1, "Doltra finger with (0,0) coordinates FW bug\n");
        return;
    }
    if (p.fingerId > kMaxFingerId) {
        CorvTrace2(0, "Doltra corrupted finger id bug, finger id: %d. Removing touch point.\n", p.fingerId);
        return;
    }
    AddPoint(p);
}

bool TouchPadTouchFrameBase::ProcessReport(uint64_t time, const uint8_t* report, uint32_t length) {
    if (report == nullptr || length == 0) return ProcessEmptyReport(time);
    if (length < kReportLength) {
        CorvTrace2(0, "DoltraTouchFrameBase::ProcessReport(): report of %u bytes is too short, ignoring it.\n",
                   length);
        return false;
    }
    // A completed frame is kept until the next report arrives, so it can be read after a true
    // return. Starting a new one also makes the points saved for extrapolation out of date.
    if (m_frameComplete) {
        ResetFrame();
        m_pointStoresFresh = false;
    }
    m_frameComplete = (report[kFlags] & kMoreReportsBit) == 0;
    if (ReportsInFrame() == 0) m_firstReportTime = time;
    CountReport();

    AddSlot(report + kSlotA);
    AddSlot(report + kSlotB);

    const uint8_t deviceTime = report[kDeviceTime];
    CorvTrace2(3, "-> Doltra report time stamp: %d\n", deviceTime);
    if (deviceTime == m_lastDeviceTimeStamp) CorvTrace2(1, "-> Time stamp is identical to previous frame.\n");

    if (m_frameComplete) {
        // Must come before the assignments below: it compares this frame with the saved times and
        // counts of the previous one, which they overwrite.
        SetTimeStamp(ReconcileTimeStamp(deviceTime));
        m_previousFirstReportTime = m_firstReportTime;
        m_lastDeviceTimeStamp = deviceTime;
        m_lastPointCount = static_cast<uint64_t>(PointCount());
        m_lastReportCount = static_cast<uint32_t>(ReportsInFrame());
        SetClicking((report[kFlags] & kButtonBit) != 0);
        if (Clicking()) CorvTrace2(1, "  button is pressed.\n");
        m_remainingPoints = 0;
        m_extrapolated = false;
    } else {
        m_remainingPoints = 1;
    }
    m_afterEmptyReport = false;
    return m_frameComplete;
}

// Returns the previous time stamp plus a step, or the system time of the frame's first report when
// the time base is reset. The running average only feeds the traces.
uint64_t TouchPadTouchFrameBase::ReconcileTimeStamp(uint8_t deviceTime) {
    const uint64_t previous = TimeStamp();
    const uint32_t unit = GetDeviceTimeStampUnit();
    const uint32_t device = ((deviceTime - m_lastDeviceTimeStamp) % TimeStampResolution()) * unit;
    const uint64_t real = m_firstReportTime - m_previousFirstReportTime;
    const int realTrace = static_cast<int>(real);
    const int deviceTrace = static_cast<int>(device);
    ++m_realTimeSamples;
    m_realTimeSum += static_cast<double>(real);
    const double average = m_realTimeSum / m_realTimeSamples;
    const uint32_t period = GetSamplingPeriod();
    // The device claims over ten times the elapsed system time, and more than two sampling
    // periods. With a period of 8, a device step of 100 against a real one of 5 qualifies, since
    // 50 < 100 and 100 > 16.
    const bool outOfWhack = real * 10 < device && device > 2 * period;

    if (m_lastPointCount != 0) {
        // Snapping to the nominal step removes jitter of one device unit. With a period of 8, two
        // reports in the last frame and a unit of 1, nominal is 16, and device steps of 15 to 17
        // all count as 16.
        const uint32_t nominal = period * m_lastReportCount;
        if (nominal - unit <= device && device <= nominal + unit) {
            CorvTrace2(3, "   Doltra: (time deltas: realtime=%3d device=%3d, sample avg=%f) using nominal %u ms interval.\n",
                       realTrace, deviceTrace, average, nominal);
            return previous + nominal;
        }
        if (outOfWhack) {
            CorvTrace2(0, "   Doltra: time stamp is out of whack (realtime=%3d device=%3d). Using nominal %u ms interval.\n",
                       realTrace, deviceTrace, nominal);
            return previous + nominal;
        }
        CorvTrace2(3, "   Doltra: (time deltas: realtime=%3d device=%3d, sample avg=%f) using non-nominal device time.\n",
                   realTrace, deviceTrace, average);
        return previous + device;
    }

    // The previous frame had no fingers, so there is no regular interval to continue and the
    // statistics start over. A gap above 750 ms resets the time base; a gap of exactly 750 does
    // not.
    m_realTimeSamples = 0;
    m_realTimeSum = 0.0;
    bool reset = false;
    if (m_afterEmptyReport) {
        CorvTrace2(3, "   Doltra: previous report was a callback. Resetting based on time base.\n");
        reset = true;
    } else if (real > kTimeBaseResetMs) {
        reset = true;
    } else if (outOfWhack) {
        CorvTrace2(0, "   Doltra: time stamp is out of whack (realtime=%3d device=%3d). First report using system time.\n",
                   realTrace, deviceTrace);
        return previous + real;
    } else {
        CorvTrace2(3, "   Doltra: (time deltas: realtime=%3d device=%3d) first report using device time.\n", realTrace,
                   deviceTrace);
        return previous + device;
    }
    (void)reset;
    const uint32_t offBy = static_cast<uint32_t>(m_firstReportTime - device - previous) & 1023u;
    CorvTrace2(3, "   Doltra: (time deltas: realtime=%3d device=%3d) first report reset the time base (off by %u).\n",
               realTrace, deviceTrace, offBy);
    return m_firstReportTime;
}

// Fills a copy of this frame in two passes: the first blended points mix reported and earlier
// positions, and fingers of newest not among them are then appended from their recent motion.
// Returns an empty pointer if no copy can be had.
TouchFramePtr TouchPadTouchFrameBase::ExtrapolateBlend(const std::shared_ptr<Pool>& pool, const TouchFrame& newest,
                                                       const TouchDeviceInfo& info, int blended,
                                                       double newestWeight, double motionFactor) {
    TouchFramePtr result = CopyForExtrapolation(pool);
    if (!result) return {};
    auto* frame = static_cast<TouchPadTouchFrameBase*>(result.get());
    frame->m_extrapolated = true;
    blended = std::min(blended, PointCount());
    std::array<int, kMaxTouchPoints> blendedIds{};
    for (int i = 0; i < blended; ++i) {
        // The copy holds coordinates as reported; they must be normalized before being mixed with
        // those of newest.
        frame->NormalizePoint(i, info.origin, info.width, info.height);
        const TouchPoint reported = frame->Point(i);
        blendedIds[i] = reported.fingerId;
        // With a weight of 0.7, an earlier x of 0.50 and a reported one of 0.60 give 0.35 + 0.18 =
        // 0.53.
        frame->PutPoint(i, newest.PointFromId(reported.fingerId) * newestWeight + reported * (1.0 - newestWeight));
    }
    int next = blended;
    for (int k = 0; k < newest.PointCount() && next < kMaxTouchPoints; ++k) {
        const int id = newest.Point(k).fingerId;
        if (std::find(blendedIds.begin(), blendedIds.begin() + blended, id) != blendedIds.begin() + blended) continue;
        const TouchPoint n = m_newestPoints.PointFromId(id);
        const TouchPoint o = m_olderPoints.PointFromId(id);
        // Continues the last movement by a fraction: from 0.42 to 0.50 with a factor of 0.125
        // gives 0.51.
        frame->PutPoint(next++, n + (n - o) * motionFactor);
    }
    frame->SetPointCount(next);
    return result;
}

TouchFramePtr TouchPadTouchFrameBase::Extrapolate2(const std::shared_ptr<Pool>& pool, const TouchFramePtr& older,
                                                   const TouchFramePtr& newest, const TouchDeviceInfo& info) {
    if (!older || !newest || older->PointCount() == 0 || newest->PointCount() == 0) return {};
    // Each reported finger needs an earlier position to blend with, so a finger that is new since
    // newest rules out extrapolation.
    for (int i = 0; i < PointCount(); ++i) {
        if (!newest->HasFingerId(Point(i).fingerId)) return {};
    }
    switch (ReportsInFrame()) {
    case 1:
        // Saved for the two-report step, which takes the unreported fingers' motion from these
        // copies and not from its own arguments.
        m_olderPoints.CopyFrom(*older);
        m_newestPoints.CopyFrom(*newest);
        m_pointStoresFresh = true;
        return ExtrapolateBlend(pool, *newest, info, 2, 0.7, 0.125);
    case 2:
        // The stores must come from this frame's one-report step.
        if (!m_pointStoresFresh) return {};
        return ExtrapolateBlend(pool, *newest, info, 4, 0.4, 0.25);
    default:
        return {};
    }
}

} // namespace gesture
