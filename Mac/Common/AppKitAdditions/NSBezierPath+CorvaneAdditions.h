#pragma once
// Path helpers for the pointer animations of the window's pages: the first point, repeated
// points at the ends (so that an animation stepping along the elements at a steady rate
// stands still there for a while), and an arc to a point.

#include <QPointF>

#include "Mac/Common/AppKitAdditions/BezierPath.h"

namespace CorvaneAdditions {

// The path as a new QPainterPath, element by element (a painter path folds a repeated
// point into the one before: hand the BezierPath itself to what steps along elements).
QPainterPath quartzPath(const corv::BezierPath& path);
// The first point of the first element; the zero point for an empty path.
QPointF firstPoint(const corv::BezierPath& path);
// A copy followed by `count` lines to the path's current point (none for an empty path).
corv::BezierPath bezierPathByAppendingRepeatedClosingPoints(const corv::BezierPath& path, unsigned count);
// A move to the first point and `count` lines to it, then the path (a copy for 0 or empty).
corv::BezierPath bezierPathByPrependingRepeatedOpeningPoints(const corv::BezierPath& path, unsigned count);
// The same with count = element count x fraction, cut to a whole number.
corv::BezierPath bezierPathByAppendingRepeatedClosingPointsAsPercentageOfWhole(const corv::BezierPath& path,
                                                                               double fraction);
corv::BezierPath bezierPathByPrependingRepeatedOpeningPointsAsPercentageOfWhole(const corv::BezierPath& path,
                                                                                double fraction);
// Half as many (element count x fraction x 0.5, cut) at each end: first the opening points,
// then the closing points of that result.
corv::BezierPath bezierPathByBookendingRepeatedOpeningAndClosingPointsAsPercentageOfWhole(const corv::BezierPath& path,
                                                                                          double fraction);
// Appends an arc from the path's current point towards `point` with `radius`.
void arcToPointRadius(corv::BezierPath& path, QPointF point, double radius);

}  // namespace CorvaneAdditions
