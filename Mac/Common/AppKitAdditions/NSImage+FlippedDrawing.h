#pragma once
// Drawing an image that stays upright whatever the painter's vertical direction: in a
// painter whose y axis points up (a negative vertical scale) an image would come out
// upside down, so it is drawn through a local flip.

#include <QImage>
#include <QPainter>

namespace FlippedDrawing {

void drawAdjustedInRectFromRectOperationFraction(QPainter& painter, const QImage& image, const QRectF& destination,
                                                 const QRectF& source, QPainter::CompositionMode operation,
                                                 double fraction);
// The same with the destination (point, the image's size).
void drawAdjustedAtPointFromRectOperationFraction(QPainter& painter, const QImage& image, QPointF point,
                                                  const QRectF& source, QPainter::CompositionMode operation,
                                                  double fraction);

}  // namespace FlippedDrawing
