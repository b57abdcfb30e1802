#pragma once
// The outlines and hit areas of hotspots, in bottom-left coordinates: the corner
// geometry strings of outlined hotspots, the outline built from them, the tracking
// rectangle and the round hotspot's circle.

#include <QPainterPath>
#include <QString>
#include <array>
#include <optional>

#include "Mac/CorvUIControls/UIGeometry.h"

namespace corv::ui {

// Radii and vertical offsets per corner, in the order top-left, top-right, bottom-left,
// bottom-right.
struct HotspotCorners {
  std::array<double, 4> radius{};
  std::array<double, 4> offset{};
  bool operator==(const HotspotCorners&) const = default;
};

// Reads a corner geometry string: "12px" or "50%" for all corners; four "r:r:r:r";
// or four "r/o" pairs joined by ":". Each number is whole and unsigned, "px" in points
// or "%" of `reference`. nullopt for any other text.
std::optional<HotspotCorners> parseHotspotShape(const QString& shape, double reference);

// The outline of an outlined hotspot of size `bounds` with that line width: the bounds
// inset by lineWidth / 2 + 1, corners from the string. nullopt when the string does not
// parse or the rectangle has no area.
std::optional<QPainterPath> hotspotOutline(const QString& shape, const Size& bounds, double lineWidth);

// The tracking rectangle: the origin moved in by `inset`, the far edges kept.
Rect hotspotTrackingRect(const Size& bounds, int inset);

// The round hotspot's circle of diameter d centred in the bounds, and whether a point
// lies strictly inside it.
Rect hotspotOvalRect(const Size& bounds, double diameter);
bool hotspotCircleContains(const Rect& oval, const Point& point);

// A mouse position of Qt (top-left, whole pixels) as the centre of that pixel in
// bottom-left coordinates of a view of that height.
inline Point pixelCentre(const QPointF& position, double height) {
  return Point{position.x() + 0.5, height - position.y() - 0.5};
}

}  // namespace corv::ui
