/*
 * Runs a finger script through a gesture engine and returns a text trace plus a list of broken
 * expectations. Replay creates the engine and a matching encoder, applies each frame's settings,
 * encodes the frame into reports and passes them to Replayer::Feed. Feed calls the engine and,
 * when that succeeds, Record writes one line for the frame and one per gesture. The delay Feed
 * returns drives the agent callbacks, which Replay slots in between reports by host time.
 */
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
    // Half of the last printed digit: -0.0000003 would otherwise print as -0.000000 and differ
    // from plain zero when traces are compared as text.
    if (std::fabs(v) < 5e-7) v = 0.0;
    return string_format("%.6f", v);
}

// Flags follow the size after a slash, in the order R, X, T, then the reasons number: a rejected
// thumb with reasons 2 ends in /XT2, and a touch without flags has no slash.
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

// Also covers winFactor and surfaceSize, which GestureText does not print.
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
    // The copy keeps the property's other fields, and all three value fields are filled, so its
    // type need not be looked at here. 2.7 gives real 2.7, integer 2 and true.
    SEngineProperty request = *known;
    request.realValue = setting.value;
    request.intValue = static_cast<int32_t>(setting.value);
    request.boolValue = setting.value != 0.0;
    return engine.SetProperty(request);
}

} // namespace

namespace {

// Feeds reports to one engine and records what it makes of them.
class Replayer {
public:
    Replayer(GestureEngine& engine, ReplayOutcome& outcome) : m_engine(engine), m_outcome(outcome) {}

    // One report at host time timeMs (none: the empty report of an agent's
    // callback); answers the callback delay the frame's results ask for (0: none).
    uint32_t Feed(uint64_t timeMs, const std::vector<uint8_t>* bytes, bool callback) {
        // Counts every report, while frames counts only those the engine accepts.
        ++m_outcome.reports;
        const uint8_t* data = bytes != nullptr && !bytes->empty() ? bytes->data() : nullptr;
        const uint32_t length = bytes != nullptr ? static_cast<uint32_t>(bytes->size()) : 0;
        // Milliseconds become nanoseconds: 16 gives 16000000. Returning 0 here clears any pending
        // callback, since Replay passes the answer to request.
        if (!m_engine.ProcessReport(timeMs * 1000000ull, data, length, m_results)) return 0;
        ++m_outcome.frames;
        Record(callback);
        uint32_t delay = 0;
        // The second bound holds the loop to kMaxResultGestures records whatever count the engine
        // gives. Of delays 0, 40 and 15 the answer is 15.
        for (uint64_t i = 0; i < m_results.gestureCount && i < kMaxResultGestures; ++i) {
            const uint32_t d = m_results.gestures[i].callbackDelay;
            if (d != 0 && (delay == 0 || d < delay)) delay = d;
        }
        return delay;
    }

private:
    // A broken expectation is noted as a violation and the frame is still written, so the trace
    // goes on past it.
    void Record(bool callback) {
        const GestureResults& results = m_results;
        std::string line = string_format("frame %u t=%llu", results.frameNumber,
                                         static_cast<unsigned long long>(results.timeStamp));
        if (callback) line += " callback";
        if (results.synthetic) line += " synthetic";
        if (results.clicking) line += " clicking";
        if (results.lifted) line += " lifted";
        if (results.moving) line += " moving";
        line += " points:";
        const std::string where = string_format("frame %u: ", results.frameNumber);
        if (results.pointCount > kMaxResultPoints) m_outcome.violations.push_back(where + "more than 10 points");
        for (uint64_t i = 0; i < results.pointCount && i < kMaxResultPoints; ++i) {
            const TouchPoint& p = results.points[i];
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.width) || !std::isfinite(p.height)) {
                m_outcome.violations.push_back(where + "point not finite");
            }
            line += " " + PointText(p);
        }
        m_outcome.lines.push_back(line);
        if (results.gestureCount > kMaxResultGestures) m_outcome.violations.push_back(where + "more than 15 records");
        for (uint64_t i = 0; i < results.gestureCount && i < kMaxResultGestures; ++i) {
            const GestureInfo& g = results.gestures[i];
            if (g.status == gestureTracking) m_outcome.violations.push_back(where + "status 1 reported");
            if (!Finite(g)) m_outcome.violations.push_back(where + "gesture field not finite");
            m_outcome.lines.push_back(GestureText(g));
        }
        // Compared only when the previous frame had points, so a clock that restarts between
        // touches is no violation. It must run before the next two lines replace the values it
        // reads.
        if (m_touching && results.timeStamp < m_lastTime) m_outcome.violations.push_back(where + "time went backwards");
        m_lastTime = results.timeStamp;
        m_touching = results.pointCount > 0;
    }

    GestureEngine& m_engine;
    ReplayOutcome& m_outcome;
    GestureResults m_results;
    uint64_t m_lastTime = 0;
    bool m_touching = false;
};

// Callbacks the agent makes after a script's last report, at most.
constexpr int kTrailingCallbacks = 16;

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
    Replayer replayer(*engine, outcome);
    // As the agent: an empty report when a requested delay runs out before the next real report.
    uint64_t callbackAt = 0;  // host time, ms; 0: none pending
    // The latest answer replaces any pending callback, and a delay of 0 clears it. Without
    // agentCallbacks callbackAt stays 0 and neither callback loop runs.
    auto request = [&](uint64_t now, uint32_t delay) {
        if (script.agentCallbacks) callbackAt = delay != 0 ? now + delay : 0;
    };
    for (const ScriptFrame& frame : script.frames) {
        for (const ScriptSetting& setting : frame.settings) {
            if (!Apply(*engine, setting)) outcome.violations.push_back("no property " + setting.name);
        }
        for (const TimedReport& report : encoder->Encode(frame)) {
            // A callback may ask for another, hence the loop. If a report at 100 and each callback
            // ask for 20, callbacks run at 120 and 140, and the one due at 160 is replaced by the
            // answer to a report at 150. A callback due in the same millisecond as a report goes
            // first. The frame's settings are already applied when these callbacks run.
            while (callbackAt != 0 && callbackAt <= report.timeMs) {
                const uint64_t at = callbackAt;
                request(at, replayer.Feed(at, nullptr, true));
            }
            request(report.timeMs, replayer.Feed(report.timeMs, &report.bytes, false));
        }
    }
    // The count is capped because an engine that asks again after each callback would keep this
    // loop going forever.
    for (int k = 0; k < kTrailingCallbacks && callbackAt != 0; ++k) {
        const uint64_t at = callbackAt;
        request(at, replayer.Feed(at, nullptr, true));
    }
    return outcome;
}

} // namespace gesture::replay
