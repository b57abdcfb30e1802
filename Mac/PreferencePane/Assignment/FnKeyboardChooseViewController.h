#pragma once
// The Fn-key choice panel of a linked-pair keyboard: the connected linked-pair mice in the
// fixed order of the linked-pair list (at most seven; three while collapsed, More/Less
// usable only with more than three), or, with none, one entry to add a device, and an
// information button for the linked pair's guided presentation. Choosing
// dismisses the panel first, then shows that mouse's page or starts adding a device; the
// opening page deletes the panel once the click is done. The page hands it the device
// list's changes (reloadMice); a mouse leaving while expanded past three collapses it. The
// mice, their pages, adding a device and the presentation are the window's, which the page
// hands in (AssignmentWindow, kept as a handle: none, or a window that has begun to go: no
// mice are listed and the choices do nothing).
// Main thread.

#include <QObject>
#include <QPointer>
#include <QPushButton>

#include <cstdint>
#include <string>
#include <vector>

#include "Mac/CorvUIControls/CorvaneRectangularPopupView.h"
#include "Mac/PreferencePane/Assignment/AssignmentWindowHandle.h"

namespace prefpane {

class PaneResources;

class FnKeyboardSelectionDelegate {
 public:
  virtual ~FnKeyboardSelectionDelegate() = default;
  // The more/less button grew (more) or shrank the list by `sizeDifference` points.
  virtual void moreLessButtonClicked(bool more, float sizeDifference) = 0;
};

class FnKeyboardChooseViewController final : public QObject {
 public:
  static constexpr const char* kNibName = "FnKeyboardChoosePanel";
  static constexpr int kMiceShownAtFirst = 3;
  static constexpr int kMaximumMice = 7;
  static constexpr int kRowHeight = 30;
  static constexpr int kAddDeviceRowHeight = 60;
  static constexpr int kMaximumListHeight = 175;
  static constexpr int kWidth = 240;
  static constexpr int kMargin = 12;
  static constexpr int kInfoButtonSize = 22;

  // Its pictures and texts are the window's `resources`, which outlive it.
  FnKeyboardChooseViewController(std::string nibName, AssignmentWindow* window, const PaneResources& resources);
  ~FnKeyboardChooseViewController() override;

  // The panel's view; its owner is the superview it is added to.
  CorvaneRectangularPopupView* view();
  // Held weakly.
  void setDelegate(FnKeyboardSelectionDelegate* delegate) { delegate_ = delegate; }
  void deInit();
  // The window's device list changed: the list is made again.
  void reloadMice();
  void onDravikDeviceConnected() { reloadMice(); }
  void onDravikDeviceRemoved() { reloadMice(); }
  bool isMoreLessEnabled() const { return mouseButtons_.size() > static_cast<std::size_t>(kMiceShownAtFirst); }
  bool requiresScrolling() const;
  // The images of the More/Less button now: normal and hovered (empty: none).
  std::pair<std::string, std::string> moreLessImages() const;

  std::vector<QPushButton*> mouseButtons() const { return mouseButtons_; }
  QPushButton* addMouseButton() const { return addMouseButton_; }
  QPushButton* moreLessButton() const { return moreLessButton_; }
  bool showsAllMice() const { return showsAll_; }
  const std::string& nibName() const { return nibName_; }

  void chooseMouse(std::uint32_t pid);
  void addMouse();
  void moreLessClicked();
  // The information button: the linked pair's guided presentation, the panel dismissed.
  void infoPressed();

 private:
  void layOut();
  int heightFor(int rows) const;
  int listHeight(bool all) const;
  float adjustSelectorSize() const;
  void updateMoreLessButton();

  std::string nibName_;
  AssignmentWindowHandle window_;
  const PaneResources& resources_;
  QPointer<CorvaneRectangularPopupView> view_;
  FnKeyboardSelectionDelegate* delegate_ = nullptr;
  std::vector<QPushButton*> mouseButtons_;
  QPointer<QPushButton> addMouseButton_;
  QPointer<QPushButton> moreLessButton_;
  bool showsAll_ = false;
  bool sized_ = false;
};

}  // namespace prefpane
