// Product 4: 21-byte reports with mouse motion, click, lift and validity
// flags, presence bits of finger numbers 1 to 8 and up to three points, the
// more-reports bit for frames of more fingers.

#include <algorithm>

#include "CrossPlatform/GestureLibrary/replay/ReportEncoder.h"
#include "CrossPlatform/GestureLibrary/replay/TouchMousePoint.h"

namespace gesture::replay {

namespace {

class QuiborReportEncoder : public ReportEncoder {
public:
    TouchDeviceInfo Surface() const override { return {1258, 1428, 600, 600, 1, 10, -1}; }

    std::vector<TimedReport> Encode(const ScriptFrame& frame) override {
        std::vector<ScriptFinger> fingers;
        for (const ScriptFinger& f : frame.fingers) {
            if (f.id >= 1 && f.id <= 8) fingers.push_back(f);
        }
        // Sorting makes the point order follow the finger number, whatever order the script lists
        // the fingers in.
        std::sort(fingers.begin(), fingers.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
        // Rounds up, so 4 fingers take 2 reports. A frame without fingers still needs one to carry
        // motion, click and lift.
        const size_t reportCount = fingers.empty() ? 1 : (fingers.size() + 2) / 3;
        int dx = frame.mouseDx, dy = frame.mouseDy;
        if (frame.moving && dx == 0 && dy == 0) dx = 10;
        std::vector<TimedReport> reports;
        for (size_t r = 0; r < reportCount; ++r) {
            TimedReport out{frame.timeMs + r, std::vector<uint8_t>(21, 0)};
            // Motion goes into the first report alone; repeating it would move the mouse once per
            // report. The clamp keeps each delta within 12 signed bits: mx = -1 and my = 5 give
            // bytes FF 5F 00.
            if (r == 0) {
                const int mx = std::clamp(dx, -2048, 2047), my = std::clamp(dy, -2048, 2047);
                out.bytes[2] = static_cast<uint8_t>(mx);
                out.bytes[3] = static_cast<uint8_t>(((mx >> 8) & 0x0F) | ((my & 0x0F) << 4));
                out.bytes[4] = static_cast<uint8_t>(my >> 4);
            }
            // Click and lift are repeated in each report of the frame, while 0x80 is set on all
            // but the last.
            out.bytes[7] = static_cast<uint8_t>((frame.click ? 0x01 : 0) | (frame.lifted ? 0x20 : 0) | 0x40 |
                                                (r + 1 < reportCount ? 0x80 : 0));
            // Unused points read as 0xFF. The fill starts at byte 9 to leave the flags and the
            // presence byte alone.
            std::fill(out.bytes.begin() + 9, out.bytes.end(), 0xFF);
            for (size_t k = 0; k < 3 && 3 * r + k < fingers.size(); ++k) {
                const ScriptFinger& f = fingers[3 * r + k];
                // The bits cover this report's fingers, not the whole frame: fingers 1, 2, 5 and 7
                // give 0x13, then 0x40.
                out.bytes[8] |= static_cast<uint8_t>(1u << (f.id - 1));
                PutTouchMousePoint(out.bytes.data() + 9 + 4 * k, DeviceX(f.x), DeviceY(f.y), f.w, f.h);
            }
            reports.push_back(std::move(out));
        }
        return reports;
    }
};

} // namespace

std::unique_ptr<ReportEncoder> MakeQuiborEncoder() { return std::make_unique<QuiborReportEncoder>(); }

} // namespace gesture::replay
