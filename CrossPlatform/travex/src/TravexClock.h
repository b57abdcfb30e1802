#pragma once
// The time of the configuration's changes: milliseconds since 1970-01-01 UTC. A computer's
// environment carries the clock its facade and device peers stamp their changes with; the
// program names the system clock, tests a clock they set.

#include <cstdint>
#include <functional>

namespace corvane::travex {

using MillisecondsClock = std::function<std::int64_t()>;

// Milliseconds since 1970-01-01 UTC by the system clock.
std::int64_t SystemMilliseconds();

}  // namespace corvane::travex
