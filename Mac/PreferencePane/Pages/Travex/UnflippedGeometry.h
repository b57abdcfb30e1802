#pragma once
// The arrangement editor keeps its geometry in unflipped view coordinates: origin at the
// bottom left, y growing upwards. These are the one place where such coordinates become
// Qt's (origin at the top left, y growing downwards) and back, for a view of that height.

#include <QPointF>
#include <QRectF>

namespace prefpane::unflipped {

inline QRectF toWidgetRect(const QRectF& rect, qreal viewHeight) {
  return QRectF(rect.x(), viewHeight - rect.y() - rect.height(), rect.width(), rect.height());
}
inline QRectF fromWidgetRect(const QRectF& rect, qreal viewHeight) { return toWidgetRect(rect, viewHeight); }
inline QPointF fromWidgetPoint(const QPointF& point, qreal viewHeight) {
  return QPointF(point.x(), viewHeight - point.y());
}
// Contains with the edges of an unflipped rectangle: the bottom and left edges are in,
// the top and right ones out, as for a hit test on a layer.
inline bool containsPoint(const QRectF& rect, const QPointF& point) {
  return point.x() >= rect.left() && point.x() < rect.left() + rect.width() && point.y() >= rect.top() &&
         point.y() < rect.top() + rect.height();
}

}  // namespace prefpane::unflipped
