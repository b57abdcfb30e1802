#pragma once
// The frame and engine the recognizer benchmarks share: an engine that only keeps the
// frame history of a finger script, so that a benchmark can call one recognizer itself.

#include <cstdint>
#include <memory>

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"
#include "CrossPlatform/GestureLibrary/TouchFrameCRTP.h"
#include "CrossPlatform/GestureLibrary/replay/ReportEncoder.h"

namespace gesture::bench {

class BenchFrame : public TouchFrame_CRTP<BenchFrame, TouchFrame> {
public:
    using TouchFrame_CRTP::TouchFrame_CRTP;
    bool ProcessReport(uint64_t, const uint8_t*, uint32_t) override { return false; }
    uint32_t TimeStampResolution() const override { return 1; }
    uint32_t NumberOfTouchPointsPerReport() const override { return kMaxTouchPoints; }
    uint32_t GetSamplingPeriod() const override { return 11; }
};

// An engine that only keeps the frame history; the benchmark calls one recognizer itself.
class BenchEngine : public GestureEngineImpl {
public:
    BenchEngine() {
        SetPool(std::make_shared<Pool>(sizeof(BenchFrame), 64));
        SetTouchDeviceInfo({2000, 1000, 500, 500, 1, -1, -1});
    }
    eProductId GetProductId() const override { return ProductDoltra; }
    int MaximumNumberOfTouchPoints() const override { return kMaxTouchPoints; }
    TouchFramePtr Push(const replay::ScriptFrame& s) {
        auto frame = MakePooledFrame<BenchFrame>(FrameCounterRef(), this);
        for (const auto& f : s.fingers) {
            TouchPoint p;
            p.fingerId = static_cast<int16_t>(f.id);
            p.x = f.x;
            p.y = f.y;
            p.width = f.w;
            p.height = f.h;
            frame->AddPoint(p);
        }
        frame->SetTimeStamp(s.timeMs);
        const TouchFramePtr previous = CurrentFrame();
        AddFrameToCircularBuffer(frame);
        frame->CalculateDisplacementVectors(previous);
        return frame;
    }
};

}  // namespace gesture::bench
