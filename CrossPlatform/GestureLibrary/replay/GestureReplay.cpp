#include "CrossPlatform/GestureLibrary/replay/GestureReplay.h"

#include <cmath>
#include <cstdio>

#include "CrossPlatform/GestureLibrary/GestureEngine.h"
#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"
#include "CrossPlatform/GestureLibrary/StringFormat.h"
#include "CrossPlatform/GestureLibrary/replay/ReportEncoder.h"

namespace gesture::replay {

namespace {

// Six decimals, without a negative zero.
std::string Num(double v) {
    if (std::fabs(v) < 5e-7) v = 0.0;
    return string_format("%.6f", v);
}

std::string PointText(const TouchPoint& p) {
    std::string flags;
    if (p.resting) flags += 'R';
    if (p.rejected) flags += 'X';
    if (p.thumb) flags += 'T';
    if (p.rejectionReasons != 0) flags += string_format("%u", p.rejectionReasons);
    return string_format("%d:%s,%s,%s,%s%s%s", p.fingerId, Num(p.x).c_str(), Num(p.y).c_str(), Num(p.width).c_str(),
                         Num(p.height).c_str(), flags.empty() ? "" : "/", flags.c_str());
}

std::string GestureText(const GestureInfo& g) {
    return string_format(
        "  %s %s%s dir=%s conf=%s thr=%s x=%s y=%s dx=%s dy=%s vx=%s vy=%s angle=%s zoom=%s progress=%s callback=%u "
        "hint=%u failure=%s",
        GestureEngine::GetGestureName(g.gestureId), GestureEngine::GetGestureStatus(g.status),
        g.tracking ? " tracking" : "", GestureEngine::GetGestureDirection(g.initialDirection), Num(g.confidence).c_str(),
        Num(g.startThreshold).c_str(), Num(g.x).c_str(), Num(g.y).c_str(), Num(g.deltaX).c_str(),
        Num(g.deltaY).c_str(), Num(g.velocityX).c_str(), Num(g.velocityY).c_str(), Num(g.angle).c_str(),
        Num(g.zoomFactor).c_str(), Num(g.progress).c_str(), g.callbackDelay, g.hint,
        GestureEngine::GetFailureString(g.failure)) +
           (g.gestureId == GestureFlick ? string_format(" fingers=%u", g.flickFingerCount) : std::string());
}

bool Finite(const GestureInfo& g) {
    for (double v : {g.confidence, g.startThreshold, g.winFactor, g.x, g.y, g.deltaX, g.deltaY, g.velocityX,
                     g.velocityY, g.angle, g.zoomFactor, g.progress, g.surfaceSize}) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

// Sets one property by name in its own type; false when the engine has none.
bool Apply(GestureEngine& engine, const ScriptSetting& setting) {
    const SEngineProperty* known = engine.Engine().FindProperty(setting.name);
    if (known == nullptr) return false;
    SEngineProperty request = *known;
    request.realValue = setting.value;
    request.intValue = static_cast<int32_t>(setting.value);
    request.boolValue = setting.value != 0.0;
    return engine.SetProperty(request);
}

} // namespace

ReplayOutcome Replay(eProductId product, const FingerScript& script) {
    ReplayOutcome outcome;
    GestureEnginePtr engine(GestureEngine::CreateEngine(product));
    std::unique_ptr<ReportEncoder> encoder = ReportEncoder::ForProduct(product, script.deviceClockStart);
    if (!engine || !encoder) {
        outcome.violations.push_back("no engine for this product");
        return outcome;
    }
    engine->SetTouchDeviceInfo(encoder->Surface());
    GestureResults results;
    uint64_t lastTime = 0;
    bool touching = false;
    for (const ScriptFrame& frame : script.frames) {
        for (const ScriptSetting& setting : frame.settings) {
            if (!Apply(*engine, setting)) outcome.violations.push_back("no property " + setting.name);
        }
        for (const TimedReport& report : encoder->Encode(frame)) {
            ++outcome.reports;
            const uint8_t* bytes = report.bytes.empty() ? nullptr : report.bytes.data();
            const bool processed = engine->ProcessReport(report.timeMs * 1000000ull, bytes,
                                                         static_cast<uint32_t>(report.bytes.size()), results);
            if (!processed) continue;
            ++outcome.frames;
            std::string line = string_format("frame %u t=%llu", results.frameNumber,
                                             static_cast<unsigned long long>(results.timeStamp));
            if (results.synthetic) line += " synthetic";
            if (results.clicking) line += " clicking";
            if (results.lifted) line += " lifted";
            if (results.moving) line += " moving";
            line += " points:";
            const std::string where = string_format("frame %u: ", results.frameNumber);
            if (results.pointCount > kMaxResultPoints) outcome.violations.push_back(where + "more than 10 points");
            for (uint64_t i = 0; i < results.pointCount && i < kMaxResultPoints; ++i) {
                const TouchPoint& p = results.points[i];
                if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.width) || !std::isfinite(p.height)) {
                    outcome.violations.push_back(where + "point not finite");
                }
                line += " " + PointText(p);
            }
            outcome.lines.push_back(line);
            if (results.gestureCount > kMaxResultGestures) outcome.violations.push_back(where + "more than 15 records");
            for (uint64_t i = 0; i < results.gestureCount && i < kMaxResultGestures; ++i) {
                const GestureInfo& g = results.gestures[i];
                if (g.status == gestureTracking) outcome.violations.push_back(where + "status 1 reported");
                if (!Finite(g)) outcome.violations.push_back(where + "gesture field not finite");
                outcome.lines.push_back(GestureText(g));
            }
            if (touching && results.timeStamp < lastTime) outcome.violations.push_back(where + "time went backwards");
            lastTime = results.timeStamp;
            touching = results.pointCount > 0;
        }
    }
    return outcome;
}

} // namespace gesture::replay
