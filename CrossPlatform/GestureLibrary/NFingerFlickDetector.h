/*
 * Runs a small state machine that is fed the finger count and time of each frame through Event and
 * raises flick on the one call that completes a flick. The phase and a single time stamp are its
 * whole memory, so calls must come in time order. Counts that fit no transition are ignored, which
 * lets the fingers land one after another.
 */
#pragma once
// Tells whether a flick was made with exactly N fingers: all N down, then all
// lifted, either in one frame or within 399 ms of the first lift.
//
//   ZeroFingers --N--> AllFingers --0--> ZeroFingers (flick)
//   AllFingers --1..N-1--> NotAllFingers --0 within 399 ms--> ZeroFingers (flick)
//   any --more than N--> RequiresLiftOff --0--> ZeroFingers

#include <cstdint>

#include "CrossPlatform/GestureLibrary/Logger.h"

namespace gesture {

template <int N>
class NFingerFlickDetector : public Logger {
public:
    enum ePhase : uint32_t { ZeroFingers = 0, AllFingers = 1, NotAllFingers = 2, RequiresLiftOff = 3 };
    static constexpr uint64_t kMaximumLiftSpread = 399;

    explicit NFingerFlickDetector(GestureEngineImpl* engine) : Logger(engine) {}

    // The output flag is cleared first, so a flick is signalled for one call only.
    void Event(int count, uint64_t time, bool& flick) {
        flick = false;
        switch (m_phase) {
        case ZeroFingers:
            if (count == N) {
                Change(count, AllFingers);
                m_time = time;
            } else if (count > N) {
                TooMany(count);
            }
            return;
        case AllFingers:
            // For N = 1 this range is empty, and the finger can only go straight to 0.
            if (count >= 1 && count <= N - 1) {
                Change(count, NotAllFingers);
                m_time = time;
            } else if (count == 0) {
                Change(count, ZeroFingers);
                m_time = time;
                CorvTrace2(2, "NFingerFlickDetector<%d>::Event(): %d => 0 flick detected.\n", N, N);
                flick = true;
            } else if (count > N) {
                TooMany(count);
            }
            return;
        case NotAllFingers:
            if (count > N) {
                TooMany(count);
            } else if (count == 0) {
                // The spread runs from the first lift, as further partial lifts leave m_time
                // alone. With N = 3, counts of 3, 2 and 0 at times 1000, 1100 and 1499 give 399
                // and a flick; a last lift at 1500 gives 400 and none.
                const uint64_t spread = time - m_time;
                CorvTrace2(2, "NFingerFlickDetector<%d>::Event(%s, %d fingers, after %d ms): new state = %s\n", N,
                           "NotAllFingers", 0, static_cast<int>(spread), "ZeroFingers");
                // A lift that was too slow also ends in ZeroFingers, so the next attempt can start
                // at once.
                m_phase = ZeroFingers;
                if (spread <= kMaximumLiftSpread) {
                    CorvTrace2(2, "NFingerFlickDetector<%d>::Event(): %d => 0 flick detected.\n", N, N);
                    flick = true;
                }
                m_time = time;
            }
            return;
        case RequiresLiftOff:
            // Dropping back to N fingers is not enough after too many were down; a full lift is
            // needed.
            if (count == 0) Change(count, ZeroFingers);
            return;
        }
    }

    ePhase Phase() const { return m_phase; }
    static const char* PhaseName(ePhase phase) {
        switch (phase) {
        case ZeroFingers: return "ZeroFingers";
        case AllFingers: return "AllFingers";
        case NotAllFingers: return "NotAllFingers";
        case RequiresLiftOff: return "RequiresLiftOff";
        }
        return "unknown";
    }

private:
    void Change(int count, ePhase next) {
        CorvTrace2(2, "NFingerFlickDetector<%d>::Event(%s, %d fingers): new state = %s\n", N, PhaseName(m_phase), count,
                   PhaseName(next));
        m_phase = next;
    }
    void TooMany(int count) {
        CorvTrace2(2, "NFingerFlickDetector<%d>::Event(%s, %d fingers): too many fingers (maximum %d). New state = %s\n",
                   N, PhaseName(m_phase), count, N, PhaseName(RequiresLiftOff));
        m_phase = RequiresLiftOff;
    }

    ePhase m_phase = ZeroFingers;
    uint64_t m_time = 0;
};

} // namespace gesture
