// Products 1 and 3: 14-byte reports of two slots, the more-reports bit, the
// button bit and an 8-bit device clock in 4 ms ticks.

#include <algorithm>

#include "CrossPlatform/GestureLibrary/replay/ReportEncoder.h"

namespace gesture::replay {

namespace {

class TouchpadReportEncoder : public ReportEncoder {
public:
    // The start value never changes afterwards, so encoding a frame depends on that frame alone
    // and not on earlier calls.
    explicit TouchpadReportEncoder(uint32_t clockStart) : m_clockStart(clockStart) {}
    TouchDeviceInfo Surface() const override { return {2835, 2356, 600, 600, 1, 10, -1}; }

    std::vector<TimedReport> Encode(const ScriptFrame& frame) override {
        std::vector<TimedReport> reports;
        const size_t count = frame.fingers.size();
        // Without this branch the report count below would be (0 + 1) / 2 = 0 and the lift would
        // send nothing.
        if (count == 0) {
            // The surface reports a lift as an empty report.
            reports.push_back({frame.timeMs, {}});
            return reports;
        }
        const size_t reportCount = (count + 1) / 2;
        // Computed once per frame, so split reports share a tick although their host times differ
        // by 1 ms. The byte wraps: start 250 and time 40 give 260, stored as 4.
        const uint8_t device = static_cast<uint8_t>(m_clockStart + frame.timeMs / 4);
        for (size_t r = 0; r < reportCount; ++r) {
            TimedReport out;
            out.timeMs = frame.timeMs + r;
            out.bytes.assign(14, 0);
            // Three fingers with a click give 0x81 and then 0x01.
            out.bytes[0] = static_cast<uint8_t>((r + 1 < reportCount ? 0x80 : 0) | (frame.click ? 1 : 0));
            out.bytes[1] = device;
            Put(out.bytes.data() + 2, frame, 2 * r);
            Put(out.bytes.data() + 8, frame, 2 * r + 1);
            reports.push_back(std::move(out));
        }
        return reports;
    }

private:
    // Fills a six-byte slot: id, x and y with the low byte first, then the size. x = 1418 is
    // stored as 8A 05. With an odd number of fingers the last slot stays zero.
    void Put(uint8_t* at, const ScriptFrame& frame, size_t i) const {
        if (i >= frame.fingers.size()) return;
        const ScriptFinger& f = frame.fingers[i];
        const int x = std::clamp(DeviceX(f.x), 0, 0xFFFF);
        const int y = std::clamp(DeviceY(f.y), 0, 0xFFFF);
        at[0] = static_cast<uint8_t>(f.id);
        at[1] = static_cast<uint8_t>(x);
        at[2] = static_cast<uint8_t>(x >> 8);
        at[3] = static_cast<uint8_t>(y);
        at[4] = static_cast<uint8_t>(y >> 8);
        // Clamping keeps the width from spilling into the height's nibble: w = 3 and h = 5 give
        // 0x53.
        at[5] = static_cast<uint8_t>(std::clamp(static_cast<int>(f.w), 0, 15) |
                                     (std::clamp(static_cast<int>(f.h), 0, 15) << 4));
    }

    uint32_t m_clockStart;
};

} // namespace

std::unique_ptr<ReportEncoder> MakeTouchpadEncoder(uint32_t deviceClockStart) {
    return std::make_unique<TouchpadReportEncoder>(deviceClockStart);
}

} // namespace gesture::replay
