/*
 * Decides for each wheel report whether it is leftover spin from a disturbance. A disturbance
 * stamps a time and arms the filter; reports then pass through the window test first and the
 * same-spin tests after it. Every swallowed report updates the remembered speed and time, which
 * the next one is compared with. The first report judged to be new motion disarms the filter until
 * the next disturbance.
 */
#include "Mac/Daemon/features/wheel/QBWheelDisturbanceFilter.h"

#include <cmath>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/features/wheel/QBWheelClock.h"
#include "Platform/defaults/UserDefaults.h"

namespace {
constexpr const char* kTag = "QBWheelDisturbanceFilter";

// Positive: that value; 0 or unset: the default; negative or not a number: 0 (off).
double secondsSetting(const defaults::UserDefaults& defaults, const char* key, double unset) {
  if (!defaults.contains(key)) return unset;
  const double value = defaults.doubleForKey(key, -1);
  if (std::isnan(value) || value < 0) return 0;
  return value > 0 ? value : unset;
}
}  // namespace

QBWheelDisturbanceFilter::QBWheelDisturbanceFilter(const defaults::UserDefaults& tuning, const QBWheelClock& clock)
    : tuning_(tuning), clock_(clock) {
  readPreferences();
}

void QBWheelDisturbanceFilter::readPreferences() {
  // Keeps a running filter call from seeing one time replaced and the other not.
  std::lock_guard<std::mutex> hold(lock_);
  disturbanceTime_ = secondsSetting(tuning_, kDisturbanceTimeKey, kDefaultDisturbanceTime);
  stopTime_ = secondsSetting(tuning_, kStopTimeKey, kDefaultStopTime);
}

double QBWheelDisturbanceFilter::nowSeconds() const { return clock_.upTimeInSeconds(); }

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
  return action_;
}
double QBWheelDisturbanceFilter::spinning() const {
  std::lock_guard<std::mutex> hold(lock_);
  return spinning_;
}

void QBWheelDisturbanceFilter::wheelDisturbance() {
  std::lock_guard<std::mutex> hold(lock_);
  if (disturbanceTime_ == 0) {
    corv::trace(kTag, 4, "QBWheelDisturbanceFilter disabled");
    return;
  }
  // A repeat while armed restarts the window but keeps the remembered speed.
  actionTime_ = nowSeconds();
  action_ = true;
}

int QBWheelDisturbanceFilter::filterWheelMotionPeriodCount(int motion, int periodCount) {
  std::lock_guard<std::mutex> hold(lock_);
  // Also keeps a zero period count out of the division below.
  if (periodCount == 0 || motion == 0 || !action_) {
    corv::trace(kTag, 4, "QBWheelDisturbanceFilter no effect action=%d motion=%d", action_ ? 1 : 0, motion);
    return motion;
  }
  const double now = nowSeconds();
  const double q = static_cast<double>(motion / periodCount);
  // With a window of 0.15 s and a disturbance at 10.00, a report at 10.10 is swallowed and one at
  // 10.20 goes on to the tests below.
  if (disturbanceTime_ > now - actionTime_) {
    corv::trace(kTag, 4, "QBWheelDisturbanceFilter spinning before disturbance timeout, amount=%d", motion);
    spinning_ = q;
    spinTime_ = now;
    return 0;
  }
  // Zero means no spin was remembered, so there is nothing to continue and the motion passes.
  if (spinning_ != 0) {
    bool ended = false;
    if (now - spinTime_ > stopTime_) {
      corv::trace(kTag, 4, "QBWheelDisturbanceFilter spin has stopped due to long time since last report (%f seconds)",
                  now - spinTime_);
      ended = true;
    } else if ((motion > 0 && spinning_ <= 0) || (motion <= 0 && spinning_ > 0)) {
      corv::trace(kTag, 4, "QBWheelDisturbanceFilter respin detected from direction change, spinning=%f, motion=%d",
                  spinning_, motion);
      // The margin of 1.0 absorbs jitter: from a remembered 4, a speed of 5 is still the same spin
      // and 6 is a new one.
      ended = true;
    } else if ((spinning_ > 0 && q > spinning_ + 1.0) || (spinning_ < 0 && q < spinning_ - 1.0)) {
      corv::trace(kTag, 4, "QBWheelDisturbanceFilter respin detected from speed increase, spinning=%f, motion=%d",
                  spinning_, motion);
      ended = true;
    }
    if (!ended) {
      // The average follows the spin down: a remembered 4 and a new 2 give 3, and the next report
      // is held against 3.
      const double smoothed = (q + spinning_) * 0.5;
      corv::trace(kTag, 4,
                  "QBWheelDisturbanceFilter still spinning after disturbance timeout, spinning=%f, motion=%d, "
                  "newvalue=%f",
                  spinning_, motion, smoothed);
      spinning_ = smoothed;
      // Renewed with each swallowed report, so the stop time measures the gap between reports, not
      // the length of the spin.
      spinTime_ = now;
      return 0;
    }
    spinning_ = 0;
  }
  corv::trace(kTag, 4, "QBWheelDisturbanceFilter action has stopped");
  // The report that ends the suppression is returned whole.
  action_ = false;
  return motion;
}
