#pragma once
// The engine's millisecond clock. It reads CLOCK_MONOTONIC unless a test hands
// in its own clock.

#include <cstdint>

namespace gesture {

class MonotonicClock {
public:
    virtual ~MonotonicClock() = default;
    virtual uint64_t NowNanoseconds() const = 0;
};

// Milliseconds of the current clock.
uint64_t GetTickCount();

// Replaces the clock for the lifetime of the object (tests); restores the
// previous one afterwards.
class ScopedClockOverride {
public:
    explicit ScopedClockOverride(const MonotonicClock& clock);
    ~ScopedClockOverride();
    ScopedClockOverride(const ScopedClockOverride&) = delete;
    ScopedClockOverride& operator=(const ScopedClockOverride&) = delete;

private:
    const MonotonicClock* m_previous;
};

// A clock that only moves when told to.
class ManualClock : public MonotonicClock {
public:
    uint64_t NowNanoseconds() const override { return m_nanoseconds; }
    void SetMilliseconds(uint64_t ms) { m_nanoseconds = ms * 1000000ull; }
    void AdvanceMilliseconds(uint64_t ms) { m_nanoseconds += ms * 1000000ull; }

private:
    uint64_t m_nanoseconds = 0;
};

} // namespace gesture
