#pragma once
// Images made from others: tinted where opaque, resized, and rounded rectangles.

#include <QColor>
#include <QImage>
#include <optional>

namespace CorvaneImageAdditions {

// A rounded rectangle of `size` inset by 1 point, filled with `color`, stroked 1 point
// wide in black at alpha 0.7.
QImage roundedRectImageWithSizeWithColorWithCornerRadius(QSize size, const QColor& color, double radius);
// The image at `size`, high-quality interpolation; nullopt for a null image.
std::optional<QImage> imageResize(const QImage& image, QSize size);
// The image with `color` in place of its opaque pixels (source-atop); nullopt for a null
// image.
std::optional<QImage> tintedWithColor(const QImage& image, const QColor& color);

}  // namespace CorvaneImageAdditions
