// ProcessFrame time of each zoom, rotate, spread/pinch, back-plate, swipe,
// drag and edge recognizer on a busy script (one to five fingers landing in
// the middle and at the edges, spreading, turning, swiping both axes, resting
// and lifting), and the time per report, with its 99th percentile, of the
// Ravik, Doltra, Vunel and Kesho engines running every recognizer of their
// product on the same script.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "CrossPlatform/GestureLibrary/GestureEngine.h"
#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"
#include "CrossPlatform/GestureLibrary/OneFingerEdgeRecognizer.h"
#include "CrossPlatform/GestureLibrary/RecognizerClasses.h"
#include "CrossPlatform/GestureLibrary/replay/ReportEncoder.h"
#include "bench/recognizers/ProductEnginePerReport.h"
#include "bench/recognizers/RecognizerBenchEngine.h"

namespace {

using namespace gesture;
using bench::BenchEngine;
using bench::TimeScriptPasses;

// The kinds of touch the busy script cycles through.
enum class Motion { SwipeX, SwipeY, Spread, Turn, Still, FromRightEdge, FromLeftEdge, FromTop };

std::vector<replay::ScriptFrame> BusyScript() {
    constexpr Motion kMotions[] = {Motion::SwipeX,        Motion::SwipeY,       Motion::Spread,  Motion::Turn,
                                   Motion::Still,         Motion::FromRightEdge, Motion::FromLeftEdge, Motion::FromTop};
    std::vector<replay::ScriptFrame> frames;
    uint64_t time = 1000;
    for (int touch = 0; touch < 40; ++touch) {
        const Motion motion = kMotions[touch % 8];
        const bool edge = motion == Motion::FromRightEdge || motion == Motion::FromLeftEdge || motion == Motion::FromTop;
        const int fingers = edge ? 1 + touch % 2 : 1 + touch % 5;
        const int length = touch % 3 == 0 ? 6 : 32;
        for (int i = 0; i < length; ++i) {
            replay::ScriptFrame f;
            f.timeMs = time;
            time += 11;
            for (int k = 0; k < fingers; ++k) {
                double x = 0.3 + 0.1 * k;
                double y = 0.15 + 0.04 * (k % 2);
                const double s = 0.004 * i;
                switch (motion) {
                case Motion::SwipeX: x += s; break;
                case Motion::SwipeY: y += s; break;
                case Motion::Spread: x += (k - fingers / 2.0) * s; y += (k % 2 ? s : -s) * 0.5; break;
                case Motion::Turn: {
                    const double a = 0.02 * i;
                    const double dx = x - 0.5, dy = y - 0.2;
                    x = 0.5 + dx * std::cos(a) - dy * std::sin(a);
                    y = 0.2 + dx * std::sin(a) + dy * std::cos(a);
                    break;
                }
                case Motion::Still: break;
                case Motion::FromRightEdge: x = 0.99 - s - 0.2 * k; break;
                case Motion::FromLeftEdge: x = 0.01 + s + 0.2 * k; break;
                case Motion::FromTop: x = 0.5 + 0.2 * k; y = 0.49 - s; break;
                }
                f.fingers.push_back({k + 1, x, y, 6, 6});
            }
            frames.push_back(f);
        }
        replay::ScriptFrame lift;
        lift.timeMs = time;
        time += 150;
        frames.push_back(lift);
    }
    return frames;
}


// Runs one recognizer over the script, starting it whenever it asks to be
// started (as the engine would, without competitors), so that every state is
// visited. Setup switches the recognizer's enable properties on.
template <class R>
void BM_RecognizerProcessFrame(benchmark::State& state) {
    const std::vector<replay::ScriptFrame> script = BusyScript();
    BenchEngine engine;
    engine.EnableLogging(false);
    auto recognizer = std::make_shared<R>(&engine);
    recognizer->EnableLogging(false);
    engine.SetProperty<bool>(std::string("THREE_FINGER_DRAG_ENABLE"), true);
    GestureInfo info;
    TimeScriptPasses(state, engine, script, [&](const TouchFramePtr& frame) {
        recognizer->ProcessFrame(frame, info);
        if (info.status == gestureTracking && info.confidence >= info.startThreshold) recognizer->StartGesture(frame);
        benchmark::DoNotOptimize(info);
    });
}

// The floor of the passes above: the same frames built and pushed, no recognizer.
void BM_ScriptPassFramesOnly(benchmark::State& state) { bench::TimeScriptPassesFramesOnly(state, BusyScript()); }
BENCHMARK(BM_ScriptPassFramesOnly);

BENCHMARK_TEMPLATE(BM_RecognizerProcessFrame, TwoFingerZoomRecognizer);
BENCHMARK_TEMPLATE(BM_RecognizerProcessFrame, TwoFingerRotateRecognizer);
BENCHMARK_TEMPLATE(BM_RecognizerProcessFrame, FourFingerSpreadPinchRecognizer);
BENCHMARK_TEMPLATE(BM_RecognizerProcessFrame, TwoFingerBackPlateRecognizer);
BENCHMARK_TEMPLATE(BM_RecognizerProcessFrame, TwoFingerHorzSwipeRecognizer);
BENCHMARK_TEMPLATE(BM_RecognizerProcessFrame, TwoFingerVertSwipeRecognizer);
BENCHMARK_TEMPLATE(BM_RecognizerProcessFrame, ThreeFingerHorzSwipeRecognizer);
BENCHMARK_TEMPLATE(BM_RecognizerProcessFrame, ThreeFingerVertSwipeRecognizer);
BENCHMARK_TEMPLATE(BM_RecognizerProcessFrame, ThreeFingerHorzSwipeRecognizerWindows);
BENCHMARK_TEMPLATE(BM_RecognizerProcessFrame, ThreeFingerVertSwipeRecognizerWindows);
BENCHMARK_TEMPLATE(BM_RecognizerProcessFrame, FourFingerHorzSwipeRecognizer);
BENCHMARK_TEMPLATE(BM_RecognizerProcessFrame, FourFingerVertSwipeRecognizer);
BENCHMARK_TEMPLATE(BM_RecognizerProcessFrame, FourFingerHorzSwipeRecognizerTouchPad);
BENCHMARK_TEMPLATE(BM_RecognizerProcessFrame, FourFingerVertSwipeRecognizerTouchPad);
BENCHMARK_TEMPLATE(BM_RecognizerProcessFrame, OneFingerHorizontalSwipe);
BENCHMARK_TEMPLATE(BM_RecognizerProcessFrame, ThreeFingerDrag);
BENCHMARK_TEMPLATE(BM_RecognizerProcessFrame, OneFingerEdgeRecognizerTouchPad);
BENCHMARK_TEMPLATE(BM_RecognizerProcessFrame, OneFingerLeftEdgeRecognizerMouse);
BENCHMARK_TEMPLATE(BM_RecognizerProcessFrame, OneFingerRightEdgeRecognizerMouse);
BENCHMARK_TEMPLATE(BM_RecognizerProcessFrame, TwoFingerHorzEdgeSwipeRecognizer);

// Time per report of a product engine with every recognizer its factory creates.
void BM_ProductEnginePerReport(benchmark::State& state) { bench::TimeProductEnginePerReport(state, BusyScript()); }
BENCHMARK(BM_ProductEnginePerReport)->Arg(ProductRavik)->Arg(ProductDoltra)->Arg(ProductVunel)->Arg(ProductKesho);

} // namespace
