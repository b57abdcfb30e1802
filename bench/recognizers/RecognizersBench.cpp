// ProcessFrame time of each recognizer on a busy script (one to four fingers
// landing, moving, tapping and lifting), and the time per report, with its
// 99th percentile, of the Doltra and Quibor engines running all their
// recognizers on the same script.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "CrossPlatform/GestureLibrary/GestureEngine.h"
#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"
#include "CrossPlatform/GestureLibrary/RecognizerClasses.h"
#include "CrossPlatform/GestureLibrary/replay/ReportEncoder.h"
#include "bench/recognizers/ProductEnginePerReport.h"
#include "bench/recognizers/RecognizerBenchEngine.h"

namespace {

using namespace gesture;
using bench::BenchEngine;
using bench::TimeScriptPasses;

// The busy script: touches of one to four fingers, moving and still, short and long.
std::vector<replay::ScriptFrame> BusyScript() {
    std::vector<replay::ScriptFrame> frames;
    uint64_t time = 1000;
    // Finger counts repeat every 4 touches and lengths every 3, so the 24 touches run each pairing
    // twice. That makes 512 finger frames and 24 lifts, ending near 9.4 s, well inside the 100 s
    // by which TimeScriptPasses shifts each pass, so timestamps keep rising.
    for (int touch = 0; touch < 24; ++touch) {
        const int fingers = 1 + touch % 4;
        // Every third touch lasts 4 frames, about 44 ms, for the tap recognizers; the others last
        // 30 frames, about 330 ms.
        const int length = touch % 3 == 0 ? 4 : 30;
        for (int i = 0; i < length; ++i) {
            replay::ScriptFrame f;
            f.timeMs = time;
            // The same 11 ms step that BenchFrame reports as its sampling period.
            time += 11;
            for (int k = 0; k < fingers; ++k) {
                // Even touches move and odd ones rest. As the finger count follows the same index,
                // touches of one and three fingers move while those of two and four stay still. By
                // frame 29 a moving finger has gone 0.116 in x and 0.058 in y.
                const double move = (touch % 2 == 0 ? 0.004 : 0.0) * i;
                f.fingers.push_back({k + 1, 0.2 + 0.15 * k + move, 0.3 + 0.05 * (k % 2) + move * 0.5, 6, 6});
            }
            frames.push_back(f);
        }
        // A frame without fingers ends each touch; the next touch lands 120 ms after it.
        replay::ScriptFrame lift;
        lift.timeMs = time;
        time += 120;
        frames.push_back(lift);
    }
    return frames;
}

// Args follow the engine pointer into R's constructor. Engine and recognizer are built once,
// outside the timed loop, so recognizer state carries over from one pass to the next.
template <class R, class... Args>
void BM_RecognizerProcessFrame(benchmark::State& state, Args... args) {
    const std::vector<replay::ScriptFrame> script = BusyScript();
    BenchEngine engine;
    engine.EnableLogging(false);
    auto recognizer = std::make_shared<R>(&engine, args...);
    recognizer->EnableLogging(false);
    GestureInfo info;
    TimeScriptPasses(state, engine, script, [&](const TouchFramePtr& frame) {
        recognizer->ProcessFrame(frame, info);
        // The recognizer is called directly here, so the benchmark itself has to start the
        // gesture; otherwise the code that runs after a start would go unmeasured.
        if (info.status == gestureTracking && info.confidence > 0.0) recognizer->StartGesture(frame);
        benchmark::DoNotOptimize(info);
    });
}

// The floor of the passes above: the same frames built and pushed, no recognizer.
void BM_ScriptPassFramesOnly(benchmark::State& state) { bench::TimeScriptPassesFramesOnly(state, BusyScript()); }
BENCHMARK(BM_ScriptPassFramesOnly);

BENCHMARK_TEMPLATE(BM_RecognizerProcessFrame, OneFingerCursorRecognizer);
BENCHMARK_TEMPLATE(BM_RecognizerProcessFrame, TwoFingerScrollRecognizer);
BENCHMARK_TEMPLATE(BM_RecognizerProcessFrame, FourFingerCursorScrollRecognizer);
BENCHMARK_TEMPLATE(BM_RecognizerProcessFrame, FlickRecognizer);
BENCHMARK_TEMPLATE(BM_RecognizerProcessFrame, FlickRecognizerMouse);
BENCHMARK_TEMPLATE(BM_RecognizerProcessFrame, FlickRecognizerTouchPad);
BENCHMARK_TEMPLATE(BM_RecognizerProcessFrame, OneFingerDoubleTap);
BENCHMARK_TEMPLATE(BM_RecognizerProcessFrame, TwoFingerDoubleTap);
BENCHMARK_TEMPLATE(BM_RecognizerProcessFrame, ThreeFingerDoubleTap);
BENCHMARK_TEMPLATE(BM_RecognizerProcessFrame, OneFingerDoubleTapTouchPad);
BENCHMARK_TEMPLATE(BM_RecognizerProcessFrame, OneFingerDoubleTapMouseWindows);
BENCHMARK_TEMPLATE(BM_RecognizerProcessFrame, TwoFingerDoubleTapMouseWindows);
BENCHMARK_TEMPLATE(BM_RecognizerProcessFrame, OneFingerTap);
BENCHMARK_TEMPLATE(BM_RecognizerProcessFrame, TwoFingerGestureThirdFingerTap);
BENCHMARK_TEMPLATE(BM_RecognizerProcessFrame, ThreeFingerGestureFourthFingerTap);
BENCHMARK_TEMPLATE(BM_RecognizerProcessFrame, TwoFingerSingleTap);
BENCHMARK_TEMPLATE(BM_RecognizerProcessFrame, ThreeFingerSingleTap);
BENCHMARK_TEMPLATE(BM_RecognizerProcessFrame, OneFingerTapDrag);

void BM_PanScrollProcessFrame(benchmark::State& state) {
    // The extra constructor arguments need this wrapper, since BENCHMARK_TEMPLATE passes only
    // template arguments.
    BM_RecognizerProcessFrame<OneFingerPanScroll>(state, Gesture1FingerPanScroll, std::string("PANSCROLL"), 3300u);
}
BENCHMARK(BM_PanScrollProcessFrame);

void BM_ProductEnginePerReport(benchmark::State& state) { bench::TimeProductEnginePerReport(state, BusyScript()); }
// Each Arg is a product id, read back through state.range(0), and gives a separate run.
BENCHMARK(BM_ProductEnginePerReport)->Arg(ProductDoltra)->Arg(ProductQuibor);

} // namespace
