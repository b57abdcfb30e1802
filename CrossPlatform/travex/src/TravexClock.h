#pragma once
// The time of the configuration's changes: milliseconds since 1970-01-01 UTC from the
// system clock. Tests put a clock of their own.

#include <cstdint>
#include <functional>

namespace corvane::travex {

std::int64_t NowMilliseconds();
// Empty: the system clock again.
void SetMillisecondsClock(std::function<std::int64_t()> clock);

}  // namespace corvane::travex
