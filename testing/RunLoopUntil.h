#pragma once
// Steps a manual run loop until a condition holds, for tests whose loop waits on other
// processes (a private bus, an X server, GSettings): a step that ran nothing lets a
// millisecond pass. Bounded: false when the condition did not hold within `guard`.

#include <chrono>
#include <functional>
#include <thread>

#include "Platform/runloop/ManualRunLoop.h"

namespace corv::testing {

inline bool runLoopUntil(runloop::ManualRunLoop& loop, const std::function<bool()>& done,
                         std::chrono::seconds guard = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + guard;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    if (loop.runOnce() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace corv::testing
