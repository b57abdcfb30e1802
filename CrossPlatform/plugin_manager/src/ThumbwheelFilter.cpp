#include "CrossPlatform/plugin_manager/src/ThumbwheelFilter.h"

#include <algorithm>
#include <cmath>

#include "CrossPlatform/plugin_manager/src/PluginLog.h"

namespace {

// Rows of (speed threshold in counts per second, base, cap).
constexpr double kAccelerationCurve[] = {
    10, 1, 1,     //
    20, 2, 2,     //
    50, 16, 500,  //
    100, 32, 1000,
};
constexpr int kRowWidth = 3;
constexpr double kDecayWithoutPeriod = 0.66;

}  // namespace

std::vector<double> ThumbwheelFilter::accelerationCurveForSensitivityRatio(double /*ratio*/) {
  return {std::begin(kAccelerationCurve), std::end(kAccelerationCurve)};
}

void ThumbwheelFilter::Reset() {
  output_ = 0;
  accumulator_ = 0;
  speed_ = 0;
  speedFilter_.Reset();
}

std::int32_t ThumbwheelFilter::Filter(std::int32_t dx, bool active, std::int32_t period,
                                      std::int32_t minimumSensitivity, std::int32_t maximumSensitivity,
                                      std::int32_t sensitivity) {
  const double speed = period >= 1 ? speedFilter_.Filter(1000.0 * dx / period) : speed_ * kDecayWithoutPeriod;

  // A negative setting has no power; an empty range no ratio.
  const double range = static_cast<double>(maximumSensitivity) - minimumSensitivity;
  const double ratio =
      range != 0 ? (std::pow(std::max(0, sensitivity), 1.05) - minimumSensitivity) / range : 0.0;

  // The row whose threshold is the largest one not above the speed; below the first, 1 and 1.
  const std::vector<double> curve = accelerationCurveForSensitivityRatio(ratio);
  double base = 1;
  double cap = 1;
  for (std::size_t row = 0; row + kRowWidth <= curve.size(); row += kRowWidth) {
    if (std::fabs(speed) < curve[row]) break;
    base = curve[row + 1];
    cap = curve[row + 2];
  }
  const double exponent = 0.8 + 0.3 * ratio;
  const double multiplier = std::pow(base, exponent);

  const double current = dx * multiplier;
  output_ = current;
  accumulator_ += current;

  std::int32_t result = 0;
  if (std::fabs(accumulator_) >= 1.0 && std::isfinite(accumulator_)) {
    output_ = accumulator_;
    accumulator_ -= std::floor(accumulator_);
    output_ = std::clamp(output_, -cap, cap);
    if (active) result = static_cast<std::int32_t>(std::lround(output_));
  } else if (!std::isfinite(accumulator_)) {
    active = false;  // nothing sound to carry on with
  }
  const double accumulated = accumulator_;
  const double output = output_;
  if (active)
    speed_ = speed;
  else
    Reset();

  PLUGIN_LOG(plugin_log::kUntagged, 3,
             "===> Thumbwheel dx: %d / period: %d [ms] / speed: %f / multiplier: %f / sensitivity exponent: %f / "
             "accumulated: %f / current: %f / output: %f / cap: %f / result: %d",
             dx, period, speed, multiplier, exponent, accumulated, current, output, cap, result);
  return result;
}
