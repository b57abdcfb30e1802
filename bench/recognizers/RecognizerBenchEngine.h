#pragma once
// The frame and engine the recognizer benchmarks share: an engine that only keeps the
// frame history of a finger script, so that a benchmark can call one recognizer itself.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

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

// Times whole passes over a script, one pass per iteration: each frame is pushed to the
// engine and handed to `process`; frame times move on by 100 s with each pass. The
// items processed are frames, so the time per item is the time per frame. A benchmark
// whose `process` does nothing gives the floor: the cost of building the frames.
template <class Process>
void TimeScriptPasses(benchmark::State& state, BenchEngine& engine, const std::vector<replay::ScriptFrame>& script,
                      Process process) {
    uint64_t pass = 0;
    for (auto _ : state) {
        for (const replay::ScriptFrame& scripted : script) {
            replay::ScriptFrame s = scripted;
            s.timeMs += pass * 100000;
            process(engine.Push(s));
        }
        ++pass;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * script.size()));
}

// The floor of the passes over `script`: the same frames built and pushed, no recognizer.
inline void TimeScriptPassesFramesOnly(benchmark::State& state, const std::vector<replay::ScriptFrame>& script) {
    BenchEngine engine;
    engine.EnableLogging(false);
    TimeScriptPasses(state, engine, script, [](const TouchFramePtr& frame) { benchmark::DoNotOptimize(frame); });
}

}  // namespace gesture::bench
