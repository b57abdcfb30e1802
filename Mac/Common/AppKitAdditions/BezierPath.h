#pragma once
// A path made of elements, each kept as it was added: move-to, line-to, curve-to (two
// control points and the end point) and close. Unlike QPainterPath it keeps a line to the
// point it is already at, so a path can repeat a point (an animation that steps along the
// elements stands still there).

#include <QPainterPath>
#include <QPointF>

#include <array>
#include <vector>

namespace corv {

struct BezierElement {
  enum class Kind { MoveTo, LineTo, CurveTo, ClosePath };
  Kind kind = Kind::MoveTo;
  // MoveTo, LineTo: points[0]; CurveTo: the two control points, then the end point.
  std::array<QPointF, 3> points{};
  bool operator==(const BezierElement&) const = default;
};

class BezierPath {
 public:
  void moveToPoint(QPointF point);
  void lineToPoint(QPointF point);
  void curveToPointControlPoint1ControlPoint2(QPointF end, QPointF control1, QPointF control2);
  void closePath();
  // Appends the other path's elements in order.
  void appendBezierPath(const BezierPath& other);
  // A line from the current point towards `from`, then an arc of `radius` tangent to the
  // lines current -> from and from -> to; a line to `from` when the three points lie on
  // one line or the radius is 0.
  void appendBezierPathWithArcFromPointToPointRadius(QPointF from, QPointF to, double radius);

  const std::vector<BezierElement>& elements() const { return elements_; }
  int elementCount() const { return static_cast<int>(elements_.size()); }
  bool isEmpty() const { return elements_.empty(); }
  // The end point of the last element (after a close, the start of its subpath); the zero
  // point for an empty path.
  QPointF currentPoint() const;
  // The path as QPainterPath draws it.
  QPainterPath painterPath() const;
  bool operator==(const BezierPath&) const = default;

 private:
  std::vector<BezierElement> elements_;
  QPointF subpathStart_;
};

}  // namespace corv
