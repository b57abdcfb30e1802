#pragma once
// An image scaled to fit a size, keeping its proportions, centred on the axis with room.

#include <QImage>
#include <QRectF>
#include <optional>

namespace ProportionalScaling {

// Where an image of `image` size is drawn inside `target` (single precision, as drawn).
QRectF proportionalRect(QSizeF image, QSizeF target);
// A new image of `target` size holding the whole image at that rectangle; nullopt for a
// null image.
std::optional<QImage> imageByScalingProportionallyToSize(const QImage& image, QSize target);

}  // namespace ProportionalScaling
