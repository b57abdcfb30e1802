#include "Mac/Common/AppKitAdditions/NSImage+FlippedDrawing.h"

namespace FlippedDrawing {

void drawAdjustedInRectFromRectOperationFraction(QPainter& painter, const QImage& image, const QRectF& destination,
                                                 const QRectF& source, QPainter::CompositionMode operation,
                                                 double fraction) {
  const bool flipped = painter.worldTransform().m22() < 0;
  painter.save();
  painter.setCompositionMode(operation);
  painter.setOpacity(painter.opacity() * fraction);
  if (flipped) {
    painter.translate(0, destination.y() + destination.height());
    painter.scale(1, -1);
    painter.drawImage(QRectF(destination.x(), 0, destination.width(), destination.height()), image, source);
  } else {
    painter.drawImage(destination, image, source);
  }
  painter.restore();
}

void drawAdjustedAtPointFromRectOperationFraction(QPainter& painter, const QImage& image, QPointF point,
                                                  const QRectF& source, QPainter::CompositionMode operation,
                                                  double fraction) {
  drawAdjustedInRectFromRectOperationFraction(painter, image, QRectF(point, image.deviceIndependentSize()), source,
                                              operation, fraction);
}

}  // namespace FlippedDrawing
