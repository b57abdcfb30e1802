/*
 * Builds a sheet page's widget on demand and ties it to its controller in both directions. The
 * controller holds the widget through a guarded pointer, and the widget carries the controller's
 * address as a property, which controllerOf() reads back. Closing, cancelling, the agent and the
 * shade all go through the parent.
 */
#include "Mac/PreferencePane/Account/QBSSOViewController.h"

#include <stdexcept>

#include <QEvent>
#include <QKeyEvent>
#include <QVariant>

#include "Mac/PreferencePane/Account/AccountWindow.h"
#include "Mac/PreferencePane/Account/QBSSO.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/Sheets/ModalNotificationQueue.h"

namespace prefpane {

namespace {
constexpr const char* kControllerProperty = "QBSSOViewController";

// Passes the Escape key on as the sheet's cancel.
class EscapeWatcher : public QObject {
 public:
  // The watcher is a child of the view and dies with it; the controller's destructor deletes the
  // view, so the reference does not outlive the controller.
  explicit EscapeWatcher(QBSSOViewController& controller, QWidget* view) : QObject(view), controller_(controller) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      controller_.cancelOperation();
      return true;
    }
    return false;
  }

 private:
  QBSSOViewController& controller_;
};

QBSSO& requiredParent(QBSSO* parent) {
  if (!parent) throw std::invalid_argument("an account view needs the account controller it belongs to");
  return *parent;
}
}  // namespace

// requiredParent() throws before the resources reference is bound, so a null parent leaves no
// half-made controller.
QBSSOViewController::QBSSOViewController(QBSSO* parent)
    : parent_(parent), resources_(requiredParent(parent).resources()) {}

// The pointer is already null if the sheet window destroyed the view first, and deleting null does
// nothing.
QBSSOViewController::~QBSSOViewController() { delete view_.data(); }

QString QBSSOViewController::localized(const char* key) const { return paneLocalizedString(resources_, key); }

QWidget* QBSSOViewController::view() {
  if (!view_) {
    // Set before loadView() runs, so an outlet getter that calls view() meanwhile gets this widget
    // instead of starting a second build.
    view_ = new QWidget;
    view_->setObjectName(nibName());
    auto* layout = new QVBoxLayout(view_);
    layout->setContentsMargins(0, 0, 0, 0);
    loadView(view_, layout);
    view_->installEventFilter(new EscapeWatcher(*this, view_));
    view_->setProperty(kControllerProperty, QVariant::fromValue(static_cast<void*>(this)));
  }
  return view_;
}

QBSSOViewController* QBSSOViewController::controllerOf(QWidget* view) {
  // A widget without the property yields an empty variant, which converts to a null pointer.
  return view ? static_cast<QBSSOViewController*>(view->property(kControllerProperty).value<void*>()) : nullptr;
}

void QBSSOViewController::close() {
  if (parent_) parent_->close();
}

void QBSSOViewController::cancelOperation() {
  if (parent_) parent_->cancelOperation();
}

std::shared_ptr<QBDaemonProxy> QBSSOViewController::agent() const { return parent_ ? parent_->proxy() : nullptr; }

AccountWindow* QBSSOViewController::shell() const { return parent_ ? parent_->shell() : nullptr; }

void QBSSOViewController::shade(QWidget* over, bool on) const {
  AccountWindow* window = shell();
  if (window && over) window->modalQueue().showBackgroundShadeOnSheetWithCompletionBlock(on, over->window(), {});
}

}  // namespace prefpane
