#include "Mac/Common/AppKitAdditions/ScalableImageView.h"

#include <QGuiApplication>
#include <QPainter>
#include <QWindow>
#include <cmath>

#include "Mac/Common/OtherAdditions/Trace.h"

namespace corv {

namespace {
constexpr const char* kTag = "ScalableImageView";

// The first window's backing scale; no window counts as a scale other than 2.
double firstWindowScale() {
  const QWindowList windows = QGuiApplication::topLevelWindows();
  return windows.isEmpty() ? 1.0 : windows.first()->devicePixelRatio();
}
}  // namespace

ScalableImageView::ScalableImageView(QWidget* parent) : QWidget(parent) {}

void ScalableImageView::setScalableImageViewFactor(double factor) {
  if (factor == factor_) {
    trace(kTag, 3, "ScalableImageView scale factor is already set to :%f", factor);
    return;
  }
  trace(kTag, 3, "ScalableImageView scale factor set to :%f", factor);
  factor_ = factor;
  layoutSublayersOfLayer();
}

void ScalableImageView::setImage(const QImage& image) {
  image_ = image;
  if (firstWindowScale() == 2.0) {
    const QSizeF points = image.deviceIndependentSize();
    const bool highResolution = image.width() != points.width() && image.height() != points.height();
    contentsScale_ = highResolution ? 2.0 : 1.0;
    trace(kTag, 3, "ScalableImageView contents scale %.1f", contentsScale_);
  }
  layoutSublayersOfLayer();
}

void ScalableImageView::layoutSublayersOfLayer() {
  const QSizeF size = image_.deviceIndependentSize();
  const float f = float(factor_);
  bounds_ = QRectF(0, 0, size.width() * f, size.height() * f);
  const float x = (float(width()) - float(size.width()) * f * f) / 2;
  const float y = (float(height()) - float(size.height()) * f * f) / 2;
  position_ = QPointF(std::round(x), std::round(y));
  update();
}

void ScalableImageView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutSublayersOfLayer();
}

void ScalableImageView::paintEvent(QPaintEvent*) {
  if (image_.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // The layer, scaled by the factor from its origin; the image centred in it at its size
  // in points (its pixels over the contents scale).
  painter.translate(position_);
  painter.scale(factor_, factor_);
  const QSizeF shown = QSizeF(image_.size()) / contentsScale_;
  const QRectF layer = bounds_;
  painter.drawImage(QRectF(layer.center() - QPointF(shown.width() / 2, shown.height() / 2), shown), image_);
}

void ColorView::setColor(const std::optional<QColor>& color) {
  color_ = color;
  update();
}

void ColorView::paintEvent(QPaintEvent*) {
  if (!color_) return;
  QPainter painter(this);
  painter.fillRect(rect(), *color_);
}

}  // namespace corv
