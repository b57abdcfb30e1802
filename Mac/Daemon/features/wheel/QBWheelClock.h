#pragma once
// The clocks the wheel handler and its filters read: system uptime in nanoseconds (the
// time of posts and the disturbance filter's times) and wall-clock seconds (the
// hysteresis's relaxation). Tests install fakes; null restores the system's.

#include <cstdint>
#include <functional>

namespace QBWheelClock {

std::uint64_t upTimeInNanoSeconds();
double secondsSince1970();

void setUpTime(std::function<std::uint64_t()> clock);
void setWallClock(std::function<double()> clock);

}  // namespace QBWheelClock
