// Reports per second through each product engine on a five-finger script
// (four on product 2, whose reports carry four slots), with the median and
// 99th-percentile time per report over all passes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "CrossPlatform/GestureLibrary/GestureEngine.h"
#include "CrossPlatform/GestureLibrary/replay/ReportEncoder.h"

namespace {

using namespace gesture;
using namespace gesture::replay;

std::vector<TimedReport> FiveFingerReports(eProductId product, TouchDeviceInfo& surface) {
    auto encoder = ReportEncoder::ForProduct(product, 0);
    surface = encoder->Surface();
    const int fingers = product == ProductKesho ? 4 : 5;
    std::vector<TimedReport> reports;
    uint64_t time = 1000;
    for (int touch = 0; touch < 20; ++touch) {
        for (int i = 0; i < 50; ++i) {
            ScriptFrame frame;
            frame.timeMs = time;
            time += 33;
            for (int k = 0; k < fingers; ++k) {
                frame.fingers.push_back({k + 1, 0.15 + 0.15 * k + 0.002 * i, 0.3 + 0.02 * (k % 2) + 0.003 * i, 6, 7});
            }
            for (auto& r : encoder->Encode(frame)) reports.push_back(std::move(r));
        }
        ScriptFrame lift;
        lift.timeMs = time;
        time += 100;
        for (auto& r : encoder->Encode(lift)) reports.push_back(std::move(r));
    }
    return reports;
}

void BM_ReportsThroughEngine(benchmark::State& state) {
    const auto product = static_cast<eProductId>(state.range(0));
    TouchDeviceInfo surface;
    const std::vector<TimedReport> reports = FiveFingerReports(product, surface);
    GestureEnginePtr engine(GestureEngine::CreateEngine(product));
    engine->SetTouchDeviceInfo(surface);
    GestureResults results;
    std::vector<double> perReport;
    perReport.reserve(reports.size());
    uint64_t offset = 0;
    for (auto _ : state) {
        // The percentiles are taken over every pass, not the last one alone.
        for (const TimedReport& r : reports) {
            const auto start = std::chrono::steady_clock::now();
            engine->ProcessReport((r.timeMs + offset) * 1000000ull, r.bytes.empty() ? nullptr : r.bytes.data(),
                                  static_cast<uint32_t>(r.bytes.size()), results);
            perReport.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
        }
        offset += reports.back().timeMs + 1000;
        benchmark::DoNotOptimize(results);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * reports.size()));
    std::sort(perReport.begin(), perReport.end());
    state.counters["p50_ns"] = perReport[perReport.size() / 2];
    state.counters["p99_ns"] = perReport[perReport.size() * 99 / 100];
}

BENCHMARK(BM_ReportsThroughEngine)->DenseRange(0, 4)->ArgName("product")->Unit(benchmark::kMillisecond);

} // namespace
