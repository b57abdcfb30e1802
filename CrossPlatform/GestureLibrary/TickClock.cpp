/*
 * Reads time through a replaceable clock pointer, which starts at the system's monotonic clock.
 */
#include "CrossPlatform/GestureLibrary/TickClock.h"

#include <ctime>

namespace gesture {

namespace {
class SystemMonotonicClock : public MonotonicClock {
public:
    uint64_t NowNanoseconds() const override {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
    }
};

const SystemMonotonicClock gSystemClock;
const MonotonicClock* gCurrentClock = &gSystemClock;
} // namespace

// The division drops the remainder: 1,999,999 ns reads as 1 ms.
uint64_t GetTickCount() { return gCurrentClock->NowNanoseconds() / 1000000ull; }

// Only the address is kept, so the clock must outlive the override. Nested overrides must end in
// reverse order to restore correctly.
ScopedClockOverride::ScopedClockOverride(const MonotonicClock& clock) : m_previous(gCurrentClock) {
    gCurrentClock = &clock;
}

ScopedClockOverride::~ScopedClockOverride() { gCurrentClock = m_previous; }

} // namespace gesture
