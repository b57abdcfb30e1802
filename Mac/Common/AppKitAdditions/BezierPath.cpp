/*
 * Keeps a path as a flat list of elements and rounds corners by turning arcs into cubic curves.
 * The adding methods push onto the end of elements_, and currentPoint() reads the position back
 * from the last element, so order is the only link between elements. subpathStart_ follows the
 * latest move-to because a close element carries no point of its own. The corner method builds on
 * these same calls, and painterPath() replays the list into Qt's type.
 */
#include "Mac/Common/AppKitAdditions/BezierPath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corv {

namespace {

// The control points of one cubic segment of a circular arc around `centre` from angle a0
// to a1 (|a1 - a0| at most a quarter turn).
void appendArcSegment(BezierPath& path, QPointF centre, double radius, double a0, double a1) {
  // Handle length relative to the radius; a quarter turn gives about 0.5523. A negative sweep
  // makes k negative, which turns both handles round, so clockwise arcs need no case of their own.
  const double k = 4.0 / 3.0 * std::tan((a1 - a0) / 4.0);
  const QPointF p0 = centre + radius * QPointF(std::cos(a0), std::sin(a0));
  const QPointF p3 = centre + radius * QPointF(std::cos(a1), std::sin(a1));
  // (-sin, cos) is the tangent at each end. Keeping both handles on the tangents lets neighbouring
  // segments join without a kink.
  const QPointF c1 = p0 + k * radius * QPointF(-std::sin(a0), std::cos(a0));
  const QPointF c2 = p3 - k * radius * QPointF(-std::sin(a1), std::cos(a1));
  path.curveToPointControlPoint1ControlPoint2(p3, c1, c2);
}

double length(QPointF v) { return std::hypot(v.x(), v.y()); }

}  // namespace

void BezierPath::moveToPoint(QPointF point) {
  elements_.push_back({BezierElement::Kind::MoveTo, {point, {}, {}}});
  subpathStart_ = point;
}

void BezierPath::lineToPoint(QPointF point) { elements_.push_back({BezierElement::Kind::LineTo, {point, {}, {}}}); }

void BezierPath::curveToPointControlPoint1ControlPoint2(QPointF end, QPointF control1, QPointF control2) {
  // Stored in drawing order, unlike the parameters: currentPoint() takes the end from points[2],
  // and painterPath() passes the three on as they stand.
  elements_.push_back({BezierElement::Kind::CurveTo, {control1, control2, end}});
}

void BezierPath::closePath() { elements_.push_back({BezierElement::Kind::ClosePath, {}}); }

void BezierPath::appendBezierPath(const BezierPath& other) {
  for (const BezierElement& element : other.elements_) {
    elements_.push_back(element);
    // A close among the copied elements must lead back to the copied move-to. If the other path
    // has no move-to, this path's own start stays in force.
    if (element.kind == BezierElement::Kind::MoveTo) subpathStart_ = element.points[0];
  }
}

QPointF BezierPath::currentPoint() const {
  if (elements_.empty()) return {};
  const BezierElement& last = elements_.back();
  switch (last.kind) {
    case BezierElement::Kind::MoveTo:
    case BezierElement::Kind::LineTo: return last.points[0];
    case BezierElement::Kind::CurveTo: return last.points[2];
    case BezierElement::Kind::ClosePath: return subpathStart_;
  }
  return {};
}

void BezierPath::appendBezierPathWithArcFromPointToPointRadius(QPointF from, QPointF to, double radius) {
  const QPointF start = currentPoint();
  const QPointF in = start - from, out = to - from;
  const double lengthIn = length(in), lengthOut = length(out);
  const double cross = in.x() * out.y() - in.y() * out.x();
  // The cross product is compared with the product of the lengths, so the test for "on one line"
  // depends on the angle and not on the scale. Leaving here also keeps the divisions below from
  // meeting a zero length or a zero tangent.
  if (radius <= 0 || lengthIn == 0 || lengthOut == 0 || std::abs(cross) < 1e-12 * lengthIn * lengthOut) {
    lineToPoint(from);
    return;
  }
  const QPointF u = in / lengthIn, v = out / lengthOut;
  // Rounding can push the dot product just past 1, where acos would give NaN.
  const double angle = std::acos(std::clamp(QPointF::dotProduct(u, v), -1.0, 1.0));  // between the two lines
  // Distance from the corner to both tangent points. For (0,0), corner (10,0), then (10,10) with
  // radius 5, the angle is 90 degrees and tangent is 5: t1 is (5,0), t2 is (10,5) and the centre
  // is (5,5).
  const double tangent = radius / std::tan(angle / 2);
  const QPointF t1 = from + u * tangent, t2 = from + v * tangent;
  const QPointF bisector = (u + v) / length(u + v);
  const QPointF centre = from + bisector * (radius / std::sin(angle / 2));
  lineToPoint(t1);
  double a0 = std::atan2(t1.y() - centre.y(), t1.x() - centre.x());
  double a1 = std::atan2(t2.y() - centre.y(), t2.x() - centre.x());
  // The short way round, which is the side the corner is on.
  double sweep = a1 - a0;
  while (sweep > std::numbers::pi) sweep -= 2 * std::numbers::pi;
  while (sweep < -std::numbers::pi) sweep += 2 * std::numbers::pi;
  // appendArcSegment takes at most a quarter turn, so a sweep of 120 degrees is cut into two
  // pieces of 60.
  const int segments = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (std::numbers::pi / 2))));
  for (int i = 0; i < segments; ++i)
    appendArcSegment(*this, centre, radius, a0 + sweep * i / segments, a0 + sweep * (i + 1) / segments);
}

QPainterPath BezierPath::painterPath() const {
  QPainterPath path;
  for (const BezierElement& element : elements_) {
    switch (element.kind) {
      case BezierElement::Kind::MoveTo: path.moveTo(element.points[0]); break;
      case BezierElement::Kind::LineTo: path.lineTo(element.points[0]); break;
      case BezierElement::Kind::CurveTo: path.cubicTo(element.points[0], element.points[1], element.points[2]); break;
      case BezierElement::Kind::ClosePath: path.closeSubpath(); break;
    }
  }
  return path;
}

}  // namespace corv
