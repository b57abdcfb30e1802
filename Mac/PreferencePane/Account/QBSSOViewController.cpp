#include "Mac/PreferencePane/Account/QBSSOViewController.h"

#include <QEvent>
#include <QKeyEvent>

#include "Mac/PreferencePane/Account/QBSSO.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"

namespace prefpane {

namespace {
// Tells its controller when the view is about to be shown and once it is, and passes the
// Escape key on as the sheet's cancel.
class AppearanceWatcher : public QObject {
 public:
  explicit AppearanceWatcher(QBSSOViewController& controller, QWidget* view) : QObject(view), controller_(controller) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      controller_.viewWillAppear();
      controller_.viewDidAppear();
    } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      controller_.cancelOperation();
      return true;
    }
    return false;
  }

 private:
  QBSSOViewController& controller_;
};
}  // namespace

QBSSOViewController::~QBSSOViewController() { delete view_.data(); }

QWidget* QBSSOViewController::view() {
  if (!view_) {
    view_ = new QWidget;
    view_->setObjectName(nibName());
    auto* layout = new QVBoxLayout(view_);
    layout->setContentsMargins(0, 0, 0, 0);
    loadView(view_, layout);
    view_->installEventFilter(new AppearanceWatcher(*this, view_));
  }
  return view_;
}

void QBSSOViewController::close() {
  if (parent_) parent_->close();
}

void QBSSOViewController::cancelOperation() {
  if (parent_) parent_->cancelOperation();
}

std::shared_ptr<QBDaemonProxy> QBSSOViewController::agent() const { return parent_ ? parent_->proxy() : nullptr; }

}  // namespace prefpane
