#pragma once
// The acceleration of a device's continuous thumbwheel turns on their way to a plug-in:
// the speed (counts per second, from the movement and its period) is smoothed over the
// last samples and picks a row of the acceleration curve; the sensitivity sets the
// exponent of the row's base. Fractions are carried to the next call; a call that ends the
// gesture (active false) yields 0 and starts the next gesture afresh.

#include <cstdint>
#include <vector>

#include "CrossPlatform/plugin_manager/src/LowPassFilter.h"

class ThumbwheelFilter {
 public:
  // Filtered delta of one movement: `dx` counts over `period` ms (0: unknown, the last
  // speed decays), with the caller's sensitivity and its range.
  std::int32_t Filter(std::int32_t dx, bool active, std::int32_t period, std::int32_t minimumSensitivity,
                      std::int32_t maximumSensitivity, std::int32_t sensitivity);
  // Four rows of (speed threshold, base, cap), flattened; the same for every ratio.
  static std::vector<double> accelerationCurveForSensitivityRatio(double ratio);

  double speed() const { return speed_; }
  double accumulator() const { return accumulator_; }

 private:
  void Reset();

  double output_ = 0;
  double accumulator_ = 0;
  double speed_ = 0;
  corvane::LowPassFilter<double, 4, corvane::Identity<double>, corvane::WeightIncreasing> speedFilter_;
};
