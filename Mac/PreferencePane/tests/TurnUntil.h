#pragma once
// Turns a test's manual loop until a condition holds: replies and signals from a bus take
// real time to arrive, so the loop is stepped (never slept) within a guard.

#include <chrono>
#include <thread>

#include "Platform/runloop/ManualRunLoop.h"
#include "testing/Patience.h"

namespace prefpane::testing {

template <class Pred>
bool turnUntil(runloop::ManualRunLoop& loop, Pred done) {
  const auto deadline = std::chrono::steady_clock::now() + corv::testing::patience();
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (loop.runOnce() == 0) std::this_thread::yield();
  }
  return true;
}

}  // namespace prefpane::testing
