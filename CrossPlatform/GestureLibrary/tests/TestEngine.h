#pragma once
// A minimal engine for tests: product 0's frame, no recognizers unless a test
// adds some, a trace buffer the test can read.

#include <string>
#include <vector>

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"
#include "CrossPlatform/GestureLibrary/RavikTouchFrame.h"

namespace gesture::testing {

class TestEngine : public GestureEngineImpl {
public:
    TestEngine() {
        SetPool(std::make_shared<Pool>(sizeof(RavikTouchFrame), 64));
        SetWorkingFrame(MakePooledFrame<RavikTouchFrame>(FrameCounterRef(), this));
        m_trace.chars = m_traceChars.data();
        m_trace.capacity = m_traceChars.size();
        SetTraceBuffer(&m_trace);
    }
    ~TestEngine() override = default;
    eProductId GetProductId() const override { return ProductRavik; }
    int MaximumNumberOfTouchPoints() const override { return 4; }

    using GestureEngineImpl::AddRejector;
    using GestureEngineImpl::FramePool;
    using GestureEngineImpl::FrameCounterRef;

    // Every trace entry's text, joined.
    std::string TraceText() const {
        std::string text;
        for (size_t i = 0; i < m_trace.length; ++i) {
            const char c = m_traceChars[i];
            if (c == '\0') {
                i += 2;  // level letter and colon
                continue;
            }
            text += c;
        }
        return text;
    }
    void ClearTrace() { m_trace.length = 0; }

private:
    std::vector<char> m_traceChars = std::vector<char>(1 << 20);
    GeFixedString m_trace;
};

inline TouchPoint MakePoint(int id, double x, double y, double w = 5, double h = 5) {
    TouchPoint p;
    p.fingerId = static_cast<int16_t>(id);
    p.x = x;
    p.y = y;
    p.width = w;
    p.height = h;
    return p;
}

} // namespace gesture::testing
