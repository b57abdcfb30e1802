#pragma once
// Geometry in the controls' own coordinates: origin at the bottom left, y growing
// upwards (unless a control says it is flipped), units in points. Every layout rule of
// the controls is a pure function on these types; one conversion turns a result into
// Qt's top-left coordinates for painting.

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <cmath>

namespace corv::ui {

struct Point {
  double x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0, height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  double x = 0, y = 0, width = 0, height = 0;

  double maxX() const { return x + width; }
  double maxY() const { return y + height; }
  double midX() const { return x + width / 2; }
  double midY() const { return y + height / 2; }
  Point origin() const { return {x, y}; }
  Size size() const { return {width, height}; }
  bool operator==(const Rect&) const = default;
};

// Rounds to a whole number, halves away from zero.
inline double roundHalfAway(double value) { return std::round(value); }
inline float roundHalfAway(float value) { return std::round(value); }

// A rectangle of a bottom-left coordinate system whose extent upwards is
// `containerHeight`, in Qt's top-left coordinates of the same container; and back.
inline QRectF toQt(const Rect& rect, double containerHeight) {
  return QRectF(rect.x, containerHeight - rect.y - rect.height, rect.width, rect.height);
}
inline QPointF toQt(const Point& point, double containerHeight) { return QPointF(point.x, containerHeight - point.y); }
inline Rect fromQt(const QRectF& rect, double containerHeight) {
  return Rect{rect.x(), containerHeight - rect.y() - rect.height(), rect.width(), rect.height()};
}
inline Point fromQt(const QPointF& point, double containerHeight) { return Point{point.x(), containerHeight - point.y()}; }

}  // namespace corv::ui
