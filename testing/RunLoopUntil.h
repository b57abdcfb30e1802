#pragma once
// Steps a manual run loop until a condition holds, for tests whose loop waits on other
// processes (a private bus, an X server, GSettings): a step that ran nothing lets a
// millisecond pass. Bounded by a ceiling only a hang reaches (testing/Patience.h): false,
// and a line on standard error, when the condition did not hold by then.

#include <chrono>
#include <functional>
#include <thread>

#include "Platform/runloop/ManualRunLoop.h"
#include "testing/Patience.h"

namespace corv::testing {

inline bool runLoopUntil(runloop::ManualRunLoop& loop, const std::function<bool()>& done,
                         std::chrono::milliseconds guard = patience()) {
  const auto end = std::chrono::steady_clock::now() + guard;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) {
      reportGaveUp("a condition of the test's run loop", {}, guard);
      return false;
    }
    if (loop.runOnce() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace corv::testing
