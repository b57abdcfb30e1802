/*
 * Puts a child controller's view into a frameless modal window centred over its parent, and takes
 * the view out again on closing. An Escape the view leaves unhandled goes from the window to
 * cancel(); cancel() and closeWithHint() both go through close(). A non-null window_ means the
 * sheet is open, and the three closing methods do nothing without it, so a second close tells the
 * delegate nothing.
 */
#include "Mac/PreferencePane/Backup/QBSimpleSheet.h"

#include <QKeyEvent>
#include <QVBoxLayout>

namespace prefpane {

namespace {
// The sheet's window: an Escape its child leaves to it cancels the sheet.
class SimpleSheetWindow final : public QWidget {
 public:
  SimpleSheetWindow(QWidget* parent, QBSimpleSheet& sheet)
      : QWidget(parent, Qt::Sheet | Qt::Dialog | Qt::FramelessWindowHint), sheet_(sheet) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
      event->accept();
      sheet_.cancel();
      return;
    }
    QWidget::keyPressEvent(event);
  }

 private:
  QBSimpleSheet& sheet_;
};
}  // namespace

QBSimpleSheet::~QBSimpleSheet() { close(); }

bool QBSimpleSheet::openChildInParentWindowWithAnimations(std::shared_ptr<QBSimpleSheetChild> child, QWidget* parent,
                                                          int animations) {
  if (!child || !parent) return false;
  QWidget* view = child->view();
  if (!view) return false;
  // Comes before child_ changes, since close() finds the old view through child_.
  close();
  child_ = std::move(child);
  parent_ = parent->window();
  animations_ = animations;
  auto* window = new SimpleSheetWindow(parent_, *this);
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

void QBSimpleSheet::closeWithHint(int hint) {
  if (!window_) return;
  if (delegate_) delegate_->simpleSheetWillCloseNavigationHint(*this, hint);
  close();
}

void QBSimpleSheet::cancel() {
  if (!window_) return;
  close();
  parent_ = nullptr;
  if (delegate_) delegate_->simpleSheetWillCancel(*this);
}

void QBSimpleSheet::close() {
  if (!window_) return;
  // The view belongs to the child; left in the window, Qt would delete it along with its parent.
  if (child_)
    if (QWidget* view = child_->view(); view && view->parent() == window_) {
      view->hide();
      view->setParent(nullptr);
    }
  QWidget* window = window_;
  window_ = nullptr;
  window->hide();
  // Deletion waits for the event loop because Escape gets here from inside this window's own
  // keyPressEvent.
  window->deleteLater();
}

}  // namespace prefpane
