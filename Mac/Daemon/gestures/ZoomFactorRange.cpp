/*
 * Turns stored zoom numbers into factors and step counts that stay within fixed limits.
 */
#include "Mac/Daemon/gestures/ZoomFactorRange.h"

#include <algorithm>
#include <cmath>

namespace zoomfactor {

double clampedFactor(double stored) {
  // NaN would pass through std::clamp unchanged, so it is caught first.
  if (std::isnan(stored) || stored == 0.0) return 1.0;
  return std::clamp(stored, kMinimumFactor, kMaximumFactor);
}

double factorOfPercent(std::int64_t percent) {
  // Clamping the percent first makes 0 percent 0.01, not the 1.0 that clampedFactor gives for
  // zero.
  return clampedFactor(static_cast<double>(std::clamp<std::int64_t>(percent, 1, 1000)) / 100.0);
}

int clampedInitialDelta(std::int64_t stored) {
  return static_cast<int>(std::clamp<std::int64_t>(stored, 0, kMaximumInitialDelta));
}

}  // namespace zoomfactor
