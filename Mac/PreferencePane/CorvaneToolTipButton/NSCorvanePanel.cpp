#include "Mac/PreferencePane/CorvaneToolTipButton/NSCorvanePanel.h"

#include <QPointer>

NSCorvanePanel::NSCorvanePanel(PageWindow pageWindow, QWidget* parent, runloop::RunLoop* loop)
    : QWidget(parent), pageWindow_(std::move(pageWindow)), loop_(loop ? loop : runloop::RunLoop::main()) {
  setFocusPolicy(Qt::StrongFocus);
}

void NSCorvanePanel::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    cancelOperation();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void NSCorvanePanel::cancelOperation() {
  if (disableEscProcessing) return;
  QWidget* window = pageWindow_ ? pageWindow_() : nullptr;
  if (!window) return;
  if (windowControllerCancelOperation) {
    QPointer<NSCorvanePanel> self = this;
    auto cancel = windowControllerCancelOperation;
    if (loop_) loop_->perform([self, cancel] {
      if (self) cancel();
    });
    return;
  }
  if (endSheet)
    endSheet(window, kReturnCancelled);
  else
    close();
}
