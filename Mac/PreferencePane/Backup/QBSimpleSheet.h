#pragma once
// A sheet that shows one child view controller's view over a parent window: a window-modal
// window of the parent, laid over its middle. The sheet keeps the child (and through it
// the child's view) until it is released; closing takes the view out again, so the child
// may be shown anew. Escape in the sheet cancels it; a close may carry a navigation hint,
// which the delegate is told first.
//
// Main thread.

#include <QPointer>
#include <QWidget>

#include <memory>

namespace prefpane {

// What a sheet can show: a controller with a view it owns.
class QBSimpleSheetChild {
 public:
  virtual ~QBSimpleSheetChild() = default;
  virtual QWidget* view() = 0;
};

class QBSimpleSheet;

// Told as a sheet closes (with the hint of its close) and after it was cancelled.
class QBSimpleSheetDelegate {
 public:
  virtual ~QBSimpleSheetDelegate() = default;
  virtual void simpleSheetWillCloseNavigationHint(QBSimpleSheet& sheet, int hint) = 0;
  virtual void simpleSheetWillCancel(QBSimpleSheet&) {}
};

class QBSimpleSheet {
 public:
  static std::shared_ptr<QBSimpleSheet> simpleSheet() { return std::make_shared<QBSimpleSheet>(); }
  static std::shared_ptr<QBSimpleSheet> simpleSheetWithDelegate(QBSimpleSheetDelegate* delegate) {
    auto sheet = simpleSheet();
    sheet->setDelegate(delegate);
    return sheet;
  }
  QBSimpleSheet() = default;
  ~QBSimpleSheet();
  QBSimpleSheet(const QBSimpleSheet&) = delete;
  QBSimpleSheet& operator=(const QBSimpleSheet&) = delete;

  // Keeps the child, the parent and the animation flags and opens the sheet; false (and
  // nothing opened) without a child, its view or a parent.
  bool openChildInParentWindowWithAnimations(std::shared_ptr<QBSimpleSheetChild> child, QWidget* parent,
                                             int animations);
  // Closes the sheet (nothing to tell).
  void close();
  // Tells the delegate the hint, then closes.
  void closeWithHint(int hint);
  // Escape: closes, then tells the delegate it was cancelled.
  void cancel();
  void setDelegate(QBSimpleSheetDelegate* delegate) { delegate_ = delegate; }
  QBSimpleSheetDelegate* delegate() const { return delegate_; }

  const std::shared_ptr<QBSimpleSheetChild>& child() const { return child_; }
  // The sheet's window while it is open, else null.
  QWidget* window() const { return window_; }
  bool isOpen() const { return window_ != nullptr; }
  int animations() const { return animations_; }

 private:
  std::shared_ptr<QBSimpleSheetChild> child_;
  QBSimpleSheetDelegate* delegate_ = nullptr;
  QPointer<QWidget> parent_;
  QPointer<QWidget> window_;
  int animations_ = 0;
};

}  // namespace prefpane
