#pragma once
// Turns Qt's event loop (a web engine answers through it) and a manual run loop on its fake
// clock until a condition holds: a turn of the run loop that ran nothing moves its clock
// 50 ms on. Bounded by a ceiling only a hang reaches (testing/Patience.h): false when the
// condition did not hold by then.

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <functional>

#include "Platform/runloop/ManualRunLoop.h"
#include "testing/Patience.h"

namespace corv::testing {

inline bool qtAndRunLoopUntil(runloop::ManualRunLoop& loop, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + patience();
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (loop.runOnce() == 0) loop.advance(std::chrono::milliseconds(50));
  }
  return true;
}

}  // namespace corv::testing
