#pragma once
// The time stamps of the messages the host sends: milliseconds of the monotonic clock,
// which starts at boot. Tests put their own clock in its place.

#include <cstdint>
#include <functional>

namespace host_clock {

std::uint64_t NowMilliseconds();
// Replaces the clock (empty: the system's monotonic clock again).
void SetForTesting(std::function<std::uint64_t()> clock);

}  // namespace host_clock
