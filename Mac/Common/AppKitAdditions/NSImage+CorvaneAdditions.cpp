#include "Mac/Common/AppKitAdditions/NSImage+CorvaneAdditions.h"

#include <QPainter>
#include <QPainterPath>

namespace CorvaneImageAdditions {

QImage roundedRectImageWithSizeWithColorWithCornerRadius(QSize size, const QColor& color, double radius) {
  QImage out(size, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  QPainter painter(&out);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)).adjusted(1, 1, -1, -1), radius, radius);
  painter.fillPath(path, color);
  QColor stroke(Qt::black);
  stroke.setAlphaF(0.7f);
  painter.strokePath(path, QPen(stroke, 1));
  return out;
}

std::optional<QImage> imageResize(const QImage& image, QSize size) {
  if (image.isNull() || size.isEmpty()) return std::nullopt;
  return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

std::optional<QImage> tintedWithColor(const QImage& image, const QColor& color) {
  if (image.isNull()) return std::nullopt;
  QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&out);
  painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
  painter.fillRect(QRectF(QPointF(0, 0), out.deviceIndependentSize()), color);
  return out;
}

}  // namespace CorvaneImageAdditions
