#pragma once
// A two-way switch with decaying evidence: amounts fed to one side accumulate (and fade
// with a time constant); a side becomes active once its evidence reaches `ratio` times
// the other side's. The first side's amounts count `priorityRatio` times.

#include <functional>

#include "Platform/runloop/RunLoop.h"

namespace input {

class HysteresisSwitch {
 public:
  using Clock = std::function<runloop::TimePoint()>;

  // ratio, time constant in seconds, priority ratio; the clock gives the time of decay.
  HysteresisSwitch(double ratio, double timeConstant, double priorityRatio, Clock clock);

  void progressFirst(double amount);
  void progressSecond(double amount);
  void decay();
  void endFirst();
  void endSecond();
  bool doingFirst() const { return active_ == 1; }
  bool doingSecond() const { return active_ == 2; }

  double first() const { return first_; }
  double second() const { return second_; }

 private:
  void progress(int side, double amount);

  double first_ = 0;
  double second_ = 0;
  runloop::TimePoint lasttime_{};
  int active_ = 0;
  double ratio_;
  double timeConstant_;
  double priorityRatio_;
  Clock clock_;
};

}  // namespace input
