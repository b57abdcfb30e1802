// Product 2: a motion report when the mouse moves, a state report when the
// lift or click state changes, then a touch report with fingers 1 to 4 in
// their slots.

#include <algorithm>

#include "CrossPlatform/GestureLibrary/replay/ReportEncoder.h"
#include "CrossPlatform/GestureLibrary/replay/TouchMousePoint.h"

namespace gesture::replay {

namespace {

// Encode compares each frame with the click and lift state of the frame before it, so one instance
// must see a script's frames in order.
class KeshoReportEncoder : public ReportEncoder {
public:
    TouchDeviceInfo Surface() const override { return {1024, 1536, 600, 600, 1, 10, -1}; }

    std::vector<TimedReport> Encode(const ScriptFrame& frame) override {
        std::vector<TimedReport> reports;
        int dx = frame.mouseDx, dy = frame.mouseDy;
        // A moving frame without deltas gets a step of 10 in x, since zero deltas would send no
        // motion report.
        if (frame.moving && dx == 0 && dy == 0) dx = 10;
        if (dx != 0 || dy != 0) {
            TimedReport motion{frame.timeMs, std::vector<uint8_t>(17, 0)};
            // Two signed 12-bit deltas share 24 bits, low byte first: dx = -1 and dy = 2 give
            // 0x002FFF, sent as FF 2F 00. The fields hold -2048 to 2047.
            const uint32_t v = (static_cast<uint32_t>(dx) & 0xFFF) | ((static_cast<uint32_t>(dy) & 0xFFF) << 12);
            motion.bytes[0] = 2;
            motion.bytes[2] = static_cast<uint8_t>(v);
            motion.bytes[3] = static_cast<uint8_t>(v >> 8);
            motion.bytes[4] = static_cast<uint8_t>(v >> 16);
            reports.push_back(std::move(motion));
        }
        // Both members start false, so a first frame with neither click nor lift sends no state
        // report.
        if (frame.click != m_click || frame.lifted != m_lifted) {
            TimedReport state{frame.timeMs, std::vector<uint8_t>(17, 0)};
            state.bytes[0] = 1;
            state.bytes[1] = static_cast<uint8_t>((frame.lifted ? 1 : 0) | (frame.click ? 2 : 0));
            reports.push_back(std::move(state));
            m_click = frame.click;
            m_lifted = frame.lifted;
        }
        // Slots of absent fingers keep the 0xFF fill; byte 0 is then overwritten with the report
        // number.
        TimedReport touch{frame.timeMs, std::vector<uint8_t>(17, 0xFF)};
        touch.bytes[0] = 0;
        for (const ScriptFinger& f : frame.fingers) {
            if (f.id < 1 || f.id > 4) continue;
            // Finger 1 starts at byte 1 and finger 4 at byte 13, ending on the last of the 17
            // bytes.
            PutTouchMousePoint(touch.bytes.data() + 4 * f.id - 3, DeviceX(f.x), DeviceY(f.y), f.w, f.h);
        }
        reports.push_back(std::move(touch));
        return reports;
    }

private:
    bool m_click = false;
    bool m_lifted = false;
};

} // namespace

std::unique_ptr<ReportEncoder> MakeKeshoEncoder() { return std::make_unique<KeshoReportEncoder>(); }

} // namespace gesture::replay
