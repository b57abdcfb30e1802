#pragma once
// Suppresses the counts a middle-button click shakes out of a spinning wheel. A click
// (wheelDisturbance, told by whoever watches the middle button) opens a disturbance for
// the disturbance time: while it lasts, counts of a spin that is still running (same
// direction, not faster, moving within the stop time) are dropped; a spin that stopped,
// reversed or sped up passes and ends the disturbance. Thread-safe.

#include <cstdint>
#include <mutex>
#include <optional>

namespace defaults {
class UserDefaults;
}

class QBWheelDisturbanceFilter {
 public:
  static constexpr const char* kDisturbanceTimeKey = "com.corvane.tarsel.wheelDisturbanceTime";
  static constexpr const char* kStopTimeKey = "com.corvane.tarsel.wheelStopTime";
  static constexpr double kDefaultDisturbanceTime = 0.15;
  static constexpr double kDefaultStopTime = 0.1;

  QBWheelDisturbanceFilter();  // reads the process's defaults
  void readPreferences();
  void readPreferences(const defaults::UserDefaults& defaults);
  void wheelDisturbance();
  int filterWheelMotionPeriodCount(int motion, int periodCount);
  void deInit() {}

  double disturbanceTime() const;
  double stopTime() const;
  bool disturbed() const;

 private:
  double nowSeconds() const;

  mutable std::mutex lock_;
  double disturbanceTime_ = kDefaultDisturbanceTime;
  double stopTime_ = kDefaultStopTime;
  std::optional<double> disturbanceAt_;
  // The last movement: its time, direction and speed (counts per period).
  std::optional<double> lastMotionAt_;
  int lastDirection_ = 0;
  double lastSpeed_ = 0;
};
