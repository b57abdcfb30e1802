// Product 0: 16-byte reports of two points, the frame's point count in the
// first report, a 16-bit millisecond device clock.

#include <algorithm>

#include "CrossPlatform/GestureLibrary/replay/ReportEncoder.h"

namespace gesture::replay {

namespace {

class RavikReportEncoder : public ReportEncoder {
public:
    explicit RavikReportEncoder(uint32_t clockStart) : m_clockStart(clockStart) {}
    TouchDeviceInfo Surface() const override { return {3000, 2000, 600, 600, 1, 10, -1}; }

    std::vector<TimedReport> Encode(const ScriptFrame& frame) override {
        std::vector<TimedReport> reports;
        // The count must fit the low nibble of byte 15, so fingers past the fifteenth are dropped.
        const size_t count = std::min<size_t>(frame.fingers.size(), 15);
        // Rounds up to whole pairs; an empty frame still sends one report, with a count of 0.
        const size_t reportCount = count == 0 ? 1 : (count + 1) / 2;
        for (size_t r = 0; r < reportCount; ++r) {
            TimedReport out;
            out.timeMs = frame.timeMs + r * kReportSpacingMs;
            out.bytes.assign(16, 0);
            // The clock is taken from the report's own time, so it advances within a split frame
            // too. It wraps at 16 bits: start 65530 and time 10 give 4.
            const uint32_t device = (m_clockStart + static_cast<uint32_t>(out.timeMs)) & 0xFFFF;
            out.bytes[0] = static_cast<uint8_t>(device >> 8);
            out.bytes[1] = static_cast<uint8_t>(device);
            Put(out.bytes.data() + 2, frame, 2 * r, count);
            out.bytes[8] = static_cast<uint8_t>(IdOf(frame, 2 * r, count) << 4);
            Put(out.bytes.data() + 9, frame, 2 * r + 1, count);
            // Later reports carry 0 as the count. With three fingers, the second having id 2, this
            // byte is 0x23 and then 0x00.
            out.bytes[15] = static_cast<uint8_t>((IdOf(frame, 2 * r + 1, count) << 4) | (r == 0 ? count : 0));
            reports.push_back(std::move(out));
        }
        return reports;
    }

private:
    static constexpr uint64_t kReportSpacingMs = 1;

    static int IdOf(const ScriptFrame& frame, size_t i, size_t count) {
        return i < count ? (frame.fingers[i].id & 0x0F) : 0;
    }
    // Writes x and y as 14-bit two's complement, high byte first: x = 1500 becomes 05 DC and -1
    // becomes 3F FF. Past the count it writes nothing, leaving the zeros of the fresh report.
    void Put(uint8_t* at, const ScriptFrame& frame, size_t i, size_t count) const {
        if (i >= count) return;
        const ScriptFinger& f = frame.fingers[i];
        const int x = std::clamp(DeviceX(f.x), -8192, 8191);
        const int y = std::clamp(DeviceY(f.y), -8192, 8191);
        at[0] = static_cast<uint8_t>((x >> 8) & 0x3F);
        at[1] = static_cast<uint8_t>(x);
        at[2] = static_cast<uint8_t>((y >> 8) & 0x3F);
        at[3] = static_cast<uint8_t>(y);
        // The larger side, cut to 0..31, fills the upper five bits: 4 is stored as 0x20.
        at[5] = static_cast<uint8_t>(std::clamp(static_cast<int>(std::max(f.w, f.h)), 0, 31) << 3);
    }

    uint32_t m_clockStart;
};

} // namespace

std::unique_ptr<ReportEncoder> MakeRavikEncoder(uint32_t deviceClockStart) {
    return std::make_unique<RavikReportEncoder>(deviceClockStart);
}

} // namespace gesture::replay
