#pragma once
// An engine driven frame by frame from readable finger lists, for recognizer
// tests: the real arbitration runs over the recognizers a test installs, time
// is whatever the script says (no clock is read), and every result and trace
// line can be inspected afterwards.

#include <gtest/gtest.h>

#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"
#include "CrossPlatform/GestureLibrary/RecognizerProperties.h"
#include "CrossPlatform/GestureLibrary/TouchFrameCRTP.h"

namespace gesture::testing {

// A frame whose device flags a test sets directly.
class ScriptFrame : public TouchFrame_CRTP<ScriptFrame, TouchFrame> {
public:
    using TouchFrame_CRTP::TouchFrame_CRTP;

    bool ProcessReport(uint64_t, const uint8_t*, uint32_t) override { return false; }
    uint32_t TimeStampResolution() const override { return 1; }
    uint32_t NumberOfTouchPointsPerReport() const override { return kMaxTouchPoints; }
    uint32_t GetSamplingPeriod() const override { return samplingPeriod; }
    void SetFlags(bool clicking, bool lifted, bool moving) {
        SetClicking(clicking);
        SetLifted(lifted);
        SetMoving(moving);
    }

    uint32_t samplingPeriod = 8;
};

struct Finger {
    int id;
    double x;
    double y;
    bool resting = false;
    bool rejected = false;  // kept aside as the engine's rejectors would
    double w = 5.0;
    double h = 5.0;
    bool flagged = false;  // marked rejected but left in the frame
};

struct FrameFlags {
    bool clicking = false;
    bool lifted = false;
    bool moving = false;
};

class HarnessEngine : public GestureEngineImpl {
public:
    HarnessEngine() {
        SetPool(std::make_shared<Pool>(sizeof(ScriptFrame), 256));
        SetTouchDeviceInfo({2000, 1000, 500, 500, 1, -1, -1});
        m_trace.chars = m_traceChars.data();
        m_trace.capacity = m_traceChars.size();
        SetTraceBuffer(&m_trace);
    }
    eProductId GetProductId() const override { return ProductDoltra; }
    int MaximumNumberOfTouchPoints() const override { return kMaxTouchPoints; }

    template <class R, class... Args>
    std::shared_ptr<R> Add(Args&&... args) {
        auto r = std::make_shared<R>(this, std::forward<Args>(args)...);
        m_pending.push_back(r);
        return r;
    }
    void Install() {
        AddRecognizers(m_pending);
        m_pending.clear();
    }

    // Builds the frame of time t, runs the recognizers and arbitration over it.
    const GestureResults& Feed(uint64_t t, std::initializer_list<Finger> fingers, FrameFlags flags = {}) {
        return Feed(t, std::vector<Finger>(fingers), flags);
    }
    const GestureResults& Feed(uint64_t t, const std::vector<Finger>& fingers, FrameFlags flags = {}) {
        const TouchFramePtr frame = Push(t, fingers, flags);
        results = GestureResults{};
        results.timeStamp = t;
        ProcessFrame(frame, results);
        return results;
    }
    // Builds the frame of time t and makes it the current one, running nothing.
    TouchFramePtr Push(uint64_t t, const std::vector<Finger>& fingers, FrameFlags flags = {}) {
        auto frame = MakePooledFrame<ScriptFrame>(FrameCounterRef(), this);
        auto* script = static_cast<ScriptFrame*>(frame.get());
        script->SetFlags(flags.clicking, flags.lifted, flags.moving);
        for (const Finger& f : fingers) {
            TouchPoint p;
            p.fingerId = static_cast<int16_t>(f.id);
            p.x = f.x;
            p.y = f.y;
            p.width = f.w;
            p.height = f.h;
            p.resting = f.resting;
            p.rejected = f.rejected;
            frame->AddPoint(p);
        }
        frame->SetTimeStamp(t);
        const TouchFramePtr previous = CurrentFrame();
        AddFrameToCircularBuffer(frame);
        frame->CalculateDisplacementVectors(previous);
        frame->RemoveRejectedFingers(true);
        for (const Finger& f : fingers) {
            if (f.flagged) frame->SetRejectedFinger(f.id, true);
        }
        return frame;
    }
    // The record reported for a gesture in the last frame, or none.
    const GestureInfo* Reported(eGestureId gesture) const {
        for (uint64_t i = 0; i < results.gestureCount; ++i) {
            if (results.gestures[i].gestureId == gesture) return &results.gestures[i];
        }
        return nullptr;
    }
    std::string TraceText() const {
        std::string text;
        for (size_t i = 0; i < m_trace.length; ++i) {
            const char c = m_traceChars[i];
            if (c == '\0') {
                i += 2;
                continue;
            }
            text += c;
        }
        return text;
    }
    bool Traced(const std::string& text) const { return TraceText().find(text) != std::string::npos; }
    void ClearTrace() { m_trace.length = 0; }

    GestureResults results;

private:
    std::vector<RecognizerPtr> m_pending;
    std::vector<char> m_traceChars = std::vector<char>(1 << 22);
    GeFixedString m_trace;
};

// Every entry of a class's table is in the registry as the table says.
inline void ExpectRegistered(const GestureEngineImpl& engine, std::span<const PropertySpec> table, eGestureId owner,
                             uint32_t idBase = 0, const std::string& word = {}) {
    for (const PropertySpec& spec : table) {
        const std::string name = FillNameWord(spec.name, word);
        SCOPED_TRACE(name);
        const SEngineProperty* p = engine.FindProperty(name);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->id, idBase + spec.id);
        EXPECT_EQ(p->type, spec.type);
        EXPECT_EQ(p->gesture, owner);
        EXPECT_EQ(p->exposed, spec.monitored);
        EXPECT_EQ(p->chart, spec.chart);
        EXPECT_EQ(p->description, FillNameWord(spec.description, word));
        switch (spec.type) {
        case PropertyReal:
            EXPECT_EQ(p->realValue, spec.defaultValue);
            EXPECT_EQ(p->realMin, spec.minimum);
            EXPECT_EQ(p->realMax, spec.maximum);
            break;
        case PropertyInteger:
            EXPECT_EQ(p->intValue, static_cast<int>(spec.defaultValue));
            EXPECT_EQ(p->intMin, static_cast<int>(spec.minimum));
            EXPECT_EQ(p->intMax, static_cast<int>(spec.maximum));
            break;
        case PropertyBoolean:
            EXPECT_EQ(p->boolValue, spec.defaultValue != 0.0);
            break;
        }
    }
}

} // namespace gesture::testing
