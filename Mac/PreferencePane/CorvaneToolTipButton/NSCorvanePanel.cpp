/*
 * Routes Escape to one of three endings: the controller's cancel operation queued on the loop,
 * endSheet with the cancelled code, or a plain close.
 */
#include "Mac/PreferencePane/CorvaneToolTipButton/NSCorvanePanel.h"

#include <QPointer>

NSCorvanePanel::NSCorvanePanel(PageWindow pageWindow, runloop::RunLoop& loop, QWidget* parent)
    : QWidget(parent), pageWindow_(std::move(pageWindow)), loop_(loop) {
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
    // The queued task may run after the panel is deleted; the guarded pointer then reads null and
    // the copied function is not called.
    QPointer<NSCorvanePanel> self = this;
    auto cancel = windowControllerCancelOperation;
    loop_.perform([self, cancel] {
      if (self) cancel();
    });
    return;
  }
  if (endSheet)
    endSheet(window, kReturnCancelled);
  else
    close();
}
