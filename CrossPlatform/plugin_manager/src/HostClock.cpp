#include "CrossPlatform/plugin_manager/src/HostClock.h"

#include <time.h>

#include <mutex>

namespace host_clock {
namespace {

std::mutex& clockMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<std::uint64_t()>& testClock() {
  static std::function<std::uint64_t()> clock;
  return clock;
}

}  // namespace

std::uint64_t NowMilliseconds() {
  {
    std::lock_guard lock(clockMutex());
    if (testClock()) return testClock()();
  }
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

void SetForTesting(std::function<std::uint64_t()> clock) {
  std::lock_guard lock(clockMutex());
  testClock() = std::move(clock);
}

}  // namespace host_clock
