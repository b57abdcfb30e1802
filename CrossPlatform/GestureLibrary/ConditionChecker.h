#pragma once
// Confirms a condition only once it has held without a break for at least
// Duration milliseconds. Time stamps are unsigned 32-bit milliseconds; the
// difference is taken unsigned, so a wrapped clock still measures forwards.

#include <cstdint>

namespace gesture {

template <uint32_t Duration>
class ConditionChecker {
public:
    enum ePhase : uint32_t { Idle = 0, Pending = 1, Confirmed = 2 };

    bool ConditionChecked(uint32_t time, bool condition) {
        switch (m_phase) {
        case Idle:
            if (condition) {
                m_phase = Pending;
                m_startTime = time;
            }
            return false;
        case Pending:
            if (!condition) {
                m_phase = Idle;
                return false;
            }
            if (static_cast<uint32_t>(time - m_startTime) < Duration) return false;
            m_phase = Confirmed;
            return true;
        case Confirmed:
            if (condition) return true;
            m_phase = Idle;
            return false;
        }
        return false;
    }

    void Reset() { m_phase = Idle; }
    ePhase Phase() const { return m_phase; }

private:
    ePhase m_phase = Idle;
    uint32_t m_startTime = 0;
};

} // namespace gesture
