#include "CrossPlatform/travex/src/TravexClock.h"

#include <chrono>
#include <mutex>

namespace corvane::travex {
namespace {

std::mutex& ClockMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<std::int64_t()>& Clock() {
  static std::function<std::int64_t()> clock;
  return clock;
}

}  // namespace

std::int64_t NowMilliseconds() {
  {
    std::lock_guard lock(ClockMutex());
    if (Clock()) return Clock()();
  }
  auto since = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::microseconds>(since).count() / 1000;
}

void SetMillisecondsClock(std::function<std::int64_t()> clock) {
  std::lock_guard lock(ClockMutex());
  Clock() = std::move(clock);
}

}  // namespace corvane::travex
