#pragma once
// The Fn-key choice panel of a linked-pair keyboard, in its least form: it lists the
// linked-pair mice of the window's device list (at most two at first, a more/less button
// for the rest), or an entry to add one when there is none. Choosing a mouse shows that
// mouse's page; the add entry starts the add-device action; both dismiss the panel. The
// page that opens it hands it the device list's changes (reloadMice). Main thread.

#include <QObject>
#include <QPointer>
#include <QPushButton>

#include <cstdint>
#include <string>
#include <vector>

#include "Mac/CorvUIControls/CorvaneRectangularPopupView.h"

namespace prefpane {

class FnKeyboardSelectionDelegate {
 public:
  virtual ~FnKeyboardSelectionDelegate() = default;
  // The more/less button grew (more) or shrank the list by `sizeDifference` points.
  virtual void moreLessButtonClicked(bool more, float sizeDifference) = 0;
};

class FnKeyboardChooseViewController final : public QObject {
 public:
  static constexpr const char* kNibName = "FnKeyboardChoosePanel";
  static constexpr int kMiceShownAtFirst = 2;
  static constexpr int kRowHeight = 32;
  static constexpr int kWidth = 240;
  static constexpr int kMargin = 12;

  explicit FnKeyboardChooseViewController(std::string nibName);
  ~FnKeyboardChooseViewController() override;

  // The panel's view; its owner is the superview it is added to.
  CorvaneRectangularPopupView* view();
  // Held weakly.
  void setDelegate(FnKeyboardSelectionDelegate* delegate) { delegate_ = delegate; }
  void deInit();
  // The window's device list changed: the list is made again.
  void reloadMice();

  std::vector<QPushButton*> mouseButtons() const { return mouseButtons_; }
  QPushButton* addMouseButton() const { return addMouseButton_; }
  QPushButton* moreLessButton() const { return moreLessButton_; }
  bool showsAllMice() const { return showsAll_; }
  const std::string& nibName() const { return nibName_; }

  void chooseMouse(std::uint32_t pid);
  void addMouse();
  void moreLessClicked();

 private:
  void layOut();
  int heightFor(int rows) const;

  std::string nibName_;
  QPointer<CorvaneRectangularPopupView> view_;
  FnKeyboardSelectionDelegate* delegate_ = nullptr;
  std::vector<QPushButton*> mouseButtons_;
  QPointer<QPushButton> addMouseButton_;
  QPointer<QPushButton> moreLessButton_;
  bool showsAll_ = false;
  bool sized_ = false;
};

}  // namespace prefpane
