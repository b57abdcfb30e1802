#pragma once
// The time per report of a product's whole engine (every recognizer its factory creates)
// over a finger script encoded as that product's reports, with its median and 99th
// percentile over every pass. The benchmark's argument is the product id.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "CrossPlatform/GestureLibrary/GestureEngine.h"
#include "CrossPlatform/GestureLibrary/replay/ReportEncoder.h"

namespace gesture::bench {

inline void TimeProductEnginePerReport(benchmark::State& state, const std::vector<replay::ScriptFrame>& script) {
    const auto product = static_cast<eProductId>(state.range(0));
    auto encoder = replay::ReportEncoder::ForProduct(product, 0);
    std::vector<replay::TimedReport> reports;
    for (const auto& frame : script) {
        for (auto& r : encoder->Encode(frame)) reports.push_back(std::move(r));
    }
    GestureEnginePtr engine(GestureEngine::CreateEngine(product));
    engine->SetTouchDeviceInfo(encoder->Surface());
    GestureResults results;
    std::vector<double> perReport;
    uint64_t offset = 0;
    for (auto _ : state) {
        // The percentiles are taken over every pass, not the last one alone.
        for (const auto& r : reports) {
            const auto start = std::chrono::steady_clock::now();
            engine->ProcessReport((r.timeMs + offset) * 1000000ull, r.bytes.empty() ? nullptr : r.bytes.data(),
                                  static_cast<uint32_t>(r.bytes.size()), results);
            perReport.push_back(
                std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
        }
        offset += 1000000;
    }
    std::sort(perReport.begin(), perReport.end());
    if (!perReport.empty()) {
        state.counters["p50_ns"] = perReport[perReport.size() / 2];
        state.counters["p99_ns"] = perReport[perReport.size() * 99 / 100];
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * reports.size()));
}

}  // namespace gesture::bench
