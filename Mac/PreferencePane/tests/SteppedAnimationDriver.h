#pragma once
// Drives Qt's animations from a clock the test moves. Qt's animation timer counts from the
// driver's start each time it restarts after all animations stopped, so the clock starts
// again from zero then: a change begun after a pause runs its full length.

#include <QAnimationDriver>
#include <QCoreApplication>

#include "Platform/runloop/ManualRunLoop.h"

namespace prefpane::testing {

class SteppedAnimationDriver : public QAnimationDriver {
 public:
  SteppedAnimationDriver() {
    QObject::connect(this, &QAnimationDriver::started, this, [this] { elapsed_ = 0; });
    install();
  }
  ~SteppedAnimationDriver() override { uninstall(); }
  // Animations started since the last call join the timer over two turns of the event
  // loop (one starts the timer, one registers them).
  void advanceBy(qint64 milliseconds) {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    elapsed_ += milliseconds;
    advance();
  }
  // Runs whatever is animating to its end, in steps of 10 ms.
  void settle(qint64 milliseconds = 1500) {
    for (qint64 t = 0; t < milliseconds; t += 10) advanceBy(10);
  }
  qint64 elapsed() const override { return elapsed_; }

 private:
  qint64 elapsed_ = 0;
};

// Lets the window's animations, events and loop work run out: four rounds of 300 ms on
// whichever test animation clock `driver` is.
template <class Driver>
void settleWindow(Driver& driver, runloop::ManualRunLoop& loop) {
  for (int i = 0; i < 4; ++i) {
    driver.advanceBy(300);
    QCoreApplication::processEvents();
    while (loop.runOnce() > 0) {
    }
  }
}

}  // namespace prefpane::testing
