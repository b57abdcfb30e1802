#pragma once
// The base of the account sheet's contents: a view controller made with the account window
// controller as its parent (kept without owning it: the controller owns its views), whose
// view is built on first use. Texts come by key from the resources the parent was made with;
// the window is the one that owns the parent (AccountWindow).

#include <QPointer>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

namespace prefpane {

class AccountWindow;
class PaneResources;
class QBSSO;
class QBDaemonProxy;

class QBSSOViewController {
 public:
  // `parent`: required (refused when null).
  explicit QBSSOViewController(QBSSO* parent);  // initWithParentWindowController
  virtual ~QBSSOViewController();
  QBSSOViewController(const QBSSOViewController&) = delete;
  QBSSOViewController& operator=(const QBSSOViewController&) = delete;

  // Made on first use (again after the sheet window took it down with it).
  QWidget* view();
  QBSSO* parentWindowController() const { return parent_; }

  // The controller of a view made by one, or null.
  static QBSSOViewController* controllerOf(QWidget* view);

  virtual void viewWillAppear() {}
  virtual void viewDidAppear() {}
  // Shown views: the sheet's close button and the Escape key end the sheet.
  void close();
  virtual void cancelOperation();

 protected:
  virtual void loadView(QWidget* view, QVBoxLayout* layout) = 0;
  virtual const char* nibName() const = 0;
  // The agent, when the window has a link to it.
  std::shared_ptr<QBDaemonProxy> agent() const;
  // The window that owns the parent (null: none).
  AccountWindow* shell() const;
  // Lays the window's shade over (on) or takes it from (off) the window of `over`.
  void shade(QWidget* over, bool on) const;
  // The window's pictures and texts, and the text for a key from them.
  const PaneResources& resources() const { return resources_; }
  QString localized(const char* key) const;

  QBSSO* parent_;

 private:
  const PaneResources& resources_;
  QPointer<QWidget> view_;
};

}  // namespace prefpane
