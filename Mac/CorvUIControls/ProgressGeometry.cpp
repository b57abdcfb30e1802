/*
 * Turns view sizes and values into spinner and bar measurements. A value goes through
 * progressFraction() first, and its result sets the fill edge inside the track.
 */
#include "Mac/CorvUIControls/ProgressGeometry.h"

#include <algorithm>
#include <cmath>

namespace corv::ui {

double ringSpinnerDiameter(double viewWidth, bool newStyle) { return viewWidth - (newStyle ? 12 : 4); }

Rect progressBarRect(const Size& bounds, double margin, double thickness) {
  return Rect{margin, bounds.height / 2 - thickness / 2, std::max(bounds.width - 2 * margin, 0.0), thickness};
}

double progressBarCornerRadius(double radius, double thickness) { return std::min(radius, thickness / 2); }

double progressFraction(double value, double min, double max) {
  // Written as a negation so that a NaN bound also returns 0.
  if (!(max > min)) return 0;
  const double fraction = (value - min) / (max - min);
  // std::clamp would let NaN through.
  if (std::isnan(fraction)) return 0;
  return std::clamp(fraction, 0.0, 1.0);
}

double progressFillEdge(const Size& bounds, double margin, double fraction) {
  return (bounds.width - 2 * margin) * fraction + margin;
}

std::optional<double> innerSpinnerRadius(double width, double thickness) {
  if (thickness <= 0 || width == 0 || width - thickness <= 0) return std::nullopt;
  // A stroke centred on this arc just reaches the view's edge: width 20 and thickness 2 give 9 + 1
  // = 10.
  return (width - thickness) / 2;
}

}  // namespace corv::ui
