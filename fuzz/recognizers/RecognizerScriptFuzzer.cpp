// Decodes finger scripts from the fuzzer's bytes, turns them into a product's
// raw reports and runs them through that product's engine with all its
// recognizers; every result must keep the engine's invariants.
//
// Layout: one byte selects the product; then per frame one byte of time step
// (ms), one byte of finger count (low 3 bits, at most 5) and flags (click,
// lifted, moving), and per finger three bytes: id (1..10), x, y (0..255 over
// the surface).

#include <cmath>
#include <cstdlib>

#include "CrossPlatform/GestureLibrary/GestureEngine.h"
#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"
#include "CrossPlatform/GestureLibrary/replay/ReportEncoder.h"

namespace {

using namespace gesture;

bool Finite(double v) { return std::isfinite(v); }

void Check(const GestureResults& results) {
    if (results.pointCount > kMaxResultPoints || results.gestureCount > kMaxResultGestures) std::abort();
    for (uint64_t i = 0; i < results.gestureCount; ++i) {
        const GestureInfo& g = results.gestures[i];
        if (g.status == gestureTracking) std::abort();
        const double fields[] = {g.confidence, g.startThreshold, g.winFactor, g.x,           g.y,
                                 g.deltaX,     g.deltaY,         g.velocityX, g.velocityY, g.angle,
                                 g.zoomFactor, g.progress,       g.surfaceSize};
        for (double v : fields) {
            if (!Finite(v)) std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const auto product = static_cast<eProductId>(data[0] % 5);
    auto encoder = replay::ReportEncoder::ForProduct(product, 0);
    GestureEnginePtr engine(GestureEngine::CreateEngine(product));
    engine->SetTouchDeviceInfo(encoder->Surface());
    static char traceChars[4096];
    GeFixedString trace{traceChars, sizeof traceChars, 0};
    engine->SetTraceBuffer(&trace);

    size_t at = 1;
    uint64_t time = 1000;
    uint64_t lastFrameTime = 0;
    GestureResults results;
    while (at + 2 <= size) {
        replay::ScriptFrame frame;
        time += data[at] % 64;
        frame.timeMs = time;
        const uint8_t head = data[at + 1];
        at += 2;
        const int count = std::min(head & 0x07, 5);
        frame.click = (head & 0x08) != 0;
        frame.lifted = (head & 0x10) != 0;
        frame.moving = (head & 0x20) != 0;
        for (int k = 0; k < count && at + 3 <= size; ++k, at += 3) {
            replay::ScriptFinger finger;
            finger.id = 1 + data[at] % 10;
            finger.x = data[at + 1] / 255.0;
            finger.y = data[at + 2] / 255.0;
            frame.fingers.push_back(finger);
        }
        for (const replay::TimedReport& r : encoder->Encode(frame)) {
            engine->ProcessReport(r.timeMs * 1000000ull, r.bytes.empty() ? nullptr : r.bytes.data(),
                                  static_cast<uint32_t>(r.bytes.size()), results);
            Check(results);
            // Within a touch the frames' time never goes backwards.
            const TouchFramePtr current = engine->Engine().CurrentFrame();
            if (!current || current->PointCount() == 0) {
                lastFrameTime = 0;
            } else {
                if (current->TimeStamp() < lastFrameTime) std::abort();
                lastFrameTime = current->TimeStamp();
            }
            trace.length = 0;
        }
    }
    return 0;
}
