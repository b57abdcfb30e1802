#pragma once
// The frame clock of the touch mice: the frame time advances by a report period
// that is trimmed by 10 microseconds per frame towards the host clock.

#include <cstdint>

namespace gesture {

struct TouchMouseClock {
    static constexpr uint32_t kStepMicros = 10;
    static constexpr uint32_t kSlowestMicros = 20000;
    static constexpr uint32_t kFastestMicros = 10000;

    uint32_t reportPeriodMicros;
    uint32_t periodRemainderMicros = 0;

    // The next frame time after frameTime, given the host time.
    uint64_t Advance(uint64_t frameTime, uint64_t hostTime) {
        const uint32_t sum = periodRemainderMicros + reportPeriodMicros;
        const uint64_t next = frameTime + sum / 1000;
        periodRemainderMicros = sum % 1000;
        if (next > hostTime) {
            if (reportPeriodMicros >= kFastestMicros) reportPeriodMicros -= kStepMicros;
        } else if (next < hostTime) {
            if (reportPeriodMicros <= kSlowestMicros) reportPeriodMicros += kStepMicros;
        }
        return next;
    }
    // Restarts from the host clock.
    uint64_t Restart(uint64_t hostTime) {
        periodRemainderMicros = 0;
        return hostTime;
    }
};

} // namespace gesture
