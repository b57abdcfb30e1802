/*
 * Reads the system clock in microseconds since its epoch and cuts the result to whole
 * milliseconds.
 */
#include "CrossPlatform/travex/src/TravexClock.h"

#include <chrono>

namespace corvane::travex {

std::int64_t SystemMilliseconds() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::microseconds>(since).count() / 1000;
}

}  // namespace corvane::travex
