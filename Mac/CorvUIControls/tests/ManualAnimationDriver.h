#pragma once
// Drives Qt's animations from a clock the test moves, instead of the screen's refresh.

#include <QAnimationDriver>

class ManualAnimationDriver : public QAnimationDriver {
 public:
  ManualAnimationDriver() { install(); }
  ~ManualAnimationDriver() override { uninstall(); }
  void advanceBy(qint64 milliseconds) {
    elapsed_ += milliseconds;
    advance();
  }
  qint64 elapsed() const override { return elapsed_; }

 private:
  qint64 elapsed_ = 0;
};
