#pragma once
// A picture view that scales its image by a factor around the view's centre and shows
// high-resolution images sharp on high-resolution screens (contents scale 2). The device
// selector shows device pictures in it.

#include <QColor>
#include <QImage>
#include <QWidget>
#include <optional>

namespace corv {

class ScalableImageView : public QWidget {
 public:
  explicit ScalableImageView(QWidget* parent = nullptr);

  const QImage& image() const { return image_; }
  void setImage(const QImage& image);
  double scalableImageViewFactor() const { return factor_; }
  void setScalableImageViewFactor(double factor);

  // The picture's layer: its scale for pixels, its bounds before the factor's scaling and
  // its origin in the view, as the last layout left them.
  double contentsScale() const { return contentsScale_; }
  QRectF layerBounds() const { return bounds_; }
  QPointF layerPosition() const { return position_; }
  void layoutSublayersOfLayer();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QImage image_;
  double factor_ = 1.0;
  double contentsScale_ = 1.0;
  QRectF bounds_;
  QPointF position_;
};

// A view filled with one colour (none: clear).
class ColorView : public QWidget {
 public:
  explicit ColorView(QWidget* parent = nullptr) : QWidget(parent) {}
  const std::optional<QColor>& color() const { return color_; }
  void setColor(const std::optional<QColor>& color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<QColor> color_;
};

// A view whose coordinates run top-down, as every Qt view's do: kept for the pages that
// ask a view whether it is flipped.
class FlippedView : public QWidget {
 public:
  using QWidget::QWidget;
  bool isFlipped() const { return true; }
};

}  // namespace corv
