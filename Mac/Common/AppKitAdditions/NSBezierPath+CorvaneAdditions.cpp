/*
 * Makes longer copies of a path by repeating its end points as extra elements, leaving the given
 * path unchanged. The percentage variants turn a share of the element count into a whole number
 * through countOf() and hand it to the counting variants.
 */
#include "Mac/Common/AppKitAdditions/NSBezierPath+CorvaneAdditions.h"

namespace CorvaneAdditions {

namespace {
// Cuts towards zero: 7 elements at 0.25 give 1.75, so 1. A negative product yields 0, because
// converting it to unsigned would be undefined.
unsigned countOf(const corv::BezierPath& path, double fraction) {
  const double count = path.elementCount() * fraction;
  return count > 0 ? static_cast<unsigned>(count) : 0;
}
}  // namespace

QPainterPath quartzPath(const corv::BezierPath& path) { return path.painterPath(); }

QPointF firstPoint(const corv::BezierPath& path) {
  if (path.isEmpty()) return {};
  return path.elements().front().points[0];
}

corv::BezierPath bezierPathByAppendingRepeatedClosingPoints(const corv::BezierPath& path, unsigned count) {
  corv::BezierPath copy = path;
  if (count == 0 || path.isEmpty()) return copy;
  // After a close this is the start of the subpath, so the repeated points rest there.
  const QPointF last = path.currentPoint();
  for (unsigned i = 0; i < count; ++i) copy.lineToPoint(last);
  return copy;
}

corv::BezierPath bezierPathByPrependingRepeatedOpeningPoints(const corv::BezierPath& path, unsigned count) {
  if (count == 0 || path.isEmpty()) return path;
  const QPointF first = firstPoint(path);
  corv::BezierPath result;
  // The path's own opening move is kept after the added points, so the result grows by count + 1
  // elements: 3 elements with count 2 become 6.
  result.moveToPoint(first);
  for (unsigned i = 0; i < count; ++i) result.lineToPoint(first);
  result.appendBezierPath(path);
  return result;
}

corv::BezierPath bezierPathByAppendingRepeatedClosingPointsAsPercentageOfWhole(const corv::BezierPath& path,
                                                                               double fraction) {
  return bezierPathByAppendingRepeatedClosingPoints(path, countOf(path, fraction));
}

corv::BezierPath bezierPathByPrependingRepeatedOpeningPointsAsPercentageOfWhole(const corv::BezierPath& path,
                                                                                double fraction) {
  return bezierPathByPrependingRepeatedOpeningPoints(path, countOf(path, fraction));
}

corv::BezierPath bezierPathByBookendingRepeatedOpeningAndClosingPointsAsPercentageOfWhole(const corv::BezierPath& path,
                                                                                          double fraction) {
  // Counted once on the original path, so that the points added in front do not enlarge the share
  // at the end. 10 elements at 0.5 give 2 at each end, and 15 elements in all with the added move.
  const unsigned each = countOf(path, fraction * 0.5);
  return bezierPathByAppendingRepeatedClosingPoints(bezierPathByPrependingRepeatedOpeningPoints(path, each), each);
}

void arcToPointRadius(corv::BezierPath& path, QPointF point, double radius) {
  path.appendBezierPathWithArcFromPointToPointRadius(path.currentPoint(), point, radius);
}

}  // namespace CorvaneAdditions
