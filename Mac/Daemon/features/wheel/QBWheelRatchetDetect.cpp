#include "Mac/Daemon/features/wheel/QBWheelRatchetDetect.h"

#include "Mac/Common/OtherAdditions/Trace.h"

namespace {
constexpr const char* kTag = "QBWheelRatchetDetect";
}

void QBWheelRatchetDetect::setWheelMultiplier(int multiplier) {
  if (multiplier != multiplier_) {
    ratchetPos_ = 0;
    corv::trace(kTag, 4, "QBWheelRatchetDetect: reset ratchet to valley due to multiplier change");
  }
  multiplier_ = multiplier;
}

void QBWheelRatchetDetect::reset() {
  ratchetPos_ = 0;
  corv::trace(kTag, 4, "QBWheelRatchetDetect: reset ratchet to valley due to no last report");
}

void QBWheelRatchetDetect::timeSinceLastReport(double seconds) {
  if (seconds < kRestSeconds) return;
  ratchetPos_ = 0;
  corv::trace(kTag, 4, "QBWheelRatchetDetect: reset ratchet to valley due to time since last report");
}

int QBWheelRatchetDetect::ratchetSteps(int delta) {
  // A multiplier below 2 has no ratchet to follow (and 0 would divide by zero).
  if (multiplier_ <= 1) return delta;
  const long long m = multiplier_;
  const long long half = m / 2;
  const long long p = static_cast<long long>(ratchetPos_) + delta;
  const long long wrapped = p >= 0 ? ((p + half - 1) % m) - (half - 1) : ((p - half) % m) + half;
  corv::trace(kTag, 4, "QBWheelRatchetDetect: ratchet steps %d, pos %d -> %lld wrapped to %lld", delta, ratchetPos_, p,
              wrapped);
  ratchetPos_ = static_cast<int>(wrapped);
  return static_cast<int>(p - wrapped);
}
