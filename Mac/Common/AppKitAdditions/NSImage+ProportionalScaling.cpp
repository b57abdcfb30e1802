#include "Mac/Common/AppKitAdditions/NSImage+ProportionalScaling.h"

#include <QPainter>
#include <algorithm>

namespace ProportionalScaling {

QRectF proportionalRect(QSizeF image, QSizeF target) {
  const float W = float(target.width()), H = float(target.height());
  const float w = float(image.width()), h = float(image.height());
  if (image == target || w <= 0 || h <= 0) return {0, 0, W, H};
  const float widthFactor = W / w, heightFactor = H / h;
  const float factor = std::min(widthFactor, heightFactor);
  const float drawnWidth = w * factor, drawnHeight = h * factor;
  float x = 0, y = 0;
  if (widthFactor > heightFactor) x = (W - drawnWidth) / 2;
  else if (heightFactor > widthFactor) y = (H - drawnHeight) / 2;
  return {x, y, drawnWidth, drawnHeight};
}

std::optional<QImage> imageByScalingProportionallyToSize(const QImage& image, QSize target) {
  if (image.isNull() || target.isEmpty()) return std::nullopt;
  QImage out(target, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  QPainter painter(&out);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(proportionalRect(image.deviceIndependentSize(), QSizeF(target)), image);
  return out;
}

}  // namespace ProportionalScaling
