#pragma once
// A sheet that shows one child view controller's view over a parent window: a window-modal
// window of the parent, laid over its middle. The sheet keeps the child (and through it
// the child's view) until it is released; closing takes the view out again, so the child
// may be shown anew.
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

class QBSimpleSheet {
 public:
  static std::shared_ptr<QBSimpleSheet> simpleSheet() { return std::make_shared<QBSimpleSheet>(); }
  QBSimpleSheet() = default;
  ~QBSimpleSheet();
  QBSimpleSheet(const QBSimpleSheet&) = delete;
  QBSimpleSheet& operator=(const QBSimpleSheet&) = delete;

  // Keeps the child, the parent and the animation flags and opens the sheet; false (and
  // nothing opened) without a child, its view or a parent.
  bool openChildInParentWindowWithAnimations(std::shared_ptr<QBSimpleSheetChild> child, QWidget* parent,
                                             int animations);
  void close();

  const std::shared_ptr<QBSimpleSheetChild>& child() const { return child_; }
  // The sheet's window while it is open, else null.
  QWidget* window() const { return window_; }
  bool isOpen() const { return window_ != nullptr; }
  int animations() const { return animations_; }

 private:
  std::shared_ptr<QBSimpleSheetChild> child_;
  QPointer<QWidget> parent_;
  QPointer<QWidget> window_;
  int animations_ = 0;
};

}  // namespace prefpane
