#pragma once
// Suppresses the wheel motion that follows a disturbance (a middle-button click, a switch
// of the ratchet): within the disturbance window every motion is swallowed and its speed
// remembered; after the window, motion that looks like the same spin slowing down (same
// direction, not faster) is still swallowed, while a pause, a reversal or an acceleration
// ends the suppression. Times are monotonic (system uptime), so a change of the wall clock
// cannot swallow motion. Thread-safe: every operation holds the object's lock.

#include <cstdint>
#include <mutex>

namespace defaults {
class UserDefaults;
}
class QBWheelClock;

class QBWheelDisturbanceFilter {
 public:
  static constexpr const char* kDisturbanceTimeKey = "com.corvane.tarsel.wheelDisturbanceTime";
  static constexpr const char* kStopTimeKey = "com.corvane.tarsel.wheelStopTime";
  static constexpr double kDefaultDisturbanceTime = 0.15;
  static constexpr double kDefaultStopTime = 0.1;

  // Follows the times of `tuning` on `clock`; both outlive the filter.
  QBWheelDisturbanceFilter(const defaults::UserDefaults& tuning, const QBWheelClock& clock);
  // Reads the times again.
  void readPreferences();
  // Marks a disturbance now (nothing while the filter is off).
  void wheelDisturbance();
  // The motion to use: `motion` itself, or 0 when suppressed.
  int filterWheelMotionPeriodCount(int motion, int periodCount);
  void deInit() {}

  double disturbanceTime() const;
  double stopTime() const;
  // A disturbance is being handled.
  bool disturbed() const;
  // The smoothed speed of the spin being suppressed (motion per period); 0 when none.
  double spinning() const;

 private:
  double nowSeconds() const;

  const defaults::UserDefaults& tuning_;
  const QBWheelClock& clock_;
  mutable std::mutex lock_;
  bool action_ = false;
  double actionTime_ = 0;
  double spinning_ = 0;
  double spinTime_ = 0;
  double disturbanceTime_ = kDefaultDisturbanceTime;
  double stopTime_ = kDefaultStopTime;
};
