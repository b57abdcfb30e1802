/*
 * Turns pointer movement over a row of buttons into one hover state per button. Moves arrive from
 * the row itself or, through the event filter, from a button, and are put into the row's
 * coordinates before mouseMovedTo compares them with the buttons' geometry. A button has to come
 * in through addArrangedSubview for its moves to be noticed.
 */
#include "Mac/PreferencePane/Assignment/Emoji/Controls/CorvaneEmojiStackView.h"

#include <QMouseEvent>

#include "Mac/PreferencePane/Assignment/Emoji/Controls/CorvaneEmojiTabBarButtonView.h"

CorvaneEmojiStackView::CorvaneEmojiStackView(QWidget* parent) : QWidget(parent), layout_(new QHBoxLayout(this)) {
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  setMouseTracking(true);
}

void CorvaneEmojiStackView::addArrangedSubview(CorvaneEmojiTabBarButtonView* button) {
  layout_->addWidget(button, 1);
  button->setMouseTracking(true);
  // Qt delivers a move over a button to that button, so the row has to listen in on it.
  button->installEventFilter(this);
  arranged_.push_back(button);
}

void CorvaneEmojiStackView::mouseMovedTo(const QPoint& point) {
  for (CorvaneEmojiTabBarButtonView* button : arranged_) button->setHovered(button->geometry().contains(point));
}

void CorvaneEmojiStackView::mouseExited() {
  for (CorvaneEmojiTabBarButtonView* button : arranged_) button->setHovered(false);
}

bool CorvaneEmojiStackView::eventFilter(QObject* watched, QEvent* event) {
  auto* button = qobject_cast<QWidget*>(watched);
  if (button && event->type() == QEvent::MouseMove)
    mouseMovedTo(button->mapTo(this, static_cast<QMouseEvent*>(event)->position().toPoint()));
  return QWidget::eventFilter(watched, event);
}

void CorvaneEmojiStackView::mouseMoveEvent(QMouseEvent* event) {
  mouseMovedTo(event->position().toPoint());
  QWidget::mouseMoveEvent(event);
}

void CorvaneEmojiStackView::leaveEvent(QEvent* event) {
  // A leave event with the cursor still inside the row's rectangle keeps the hover as it is.
  if (!rect().contains(mapFromGlobal(QCursor::pos()))) mouseExited();
  QWidget::leaveEvent(event);
}
