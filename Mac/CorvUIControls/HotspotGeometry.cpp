/*
 * Turns a corner string and a view size into a closed outline, and works out hit areas.
 * hotspotOutline insets the bounds, takes the shorter remaining side as the percentage reference,
 * lets parseHotspotShape read the string, then goes round the rectangle with addArcToPoint at each
 * corner. The path has y pointing up, so it must be flipped before Qt paints it.
 */
#include "Mac/CorvUIControls/HotspotGeometry.h"

#include <QRegularExpression>
#include <cmath>
#include <numbers>

namespace corv::ui {

namespace {

double value(const QString& number, const QString& unit, double reference) {
  const double v = number.toDouble();
  return unit == QStringLiteral("%") ? v / 100.0 * reference : v;
}

// Appends a line from the current point towards p1 and an arc of radius r tangent to
// the lines current -> p1 and p1 -> p2 (as a drawing context's arc-to-point does).
void addArcToPoint(QPainterPath& path, QPointF p1, QPointF p2, double r) {
  const QPointF p0 = path.currentPosition();
  const QPointF a = p0 - p1, b = p2 - p1;
  const double la = std::hypot(a.x(), a.y()), lb = std::hypot(b.x(), b.y());
  // Radius 0 gives a square corner. A side without length has no direction to divide out below.
  if (r <= 0 || la == 0 || lb == 0) {
    path.lineTo(p1);
    return;
  }
  const QPointF ua = a / la, ub = b / lb;
  const double cosTheta = std::clamp(ua.x() * ub.x() + ua.y() * ub.y(), -1.0, 1.0);
  const double theta = std::acos(cosTheta);
  // Near 0 the tangent length grows without bound; near pi the bisector has no length. Neither
  // gives a usable arc.
  if (theta < 1e-9 || std::abs(theta - std::numbers::pi) < 1e-9) {
    path.lineTo(p1);
    return;
  }
  const double tangent = r / std::tan(theta / 2);
  const QPointF t0 = p1 + ua * tangent, t1 = p1 + ub * tangent;
  QPointF bisector = ua + ub;
  bisector /= std::hypot(bisector.x(), bisector.y());
  const QPointF centre = p1 + bisector * (r / std::sin(theta / 2));
  path.lineTo(t0);
  // Angles for QPainterPath::arcTo: degrees, counter-clockwise with y pointing up as
  // given (the path is built in bottom-up coordinates and flipped as a whole).
  const double start = std::atan2(-(t0.y() - centre.y()), t0.x() - centre.x());
  const double end = std::atan2(-(t1.y() - centre.y()), t1.x() - centre.x());
  // The leftmost point of a circle can come out as 180 or -180 degrees. Going on to -90, the raw
  // difference is -270 or 90; wrapping makes both 90, the short way round.
  double sweep = end - start;
  while (sweep > std::numbers::pi) sweep -= 2 * std::numbers::pi;
  while (sweep < -std::numbers::pi) sweep += 2 * std::numbers::pi;
  path.arcTo(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), start * 180 / std::numbers::pi,
             sweep * 180 / std::numbers::pi);
}

}  // namespace

std::optional<HotspotCorners> parseHotspotShape(const QString& shape, double reference) {
  static const QString n = QStringLiteral("([0-9]+)(px|%)");
  static const QRegularExpression all(QStringLiteral("^%1$").arg(n));
  static const QRegularExpression pairs(QStringLiteral("^%1/%1:%1/%1:%1/%1:%1/%1$").arg(n));
  static const QRegularExpression four(QStringLiteral("^%1:%1:%1:%1$").arg(n));
  HotspotCorners corners;
  if (auto m = all.match(shape); m.hasMatch()) {
    corners.radius.fill(value(m.captured(1), m.captured(2), reference));
    return corners;
  }
  if (auto m = pairs.match(shape); m.hasMatch()) {
    for (int i = 0; i < 4; ++i) {
      // A number fills two groups, digits and unit, so a pair fills four: i = 2 reads groups 9 to
      // 12.
      corners.radius[static_cast<std::size_t>(i)] = value(m.captured(4 * i + 1), m.captured(4 * i + 2), reference);
      corners.offset[static_cast<std::size_t>(i)] = value(m.captured(4 * i + 3), m.captured(4 * i + 4), reference);
    }
    return corners;
  }
  if (auto m = four.match(shape); m.hasMatch()) {
    for (int i = 0; i < 4; ++i)
      corners.radius[static_cast<std::size_t>(i)] = value(m.captured(2 * i + 1), m.captured(2 * i + 2), reference);
    return corners;
  }
  return std::nullopt;
}

std::optional<QPainterPath> hotspotOutline(const QString& shape, const Size& bounds, double lineWidth) {
  const double inset = lineWidth * 0.5 + 1;
  if (inset <= 0) return std::nullopt;
  const double x = inset, y = inset, w = bounds.width - 2 * inset, h = bounds.height - 2 * inset;
  // Bounds of 100 x 50 with line width 2 give inset 2, a 96 x 46 rectangle and reference 46, so
  // "50%" is a radius of 23 and the ends are fully round.
  const double reference = std::min(w, h);
  if (w <= 0 || reference <= 0) return std::nullopt;
  const auto corners = parseHotspotShape(shape, reference);
  if (!corners) return std::nullopt;
  const auto& r = corners->radius;
  const auto& o = corners->offset;
  QPainterPath path;
  // Goes top-left, top-right, bottom-right, bottom-left, hence index 3 before 2. Offsets move the
  // top corners down and the bottom corners up.
  path.moveTo(x, y + h - r[0] - o[0]);
  addArcToPoint(path, {x, y + h - o[0]}, {x + r[0], y + h - o[0]}, r[0]);
  path.lineTo(x + w - r[1] - o[1], y + h - o[1]);
  addArcToPoint(path, {x + w, y + h - o[1]}, {x + w, y + h - r[1] - o[1]}, r[1]);
  path.lineTo(x + w, y + r[3] + o[3]);
  addArcToPoint(path, {x + w, y + o[3]}, {x + w - r[3], y + o[3]}, r[3]);
  path.lineTo(x + r[2], y + o[2]);
  addArcToPoint(path, {x, y + o[2]}, {x, y + r[2] + o[2]}, r[2]);
  path.closeSubpath();
  return path;
}

Rect hotspotTrackingRect(const Size& bounds, int inset) {
  // The inset comes off once, not twice: 100 x 40 with inset 5 gives 95 x 35 at (5, 5), still
  // ending at 100 and 40.
  return Rect{double(inset), double(inset), bounds.width - inset, bounds.height - inset};
}

Rect hotspotOvalRect(const Size& bounds, double diameter) {
  return Rect{bounds.width / 2 - diameter / 2, bounds.height / 2 - diameter / 2, diameter, diameter};
}

bool hotspotCircleContains(const Rect& oval, const Point& p) {
  // Squared distances avoid a root. The radius comes from the width alone, so the rectangle must
  // be square, as hotspotOvalRect makes it.
  const double dx = p.x - oval.x - oval.width / 2, dy = p.y - oval.y - oval.height / 2;
  return dx * dx + dy * dy < (oval.width / 2) * (oval.width / 2);
}

}  // namespace corv::ui
