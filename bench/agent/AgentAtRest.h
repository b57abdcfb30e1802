#pragma once
// The agent at rest as /proc sees it: after its start-up's and its devices' setup work has
// settled (CORV_BENCH_SETTLE_SECONDS, 40 s by default: past the account's last re-read of
// the keyring, 30 s after the start with nobody signed in), its wake-ups per minute (context
// switches of all its threads over the window), the threads that woke, its anonymous
// resident memory and its threads. The window is CORV_BENCH_IDLE_SECONDS (20 s by default).

#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "bench/agent/ProcessFigures.h"

namespace agent::testing {

// The positive number of seconds `name` gives, else `fallback`.
inline int secondsFromEnvironment(const char* name, int fallback) {
  const char* text = std::getenv(name);
  const int value = text && *text ? std::atoi(text) : 0;
  return value > 0 ? value : fallback;
}

inline std::chrono::seconds restWindow() { return std::chrono::seconds(secondsFromEnvironment("CORV_BENCH_IDLE_SECONDS", 20)); }

inline constexpr int kSettleSeconds = 40;

struct RestFigures {
  double wakeupsPerMinute = 0;
  long anonymousKB = 0;
  long threads = 0;
  std::string threadNames;
  std::string threadsThatWoke;
};

// The figures of the process `pid` over `window`, once its setup has settled.
inline RestFigures atRest(pid_t pid, std::chrono::seconds window = restWindow()) {
  std::this_thread::sleep_for(
      std::chrono::seconds(secondsFromEnvironment("CORV_BENCH_SETTLE_SECONDS", kSettleSeconds)));
  RestFigures figures;
  const auto before = contextSwitchesByThread(pid);
  const long total = contextSwitches(pid);
  std::this_thread::sleep_for(window);
  figures.wakeupsPerMinute = double(contextSwitches(pid) - total) * 60.0 / double(window.count());
  figures.threadsThatWoke = threadsThatWoke(before, contextSwitchesByThread(pid));
  figures.anonymousKB = anonymousKilobytes(pid);
  figures.threads = threadCount(pid);
  figures.threadNames = threadNames(pid);
  return figures;
}

}  // namespace agent::testing
