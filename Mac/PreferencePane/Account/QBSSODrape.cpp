/*
 * Covers a window by becoming its child and filtering its events, so that each resize of the
 * window is copied to the drape until uncover undoes both.
 */
#include "Mac/PreferencePane/Account/QBSSODrape.h"

#include <QEvent>
#include <QVBoxLayout>

namespace prefpane {

QBSSODrape::QBSSODrape() {
  setObjectName("drape");
  setAttribute(Qt::WA_StyledBackground, true);
  setStyleSheet("QWidget#drape { background-color: rgba(40, 40, 40, 153); }");
  auto* layout = new QVBoxLayout(this);
  spinner_ = new CorvaneProgressIndicator(this);
  layout->addWidget(spinner_, 0, Qt::AlignCenter);
  hide();
}

void QBSSODrape::coverWindow(QWidget* window) {
  if (parentWidget()) parentWidget()->removeEventFilter(this);
  // setParent hides a widget, so show has to come after it; raise then puts the drape above the
  // window's other children.
  setParent(window);
  window->installEventFilter(this);
  setGeometry(window->rect());
  show();
  raise();
  spinner_->startAnimating();
}

void QBSSODrape::uncover() {
  spinner_->stopAnimating();
  hide();
  if (parentWidget()) parentWidget()->removeEventFilter(this);
  setParent(nullptr);
}

bool QBSSODrape::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return false;
}

}  // namespace prefpane
