/*
 * Keeps two fading sums of evidence and the side that is active, if any. Both progress calls fade
 * the sums to the present, add their amount and then compare; the end calls clear one side at
 * once. There is no lock here.
 */
#include "Platform/input/HysteresisSwitch.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "Platform/input/Log.h"

namespace input {

namespace {

template <typename... Args>
void trace(const char* format, Args... args) {
  char line[160];
  std::snprintf(line, sizeof line, format, args...);
  log(LogLevel::Trace, "HysteresisSwitch", line);
}

}  // namespace

HysteresisSwitch::HysteresisSwitch(double ratio, double timeConstant, double priorityRatio, Clock clock)
    : ratio_(ratio), timeConstant_(timeConstant), priorityRatio_(priorityRatio), clock_(std::move(clock)) {}

void HysteresisSwitch::decay() {
  const runloop::TimePoint now = clock_();
  // After a step back of the clock nothing fades until it has passed lasttime_ again.
  if (now < lasttime_) {
    trace("hyteresis time went backward by %f seconds", std::chrono::duration<double>(lasttime_ - now).count());
    return;
  }
  const double dt = std::chrono::duration<double>(now - lasttime_).count();
  lasttime_ = now;
  // With a time constant of 0.3, a gap of 0.3 seconds leaves about 37% of each sum.
  const double factor = std::exp(-dt / timeConstant_);
  trace("hyteresis retain for %f seconds is %f, was (%f,%f)", dt, factor, first_, second_);
  first_ *= factor;
  second_ *= factor;
}

void HysteresisSwitch::progress(int side, double amount) {
  decay();
  double& mine = side == 1 ? first_ : second_;
  const double other = side == 1 ? second_ : first_;
  mine += side == 1 ? amount * priorityRatio_ : amount;
  // The active side keeps its place without a comparison. With a ratio of 2 and the other sum at
  // 4, a side needs 8 to take over; against 0, any positive amount is enough.
  if (active_ == side) {
    trace("hysteresisSwitch already at %d", side);
  } else if (mine >= ratio_ * other) {
    active_ = side;
    trace("hysteresisSwitch *** switched to %d, %f >= %f*%f", side, mine, ratio_, other);
  } else {
    trace("hysteresisSwitch still %d, %f !>= %f*%f", active_, mine, ratio_, other);
  }
}

void HysteresisSwitch::progressFirst(double amount) { progress(1, amount); }
void HysteresisSwitch::progressSecond(double amount) { progress(2, amount); }

void HysteresisSwitch::endFirst() {
  first_ = 0;
  // The other side does not take over here; it becomes active at its next progress.
  if (active_ == 1) active_ = 0;
}

void HysteresisSwitch::endSecond() {
  second_ = 0;
  if (active_ == 2) active_ = 0;
}

}  // namespace input
