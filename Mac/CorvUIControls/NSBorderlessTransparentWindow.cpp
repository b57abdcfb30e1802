/*
 * Shows one content widget in a frameless, translucent tool window and resizes it along with the
 * window. Being a child, the content is destroyed with the window unless it is replaced first.
 */
#include "Mac/CorvUIControls/NSBorderlessTransparentWindow.h"

#include <QCloseEvent>

NSBorderlessTransparentWindow::NSBorderlessTransparentWindow(const QRect& contentRect, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_NoSystemBackground);
  setAutoFillBackground(false);
  setFocusPolicy(Qt::StrongFocus);
  setGeometry(contentRect);
}

void NSBorderlessTransparentWindow::setContentView(QWidget* view) {
  if (content_ && content_ != view) {
    content_->hide();
    // From here on the caller must delete the old view.
    content_->setParent(nullptr);
  }
  content_ = view;
  if (!view) return;
  view->setParent(this);
  view->setGeometry(rect());
  // setParent hides a widget, so it has to be shown again.
  view->show();
}

void NSBorderlessTransparentWindow::closeEvent(QCloseEvent* event) {
  emit windowWillClose();
  QWidget::closeEvent(event);
}

void NSBorderlessTransparentWindow::resizeEvent(QResizeEvent* event) {
  if (content_) content_->setGeometry(rect());
  QWidget::resizeEvent(event);
}
