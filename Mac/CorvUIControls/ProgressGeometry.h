#pragma once
// Sizes of the busy and progress displays, in bottom-left coordinates.

#include <optional>

#include "Mac/CorvUIControls/UIGeometry.h"

namespace corv::ui {

// The ring spinner's circle: the view's width less 12 (thick new style) or 4 (old style).
double ringSpinnerDiameter(double viewWidth, bool newStyle);

// The progress bar's track: (margin, H/2 − t/2, max(W − 2 margin, 0), t), and its corner
// radius, at most half the thickness.
Rect progressBarRect(const Size& bounds, double margin, double thickness);
double progressBarCornerRadius(double radius, double thickness);
// The filled share of the bar: 0 to 1, and 0 when the range is empty or reversed.
double progressFraction(double value, double min, double max);
// The right edge of the filled part: (W − 2 margin) × fraction + margin.
double progressFillEdge(const Size& bounds, double margin, double fraction);

// The small spinner's arc radius: (W − t) / 2; nullopt when it cannot be drawn.
std::optional<double> innerSpinnerRadius(double width, double thickness);

}  // namespace corv::ui
