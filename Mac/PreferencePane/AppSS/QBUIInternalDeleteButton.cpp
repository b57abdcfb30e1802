/*
 * Paints an X over an optional disc and turns a pointer release into one queued call of the stored
 * action. Neither mouse handler passes its event to QAbstractButton, so the base class's pressed
 * state and clicked() signal take no part; a press shows only through the disc's colour.
 */
#include "Mac/PreferencePane/AppSS/QBUIInternalDeleteButton.h"

#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "Mac/PreferencePane/AppSS/AppCellPalette.h"

QBUIInternalDeleteButton::QBUIInternalDeleteButton(const QRect& frame,
                                                   std::function<void(QBUIInternalDeleteButton*)> action,
                                                   QWidget* parent)
    : QAbstractButton(parent), action_(std::move(action)), x_(Qt::white) {
  setGeometry(frame);
  setText(QString());
  setFocusPolicy(Qt::NoFocus);
}

void QBUIInternalDeleteButton::setColor(const QColor& color) {
  disc_ = color;
  update();
}

void QBUIInternalDeleteButton::setXColor(const QColor& color) {
  x_ = color;
  update();
}

void QBUIInternalDeleteButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // No disc is painted until setColor() has been called once.
  if (disc_) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(*disc_);
    painter.drawRoundedRect(QRectF(rect()), cornerRadius(), cornerRadius());
  }
  const QPointF centre(width() * 0.5, height() * 0.5);
  const QRectF x(centre.x() - kXSize / 2, centre.y() - kXSize / 2, kXSize, kXSize);
  painter.setPen(QPen(x_, kXLineWidth));
  painter.drawLine(x.topLeft(), x.bottomRight());
  painter.drawLine(x.bottomLeft(), x.topRight());
}

void QBUIInternalDeleteButton::mousePressEvent(QMouseEvent* event) {
  setColor(prefpane::appcells::darkGrey());
  event->accept();
}

void QBUIInternalDeleteButton::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // Queued, so the release handler has returned before the action runs and the action may remove
  // the row with this button.
  QMetaObject::invokeMethod(
      this,
      [self = QPointer<QBUIInternalDeleteButton>(this)] {
        if (!self) return;
        ++self->actionsSent_;
        // An empty action is allowed: the send is still counted.
        if (self->action_) self->action_(self);
      },
      Qt::QueuedConnection);
}
