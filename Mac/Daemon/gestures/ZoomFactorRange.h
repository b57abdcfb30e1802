#pragma once
// The range of the zoom factors that assignment data and plug-in manifests carry, so that
// a value from a settings file or a manifest can neither invert, freeze nor flood a zoom:
//
//   "zoomMultiplicationFactor"  0.01 to 10.0 (1 to 1000 percent); 0, a missing value and
//                               one that is no number mean 1.0
//   "zoomMultiplicationPercent" 1 to 1000, read from a manifest into the factor above
//   "initialDelta"              0 to 100 steps; a negative value means none
//
// A value outside its range is clamped to the nearer end.

#include <cstdint>

namespace zoomfactor {

inline constexpr double kMinimumFactor = 0.01;
inline constexpr double kMaximumFactor = 10.0;
inline constexpr std::int64_t kMaximumInitialDelta = 100;

// The factor a stored "zoomMultiplicationFactor" stands for.
double clampedFactor(double stored);
// The factor a manifest's "zoomMultiplicationPercent" stands for.
double factorOfPercent(std::int64_t percent);
// The initial delta a stored "initialDelta" stands for.
int clampedInitialDelta(std::int64_t stored);

}  // namespace zoomfactor
