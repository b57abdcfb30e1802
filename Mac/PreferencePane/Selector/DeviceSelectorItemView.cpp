/*
 * Draws one device picture centred in its tile and turns pointer events into delegate calls. Two
 * scales are kept apart: animationFactor_ is the target and decides where the pointer counts as
 * inside, while shownScale_ runs towards it and decides what is painted. imageRect_ caches the
 * unzoomed rectangle and is cleared whenever the device, the picture or the tile's size changes.
 * Opacity runs separately through the graphics effect and follows the device's state.
 */
#include "Mac/PreferencePane/Selector/DeviceSelectorItemView.h"

#include "Mac/PreferencePane/Assignment/AssignmentPictures.h"

#include <QMouseEvent>
#include <QPainter>

#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/CorvUIControls/NamedImages.h"
#include "Mac/PaneLog/PaneLog.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "DeviceSelectorItemView";
// The size a picture that cannot be found takes: a plate with the device's name.
constexpr QSizeF kPlaceholderPicture{320, 240};
}  // namespace

DeviceSelectorItemView::DeviceSelectorItemView(const PaneResources& resources, QWidget* parent)
    : QWidget(parent), resources_(resources), effect_(new QGraphicsOpacityEffect(this)), fade_(effect_, "opacity") {
  setObjectName("DeviceSelectorItemView");
  // Without tracking, Qt sends move events just while a button is held, and hovering would go
  // unnoticed.
  setMouseTracking(true);
  effect_->setOpacity(1.0);
  // The widget takes ownership of the effect. fade_ drives its opacity property, which is why
  // effect_ has to be initialised before fade_.
  setGraphicsEffect(effect_);
  fade_.setDuration(kAlphaFadeMilliseconds);
  zoom_.setDuration(kZoomMilliseconds);
  QObject::connect(&zoom_, &QVariantAnimation::valueChanged, this, [this](const QVariant& scale) {
    shownScale_ = scale.toDouble();
    update();
  });
}

// The picture jumps to `from` at once, even when an earlier zoom is stopped halfway, and then runs
// to `to`.
void DeviceSelectorItemView::zoom(double from, double to) {
  zoom_.stop();
  zoom_.setStartValue(from);
  zoom_.setEndValue(to);
  shownScale_ = from;
  zoom_.start();
}

// An empty tile is not dimmed, so its alpha is 1.
bool DeviceSelectorItemView::isDimmed() const {
  return device_ && (device_->delayedRemovalRequired || device_->velmoraSupport);
}

void DeviceSelectorItemView::setDevice(std::shared_ptr<PrefDeviceModel> device) {
  device_ = std::move(device);
  // A running fade is stopped first, or its next step would overwrite the alpha set here.
  // targetAlpha reads device_, so the new device must already be in place.
  fade_.stop();
  effect_->setOpacity(targetAlpha());
  picture_.reset();
  setAccessibleName(device_ ? QString::fromStdString(device_->name) : QString());
  if (device_) {
    paneLog(kTag, 3, "-- tile for %s: scaling %.2f, selector scaling %.2f", device_->name.c_str(),
            device_->imageScalingFactor, device_->selectorImageScalingFactor);
    picture_ = windowPictureNamed(resources_, device_->selectorImageName, devicePixelRatioF() > 1.0);
  }
  imageRect_ = {};
  update();
}

// Nothing restarts when the alpha is at its target and no fade runs. Otherwise the fade starts
// from the opacity shown now: a device that comes back when its tile has faded to 0.8 runs from
// 0.8 to 1.0 without a jump.
void DeviceSelectorItemView::deviceStateChanged() {
  if (std::abs(effect_->opacity() - targetAlpha()) < 1e-9 && fade_.state() != QAbstractAnimation::Running) return;
  fade_.stop();
  fade_.setStartValue(effect_->opacity());
  fade_.setEndValue(targetAlpha());
  fade_.start();
}

void DeviceSelectorItemView::updateImage(const std::optional<QPixmap>& image) {
  picture_ = image;
  imageRect_ = {};
  update();
}

// Sizes are in device-independent units. A picture 400 pixels wide with a pixel ratio of 2 counts
// as 200, and scaling factors of 0.8 and 0.5 bring it to 80.
QSizeF DeviceSelectorItemView::pictureSize() const {
  const double scale = device_ ? device_->imageScalingFactor * device_->selectorImageScalingFactor : 1.0;
  const QSizeF base = picture_ ? QSizeF(picture_->deviceIndependentSize()) : kPlaceholderPicture;
  return base * scale;
}

QRectF DeviceSelectorItemView::imageRect() const {
  // A zero width or height means the rectangle has to be computed; the cache is mutable so that
  // const callers can fill it.
  if (imageRect_.width() != 0 && imageRect_.height() != 0) return imageRect_;
  const QSizeF size = pictureSize();
  imageRect_ = QRectF(QPointF((width() - size.width()) * 0.5, (height() - size.height()) * 0.5), size);
  return imageRect_;
}

// For a 400 x 300 tile, a 200 x 100 picture and a factor of 1.25 the result is 250 x 125 at (75,
// 87.5).
QRectF DeviceSelectorItemView::actualAnimatedImageRect() const {
  const QSizeF size = imageRect().size() * animationFactor_;
  return QRectF(QPointF((width() - size.width()) * 0.5, (height() - size.height()) * 0.5), size);
}

void DeviceSelectorItemView::resizeEvent(QResizeEvent* event) {
  imageRect_ = {};
  QWidget::resizeEvent(event);
}

void DeviceSelectorItemView::paintEvent(QPaintEvent*) {
  if (!device_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setRenderHint(QPainter::Antialiasing);
  const QSizeF shown = imageRect().size() * shownScale_;
  const QRectF at(QPointF((width() - shown.width()) * 0.5, (height() - shown.height()) * 0.5), shown);
  if (picture_) {
    // The source rectangle is in the pixmap's own pixels, while the target is in widget units.
    painter.drawPixmap(at, *picture_, QRectF(picture_->rect()));
    return;
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(CorvaneAdditions::ostrelGray());
  painter.drawRoundedRect(at, 12, 12);
  painter.setPen(CorvaneAdditions::ostrelWhite());
  painter.drawText(at, Qt::AlignCenter | Qt::TextWordWrap, QString::fromStdString(device_->name));
}

// hover_ is set before the cases are told apart, so that further moves inside the picture do not
// report again. A device with velmoraSupport is reported but not zoomed; one awaiting removal is
// neither reported nor zoomed.
void DeviceSelectorItemView::enterHover() {
  hover_ = true;
  if (!device_) return;
  if (device_->velmoraSupport) {
    if (delegate_) delegate_->showDeviceStatus(device_);
    return;
  }
  if (device_->delayedRemovalRequired) return;
  animationFactor_ = hoverFactor_;
  zoom(1.0, animationFactor_);
  if (delegate_) delegate_->showDeviceStatus(device_);
  setCursor(Qt::PointingHandCursor);
  update();
}

void DeviceSelectorItemView::exitHover() {
  hover_ = false;
  // A tile that was not zoomed has a factor of 1.0 and needs no animation back.
  if (animationFactor_ != 1.0) zoom(animationFactor_, 1.0);
  animationFactor_ = 1.0;
  unsetCursor();
  update();
}

void DeviceSelectorItemView::mouseMoveEvent(QMouseEvent* event) {
  if (delegate_) {
    const bool inside = actualAnimatedImageRect().contains(event->position());
    if (inside && !hover_) enterHover();
    else if (!inside && hover_) exitHover();
  }
  QWidget::mouseMoveEvent(event);
}

void DeviceSelectorItemView::leaveEvent(QEvent* event) {
  if (delegate_ && hover_) exitHover();
  QWidget::leaveEvent(event);
}

void DeviceSelectorItemView::mousePressEvent(QMouseEvent* event) {
  if (!device_ || isDimmed()) return;
  QWidget::mousePressEvent(event);
  if (!delegate_ || !actualAnimatedImageRect().contains(event->position())) return;
  // The tile returns to its unhovered state before the delegate is called, since that call may
  // switch the page. The next move inside the picture then counts as a new hover.
  if (animationFactor_ != 1.0) zoom(animationFactor_, 1.0);
  animationFactor_ = 1.0;
  hover_ = false;
  update();
  delegate_->configureDevice(device_);
}

}  // namespace prefpane
