#pragma once
// The plug-in host's clock: milliseconds of a clock that never goes back. The time stamps
// of the messages the host sends, the registration deadline of its connections and the
// limiter of the lines connections cause read the clock the host was made with; the
// programs that make a host name the system's monotonic clock, tests a clock they move.

#include <cstdint>
#include <functional>

namespace host_clock {

using Clock = std::function<std::uint64_t()>;

// Milliseconds of the system's monotonic clock, which starts at boot.
std::uint64_t MonotonicMilliseconds();

}  // namespace host_clock
