#pragma once
// The clock the wheel handler and its filters read: system uptime in nanoseconds, a
// monotonic clock, so neither the time of posts, the disturbance filter's times nor the
// hysteresis's relaxation jumps when the wall clock is set. Tests install a fake; null
// restores the system's.

#include <cstdint>
#include <functional>

namespace QBWheelClock {

std::uint64_t upTimeInNanoSeconds();
double upTimeInSeconds();

void setUpTime(std::function<std::uint64_t()> clock);

}  // namespace QBWheelClock
