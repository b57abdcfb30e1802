#include "Mac/Daemon/features/wheel/QBWheelDisturbanceFilter.h"

#include <cmath>
#include <cstdlib>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/features/wheel/QBWheelClock.h"
#include "Platform/defaults/UserDefaults.h"

namespace {
constexpr const char* kTag = "QBWheelDisturbanceFilter";

// Unset: the default; negative (or not a number): 0.
double secondsSetting(const defaults::UserDefaults& defaults, const char* key, double unset) {
  if (!defaults.contains(key)) return unset;
  const double value = defaults.doubleForKey(key, unset);
  return value > 0 ? value : 0;
}
}  // namespace

QBWheelDisturbanceFilter::QBWheelDisturbanceFilter() { readPreferences(); }

void QBWheelDisturbanceFilter::readPreferences() { readPreferences(defaults::UserDefaults::standard()); }

void QBWheelDisturbanceFilter::readPreferences(const defaults::UserDefaults& defaults) {
  std::lock_guard<std::mutex> hold(lock_);
  disturbanceTime_ = secondsSetting(defaults, kDisturbanceTimeKey, kDefaultDisturbanceTime);
  stopTime_ = secondsSetting(defaults, kStopTimeKey, kDefaultStopTime);
}

double QBWheelDisturbanceFilter::nowSeconds() const { return QBWheelClock::upTimeInNanoSeconds() / 1e9; }

double QBWheelDisturbanceFilter::disturbanceTime() const {
  std::lock_guard<std::mutex> hold(lock_);
  return disturbanceTime_;
}
double QBWheelDisturbanceFilter::stopTime() const {
  std::lock_guard<std::mutex> hold(lock_);
  return stopTime_;
}
bool QBWheelDisturbanceFilter::disturbed() const {
  std::lock_guard<std::mutex> hold(lock_);
  return disturbanceAt_.has_value();
}

void QBWheelDisturbanceFilter::wheelDisturbance() {
  std::lock_guard<std::mutex> hold(lock_);
  if (disturbanceTime_ == 0) return;
  disturbanceAt_ = nowSeconds();
  corv::trace(kTag, 4, "wheel disturbance at %f", *disturbanceAt_);
}

int QBWheelDisturbanceFilter::filterWheelMotionPeriodCount(int motion, int periodCount) {
  std::lock_guard<std::mutex> hold(lock_);
  if (motion == 0 || periodCount == 0) return motion;
  const double now = nowSeconds();
  const int direction = motion > 0 ? 1 : -1;
  const double speed = std::fabs(static_cast<double>(motion)) / std::abs(periodCount);
  const bool running = lastMotionAt_ && now - *lastMotionAt_ <= stopTime_ && direction == lastDirection_;
  const bool fasterOrNew = !running || speed > lastSpeed_;
  lastMotionAt_ = now;
  lastDirection_ = direction;
  lastSpeed_ = speed;
  if (!disturbanceAt_) return motion;
  if (now - *disturbanceAt_ > disturbanceTime_ || fasterOrNew) {
    // The spin stopped, reversed or sped up (or the disturbance is over): the wheel is the user's again.
    disturbanceAt_.reset();
    return motion;
  }
  corv::trace(kTag, 4, "dropping %d counts of a spin disturbed by a click", motion);
  return 0;
}
