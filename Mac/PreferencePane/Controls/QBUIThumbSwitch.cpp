#include "Mac/PreferencePane/Controls/QBUIThumbSwitch.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "Mac/CorvUIControls/NamedImages.h"

namespace {
const QString kRailImage = QStringLiteral("rectangle-180-copy-6");
const QString kKnobOnImage = QStringLiteral("oval-1-copy-4");
const QString kKnobOffImage = QStringLiteral("oval-1-copy-6");
}  // namespace

QBUIThumbSwitch::QBUIThumbSwitch(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  knob_ = target_ = leftmostPosition();
  knobImage_ = kKnobOnImage;
  connect(&slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    knob_ = value.toPointF();
    update();
  });
}

void QBUIThumbSwitch::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (slide_.state() != QAbstractAnimation::Running)
    knob_ = target_ = state_ == 1 ? rightmostPosition() : leftmostPosition();
}

QRectF QBUIThumbSwitch::knobFrame() const {
  return {knob_.x() - kKnobSize / 2, knob_.y() - kKnobSize / 2, kKnobSize, kKnobSize};
}

void QBUIThumbSwitch::setStateShouldAnimateStateChange(std::int64_t state, bool animate) {
  state_ = state;
  const QPointF from = knob_;
  target_ = state == 1 ? rightmostPosition() : leftmostPosition();
  knobImage_ = state == 1 ? kKnobOnImage : kKnobOffImage;
  slide_.stop();
  knob_ = target_;
  lastSlideSeconds_ = 0;
  if (animate) {
    const double track = rightmostPosition().x() - leftmostPosition().x();
    const double distance = std::abs(from.x() - target_.x());
    lastSlideSeconds_ = distance > 0 && track > 0 ? distance / track * kFullSlideSeconds : kFullSlideSeconds;
    slide_.setStartValue(from);
    slide_.setEndValue(target_);
    slide_.setDuration(int(std::lround(lastSlideSeconds_ * 1000)));
    knob_ = from;
    slide_.start();
  }
  update();
}

void QBUIThumbSwitch::setEnabled(bool enabled) {
  QWidget::setEnabled(enabled);
  if (enabled)
    setState(state_);
  else
    knobImage_ = kKnobOffImage;
  update();
}

void QBUIThumbSwitch::mousePressEvent(QMouseEvent* event) {
  if (!isEnabled()) return;
  mouseDown_ = mouse_ = event->position();
  knobAtMouseDown_ = knob_;
  userClickedOnRail_ = !knobFrame().contains(mouseDown_);
}

void QBUIThumbSwitch::mouseMoveEvent(QMouseEvent* event) {
  if (!isEnabled() || !(event->buttons() & Qt::LeftButton)) return;
  mouse_ = event->position();
  slide_.stop();
  const double x = mouse_.x() - (mouseDown_.x() - knobAtMouseDown_.x());
  knob_.setX(std::clamp(x, leftmostPosition().x(), rightmostPosition().x()));
  update();
}

void QBUIThumbSwitch::mouseReleaseEvent(QMouseEvent* event) {
  if (!isEnabled()) return;
  mouse_ = event->position();
  const std::int64_t old = state_;
  std::int64_t next;
  if (userClickedOnRail_ || mouse_ == mouseDown_)
    next = old == 1 ? 0 : 1;
  else
    next = mouse_.x() - (mouseDown_.x() - knobAtMouseDown_.x()) >= width() / 2.0 ? 1 : 0;
  setState(next);
  if (next != old && action_) {
    QPointer<QBUIThumbSwitch> self = this;
    auto action = action_;
    QTimer::singleShot(0, this, [self, action] {
      if (self) action(self);
    });
  }
}

void QBUIThumbSwitch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (auto rail = corv::ui::imageNamed(kRailImage))
    painter.drawPixmap(rect(), *rail);
  else {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x58, 0x5a, 0x5b));
    painter.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
  }
  if (auto knob = corv::ui::imageNamed(knobImage_))
    painter.drawPixmap(knobFrame().toRect(), *knob);
  else {
    painter.setBrush(knobImage_ == kKnobOnImage ? QColor(1, 234, 209) : QColor(0x8a, 0x8b, 0x8c));
    painter.drawRoundedRect(knobFrame(), 2, 2);
  }
}
