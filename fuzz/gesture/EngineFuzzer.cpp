// Feeds any reports, with any lengths and times, through the facade of one
// product's engine and checks the results it hands back.

#include <cmath>
#include <cstdlib>

#include "CrossPlatform/GestureLibrary/GestureEngine.h"
#include "fuzz/gesture/FuzzInput.h"

namespace {

// Both counts are tested against their limits before either loop, because they bound the indexing
// into the points and gestures of the results.
void Check(const gesture::GestureResults& results) {
    if (results.pointCount > gesture::kMaxResultPoints || results.gestureCount > gesture::kMaxResultGestures) {
        std::abort();
    }
    for (uint64_t i = 0; i < results.pointCount; ++i) {
        const gesture::TouchPoint& p = results.points[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.width) || !std::isfinite(p.height)) {
            std::abort();
        }
    }
    for (uint64_t i = 0; i < results.gestureCount; ++i) {
        // A gesture handed back may carry any status except tracking.
        if (results.gestures[i].status == gesture::gestureTracking) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gesture::fuzz::ReportReader reader(data, size);
    const uint8_t selector = reader.Byte();
    // One byte picks both product and surface: the remainder by 5 is the product, the quotient
    // modulo 6 the surface. Selector 13 gives product 3 and surface 2. Empty input reads as
    // selector 0.
    gesture::GestureEnginePtr engine(gesture::GestureEngine::CreateEngine(static_cast<gesture::eProductId>(selector % 5)));
    // Geometry: the products' usual surfaces, or a degenerate one.
    static const gesture::TouchDeviceInfo kSurfaces[] = {
        {3000, 2000, 600, 600, 1, 10, -1}, {2835, 2356, 600, 600, 1, 10, -1}, {1258, 1428, 600, 600, 1, 10, -1},
        {0, 0, 0, 0, 2, 10, -1},           {-1, -1, -1, -1, 0, -1, -1},       {100, 20000, 100, 5000, 3, 10, -1}};
    engine->SetTouchDeviceInfo(kSurfaces[(selector / 5) % 6]);
    static char traceChars[4096];
    gesture::GeFixedString trace{traceChars, sizeof traceChars, 0};
    engine->SetTraceBuffer(&trace);

    uint64_t timeNs = 1000000000ull;
    const uint8_t* report = nullptr;
    uint32_t length = 0;
    gesture::GestureResults results;
    while (reader.Next(report, length)) {
        // Time advances by 0 to 16 ms and never runs backwards. Lengths 0 and 17 add nothing, so
        // two reports can share a timestamp.
        timeNs += (length % 17) * 1000000ull;
        engine->ProcessReport(timeNs, length == 0 ? nullptr : report, length, results);
        Check(results);
        // The engine keeps a pointer to this one trace string, so emptying it here gives each
        // report the whole buffer again.
        trace.length = 0;
    }
    return 0;
}
