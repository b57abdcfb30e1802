// Feeds any bytes of any length, report after report, to one product's touch
// frame (the first input byte picks the product) and checks what the frame holds.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "CrossPlatform/GestureLibrary/DoltraTouchFrame.h"
#include "CrossPlatform/GestureLibrary/KeshoTouchFrame.h"
#include "CrossPlatform/GestureLibrary/QuiborTouchFrame.h"
#include "CrossPlatform/GestureLibrary/RavikTouchFrame.h"
#include "CrossPlatform/GestureLibrary/VunelTouchFrame.h"
#include "fuzz/gesture/FuzzInput.h"

namespace {

// Mouse motion must stay within a signed 12-bit range, -2048 to 2047, on both axes; anything
// outside aborts.
struct NullMotion : gesture::MouseMotionSink {
    void OnMouseMove(int dx, int dy, uint64_t) override {
        if (dx < -2048 || dx > 2047 || dy < -2048 || dy > 2047) std::abort();
    }
};

// Only the Kesho and Quibor frames take the motion sink. The counter goes in by reference, so the
// caller declares it, like the sink, before the frame and both outlive it.
std::unique_ptr<gesture::TouchFrame> MakeFrame(uint8_t selector, uint64_t& counter, NullMotion* motion) {
    switch (selector % 5) {
    case 0:
        return std::make_unique<gesture::RavikTouchFrame>(counter, nullptr);
    case 1:
        return std::make_unique<gesture::DoltraTouchFrame>(counter, nullptr);
    case 2:
        return std::make_unique<gesture::KeshoTouchFrame>(counter, nullptr, motion);
    case 3:
        return std::make_unique<gesture::VunelTouchFrame>(counter, nullptr);
    default:
        return std::make_unique<gesture::QuiborTouchFrame>(counter, nullptr, motion);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gesture::fuzz::ReportReader reader(data, size);
    uint64_t counter = 0;
    NullMotion motion;
    auto frame = MakeFrame(reader.Byte(), counter, &motion);
    // Blocks are sized for the largest of the five frame types, so one pool serves whichever
    // product the first byte picked.
    constexpr size_t kBlock = std::max({sizeof(gesture::RavikTouchFrame), sizeof(gesture::DoltraTouchFrame),
                                        sizeof(gesture::KeshoTouchFrame), sizeof(gesture::VunelTouchFrame),
                                        sizeof(gesture::QuiborTouchFrame)});
    auto pool = std::make_shared<gesture::Pool>(kBlock, 4);
    gesture::TouchFramePtr older, newest;
    const gesture::TouchDeviceInfo info{2835, 2356, 600, 600, 1, 10, -1};
    uint64_t time = 1000;
    const uint8_t* report = nullptr;
    uint32_t length = 0;
    while (reader.Next(report, length)) {
        time += 11;
        // An empty report arrives in two forms, chosen by the parity of the time. Time starts at
        // 1000 and grows by 11, so an empty first report (1011) passes null and an empty second
        // one (1022) passes a real pointer with length 0.
        const bool complete = frame->ProcessReport(time, length == 0 && (time & 1) ? nullptr : report, length);
        if (frame->PointCount() < 0 || frame->TotalPointCount() > gesture::kMaxTouchPoints) std::abort();
        for (int i = 0; i < frame->PointCount(); ++i) {
            const gesture::TouchPoint p = frame->Point(i);
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) std::abort();
        }
        if (complete) {
            if (frame->PointCount() > 0) {
                // The previous clone moves down before the new one replaces it, so the pair holds
                // the last two complete frames that had points. Complete frames without points
                // leave the pair unchanged.
                older = newest;
                newest = frame->cloneIdentical(pool);
            }
        } else if (frame->RemainingPointCount() > 0 && older && newest) {
            // Extrapolation is tried only for an incomplete frame with points still outstanding,
            // once two clones exist. A null result is accepted.
            gesture::TouchFramePtr result = frame->Extrapolate2(pool, older, newest, info);
            if (result && result->PointCount() > gesture::kMaxTouchPoints) std::abort();
        }
    }
    return 0;
}
