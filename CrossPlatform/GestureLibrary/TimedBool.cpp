/*
 * Stretches the true state of a flag: a fall from true to false is time-stamped, and reads compare
 * that stamp with the hold time.
 */
#include "CrossPlatform/GestureLibrary/TimedBool.h"

#include "CrossPlatform/GestureLibrary/TickClock.h"

namespace gesture {

// Keeps the low 32 bits, so this time wraps after about 49.7 days.
uint64_t TimedBool::Now() { return GetTickCount() & 0xFFFFFFFFull; }

void TimedBool::SetValue(bool value, uint64_t time) {
    const uint64_t t = time != 0 ? time : Now();
    if (value != m_value) CorvTrace2(3, "TimedBool(%s): value changed to: %d\n", m_name.c_str(), value ? 1 : 0);
    // Only a real fall is stamped, so setting false again does not extend the hold.
    if (m_value && !value) {
        CorvTrace2(3, "TimedBool(%s): down transition at time: %llu\n", m_name.c_str(), static_cast<unsigned long long>(t));
        m_downTransition = t;
    } else if (!m_value && value) {
        m_downTransition = 0;
    }
    m_value = value;
}

bool TimedBool::Value(uint64_t time) {
    if (m_holdTime <= 0 || m_downTransition == 0) return m_value;
    const uint64_t t = time != 0 ? time : Now();
    const uint64_t since = t - m_downTransition;
    // With a hold of 200 and a fall at 1000, a read at 1150 gives true and one at 1200 gives
    // false.
    if (!m_value && since < static_cast<uint64_t>(m_holdTime)) {
        CorvTrace2(3, "TimedBool(%s): Value() still returns true (%llu from transition)\n", m_name.c_str(),
                   static_cast<unsigned long long>(since));
        return true;
    }
    CorvTrace2(3, "TimedBool(%s): Value() now returns real value (%d) (%llu from transition)\n", m_name.c_str(),
               m_value ? 1 : 0, static_cast<unsigned long long>(since));
    // Zero means no hold is pending, so later reads return at the first check.
    m_downTransition = 0;
    return m_value;
}

} // namespace gesture
