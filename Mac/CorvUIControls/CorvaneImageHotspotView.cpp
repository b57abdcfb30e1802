#include "Mac/CorvUIControls/CorvaneImageHotspotView.h"

#include <QPainter>

#include "Mac/CorvUIControls/NamedImages.h"

CorvaneImageHotspotView::CorvaneImageHotspotView(std::optional<QPixmap> image, QWidget* parent)
    : CorvaneHotspotProtocol(parent), image_(std::move(image)) {
  setHoverable(true);
  setSelected(false);
  normalImage = image_;
}

void CorvaneImageHotspotView::awakeFromNib() {
  hoveredImage = corv::ui::imageNamed(alternateImageName);
  clickedImage = corv::ui::imageNamed(clickedStateImageName);
  addTrackingArea(corv::ui::hotspotTrackingRect({double(width()), double(height())}, insetOffsetForTrackingArea));
}

void CorvaneImageHotspotView::show(const std::optional<QPixmap>& image) {
  image_ = image;
  update();
}

void CorvaneImageHotspotView::resetHotspot() {
  setHoverable(true);
  show(normalImage);
  setSelected(false);
}

void CorvaneImageHotspotView::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  show(selected ? hoveredImage : normalImage);
}

void CorvaneImageHotspotView::setHoverable(bool hoverable) {
  if (!hoverable && hovering_) {
    hovering_ = false;
    if (hoverable_) show(normalImage);
    notifyDelegateHotspotExited();
  }
  hovering_ = false;
  hoverable_ = hoverable;
}

void CorvaneImageHotspotView::mouseEnteredTrackingArea() {
  if (!hoverable_ || hovering_) return;
  hovering_ = true;
  notifyDelegateHotspotEntered();
  if (hoverable_) show(hoveredImage);
}

void CorvaneImageHotspotView::mouseExitedTrackingArea() {
  if (!hovering_) return;
  hovering_ = false;
  if (hoverable_) show(normalImage);
  notifyDelegateHotspotExited();
}

void CorvaneImageHotspotView::acceptedClick(const corv::ui::Point&) {
  if (!hoverable_) return;
  notifyDelegateHotspotSelected();
  setSelected(true);
}

void CorvaneImageHotspotView::paintEvent(QPaintEvent*) {
  if (!image_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Scaled proportionally into the view, centred.
  QSizeF size = image_->deviceIndependentSize();
  size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
  const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
  painter.drawPixmap(target, *image_, QRectF());
}
