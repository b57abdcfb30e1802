/*
 * Keeps a fixed table of touch-down times indexed by finger id, which OnTouchFrame must refresh
 * before a duration is asked for.
 */
#pragma once
// How long each finger (ids 0 to 10) has been down.

#include <array>
#include <cstdint>

#include "CrossPlatform/GestureLibrary/Logger.h"
#include "CrossPlatform/GestureLibrary/TouchFrame.h"

namespace gesture {

class FingerTimeTracker : public Logger {
public:
    // Marks a free slot, and is also the answer for an id outside the table.
    static constexpr uint64_t kUnset = 4294967295u;

    explicit FingerTimeTracker(GestureEngineImpl* engine) : Logger(engine) { Reset(); }
    void Reset() { m_downTimes.fill(kUnset); }
    void OnTouchFrame(const TouchFramePtr& frame);
    uint64_t GetPointDownDuration(int fingerId, const TouchFramePtr& frame) const;

private:
    std::array<uint64_t, 11> m_downTimes{};
};

} // namespace gesture
