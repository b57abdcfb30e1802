#pragma once
// Reports a second finger put down within 50 ms after the first, taller and
// lower than it; then waits for all fingers to lift.

#include <cstdint>

#include "CrossPlatform/GestureLibrary/Logger.h"
#include "CrossPlatform/GestureLibrary/TouchFrame.h"

namespace gesture {

class TwoFingersDownDetector : public Logger {
public:
    enum State { FingersLifted = 0, OneFingerDown = 1, RequiresLiftOff = 2 };

    explicit TwoFingersDownDetector(GestureEngineImpl* engine) : Logger(engine) {}
    void Event(const TouchFramePtr& frame, bool& detected);
    State CurrentState() const { return m_state; }

private:
    static constexpr uint64_t kMaximumDelayMs = 50;

    State m_state = FingersLifted;
    uint64_t m_arrival = 0;
    TouchPoint m_firstFinger;
};

} // namespace gesture
