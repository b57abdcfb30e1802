/*
 * Paints a ring that follows a value, a spinner and a plain slate. The ring and the slate read
 * their public fields while painting, so a caller that changes one must ask for the repaint. The
 * spinner repaints itself: each animation step stores a rotation and calls update(), and painting
 * turns the whole drawing by that angle.
 */
#include "Mac/CorvBrivelMainInstaller/Controls/ProgressIndicators.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "Mac/CorvBrivelMainInstaller/Controls/ColorAdditions.h"

ProgressIndicator::ProgressIndicator(QWidget* parent) : QWidget(parent), lineColor(Additions::corvDarkGreyTwoColor()) {}

void ProgressIndicator::paintEvent(QPaintEvent*) {
  // The inset is half of the 3-pixel pen, which keeps the stroke inside the widget.
  const QRectF ring = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
  if (ring.width() <= 0 || ring.height() <= 0) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(lineColor, 3);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  // A circle of the ring's width around its centre, from 0° counter-clockwise.
  const QRectF circle(ring.left(), ring.center().y() - ring.width() / 2, ring.width(), ring.width());
  // Qt counts arc angles in sixteenths of a degree: a value of 25 out of 100 sweeps 90 degrees,
  // passed as 1440.
  painter.drawArc(circle, 0, static_cast<int>(sweepDegrees() * 16));
}

// The style is stored twice. setNewStyle changes only newStyle_, so on a spinner built in the old
// style it hides or shows the background arc but leaves the line width at 4; one built in the new
// style looks the same either way.
CorvaneProgressIndicator::CorvaneProgressIndicator(bool newStyle, QWidget* parent)
    : QWidget(parent),
      backgroundColor(Additions::colorWithRGBAValue(0xE4E4E4FF)),
      foregroundColor(Qt::black),
      newStyle_(newStyle),
      builtNewStyle_(newStyle),
      animation_(new QVariantAnimation(this)) {
  // 360 and 0 degrees are the same position, so the endless loop restarts without a visible jump.
  animation_->setStartValue(360.0);
  animation_->setEndValue(0.0);
  animation_->setDuration(1500);
  animation_->setLoopCount(-1);
  QEasingCurve curve(QEasingCurve::BezierSpline);
  // The curve has to end at (1, 1), where the easing is complete.
  curve.addCubicBezierSegment(QPointF(0.78, 0.12), QPointF(0.12, 0.78), QPointF(1, 1));
  animation_->setEasingCurve(curve);
  QObject::connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    rotation_ = value.toDouble();
    update();
  });
}

void CorvaneProgressIndicator::startAnimating() {
  animation_->start();
  animating_ = true;
}

void CorvaneProgressIndicator::stopAnimating() {
  // Stopped before the reset, so that no later step can overwrite the zero rotation.
  animation_->stop();
  rotation_ = 0;
  animating_ = false;
  update();
}

void CorvaneProgressIndicator::paintEvent(QPaintEvent*) {
  const double diameter = width() - 4;
  if (diameter <= 0) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(width() / 2.0, height() / 2.0);
  // QPainter turns clockwise for positive angles. The rotation falls from 360 to 0, so its
  // negative rises and the spinner turns clockwise.
  painter.rotate(-rotation_);
  const QRectF circle(-diameter / 2, -diameter / 2, diameter, diameter);
  auto arc = [&](double from, double to, double lineWidth, const QColor& color) {
    QPen pen(color, lineWidth);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    // Fractions run clockwise from the right while Qt's arc angles run counter-clockwise, hence
    // the minus signs: 0.75 to 1 starts at -4320 and spans -1440, a quarter circle.
    painter.drawArc(circle, static_cast<int>(-from * 360 * 16), static_cast<int>(-(to - from) * 360 * 16));
  };
  if (drawsBackground()) arc(0.75, 1.0, 4, backgroundColor);
  arc(0, 0.75, foregroundLineWidth(), foregroundColor);
}

void Slate::paintEvent(QPaintEvent*) {
  if (width() == 0) return;
  QPainter painter(this);
  if (!swatch.isNull()) {
    painter.drawPixmap(rect(), swatch);
  } else {
    painter.fillRect(rect(), color.isValid() ? color : QColor(Qt::transparent));
  }
}
