#pragma once
// Drives Qt's animations from a clock the test moves, instead of the screen's refresh.

#include <QAnimationDriver>
#include <QCoreApplication>

class ManualAnimationDriver : public QAnimationDriver {
 public:
  ManualAnimationDriver() { install(); }
  ~ManualAnimationDriver() override { uninstall(); }
  // Animations started since the last call join the timer over two turns of the event
  // loop (one starts the timer, one registers them).
  void advanceBy(qint64 milliseconds) {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    elapsed_ += milliseconds;
    advance();
  }
  qint64 elapsed() const override { return elapsed_; }

 private:
  qint64 elapsed_ = 0;
};
