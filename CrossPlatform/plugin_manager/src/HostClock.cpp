/*
 * Reads the monotonic clock in whole milliseconds, dropping the rest: 2 s and 345678901 ns give
 * 2345.
 */
#include "CrossPlatform/plugin_manager/src/HostClock.h"

#include <time.h>

namespace host_clock {

std::uint64_t MonotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

}  // namespace host_clock
