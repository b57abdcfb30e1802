#include "Mac/PreferencePane/Backup/QBSimpleSheet.h"

#include <QVBoxLayout>

namespace prefpane {

QBSimpleSheet::~QBSimpleSheet() { close(); }

bool QBSimpleSheet::openChildInParentWindowWithAnimations(std::shared_ptr<QBSimpleSheetChild> child, QWidget* parent,
                                                          int animations) {
  if (!child || !parent) return false;
  QWidget* view = child->view();
  if (!view) return false;
  close();
  child_ = std::move(child);
  parent_ = parent->window();
  animations_ = animations;
  auto* window = new QWidget(parent_, Qt::Sheet | Qt::Dialog | Qt::FramelessWindowHint);
  window->setObjectName("QBSimpleSheet");
  window->setWindowModality(Qt::WindowModal);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  view->setParent(window);
  layout->addWidget(view);
  window->adjustSize();
  const QRect over = parent_->geometry();
  window->move(over.center() - window->rect().center());
  window_ = window;
  window->show();
  view->show();
  view->setFocus();
  return true;
}

void QBSimpleSheet::close() {
  if (!window_) return;
  if (child_)
    if (QWidget* view = child_->view(); view && view->parent() == window_) {
      view->hide();
      view->setParent(nullptr);
    }
  QWidget* window = window_;
  window_ = nullptr;
  window->hide();
  window->deleteLater();
}

}  // namespace prefpane
