/*
 * Builds a small popup that lists connected mice as push buttons and passes the chosen one to the
 * window. view() creates the widgets once and calls reloadMice(), which remakes the rows and then
 * has layOut() and updateMoreLessButton() bring positions, text and pictures into line.
 * mouseButtons_ and showsAll_ are the shared state from which the heights and the More/Less button
 * are worked out. After its first layout the panel does not resize itself: it gives the delegate
 * the height difference instead. reloadMice() does nothing until view() has been called.
 */
#include "Mac/PreferencePane/Assignment/FnKeyboardChooseViewController.h"

#include <QLabel>

#include <algorithm>

#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/PreferencePane/Assignment/AssignmentPictures.h"
#include "Mac/PreferencePane/Assignment/AssignmentWindow.h"
#include "Mac/PreferencePane/Helpers/ColvetPairs.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "FnKeyboardChooseViewController";
constexpr const char* kPidProperty = "pid";
}  // namespace

FnKeyboardChooseViewController::FnKeyboardChooseViewController(std::string nibName, AssignmentWindow* window,
                                                               const PaneResources& resources)
    : nibName_(std::move(nibName)), window_(window), resources_(resources) {}

FnKeyboardChooseViewController::~FnKeyboardChooseViewController() = default;

// Built on the first call and returned as it is afterwards. view_ is a QPointer, so the checks on
// it elsewhere turn false once the superview has deleted the view.
CorvaneRectangularPopupView* FnKeyboardChooseViewController::view() {
  if (view_) return view_;
  view_ = new CorvaneRectangularPopupView;
  view_->setObjectName(QString::fromStdString(nibName_));
  // Drawn dark with light texts, as the window's popups are.
  view_->setRoundedPopupViewBackgroundColor(CorvaneAdditions::ostrelBlack());
  view_->setRoundedPopupViewLineColor(CorvaneAdditions::ostrelDarkGray());
  QPalette light = view_->palette();
  light.setColor(QPalette::WindowText, CorvaneAdditions::ostrelWhite());
  view_->setPalette(light);
  auto* title = new QLabel(paneLocalizedString(resources_, "Use the Fn key with this mouse"), view_);
  title->setObjectName("title");
  // The title leaves room for the button beside it: 240 - 2 * 12 - 22 = 194 wide. The button
  // starts at x 240 - 12 - 22 = 206 and is centred in the row at y 12 + (30 - 22) / 2 = 16.
  title->setGeometry(kMargin, kMargin, kWidth - 2 * kMargin - kInfoButtonSize, kRowHeight);
  // The linked pair's guided presentation.
  auto* info = new QPushButton(QStringLiteral("?"), view_);
  info->setObjectName("infoButton");
  info->setToolTip(paneLocalizedString(resources_, "LEARN MORE"));
  info->setGeometry(kWidth - kMargin - kInfoButtonSize, kMargin + (kRowHeight - kInfoButtonSize) / 2, kInfoButtonSize,
                    kInfoButtonSize);
  QObject::connect(info, &QPushButton::clicked, this, [this] { infoPressed(); });
  // Has to come after view_ is set, as reloadMice() returns at once without it; its layout also
  // gives the view its first size.
  reloadMice();
  return view_;
}

// The two fixed rows are the title and the More/Less button. Three mice give 24 + 60 + 90 = 174;
// none gives 24 + 60 + 60 = 144, whatever showsAll_ says.
int FnKeyboardChooseViewController::heightFor(int rows) const {
  (void)rows;
  return 2 * kMargin + kRowHeight * 2 + std::min(listHeight(showsAll_), kMaximumListHeight);
}

// The uncapped height, so callers apply kMaximumListHeight themselves. Seven mice need 210
// expanded and 90 collapsed; an empty list needs the 60 of the add entry in both states.
int FnKeyboardChooseViewController::listHeight(bool all) const {
  if (mouseButtons_.empty()) return kAddDeviceRowHeight;
  const int rows = all ? static_cast<int>(mouseButtons_.size())
                       : std::min(static_cast<int>(mouseButtons_.size()), kMiceShownAtFirst);
  return rows * kRowHeight;
}

// Measures the expanded list even while it is collapsed: five mice need 150 and fit into 175, six
// need 180 and do not.
bool FnKeyboardChooseViewController::requiresScrolling() const { return listHeight(true) > kMaximumListHeight; }

// How much the list's area grows (or shrinks) when it shows all mice instead of three, or
// three instead of all; it never grows past its maximum height.
float FnKeyboardChooseViewController::adjustSelectorSize() const {
  // Call this before showsAll_ is flipped, since `next` is taken from the opposite of the current
  // state. Expanding five mice gives 150 - 90 = 60, and seven give 175 - 90 = 85; collapsing gives
  // the same amounts negative.
  const int shown = std::min(listHeight(showsAll_), kMaximumListHeight);
  const int next = std::min(listHeight(!showsAll_), kMaximumListHeight);
  return static_cast<float>(next - shown);
}

void FnKeyboardChooseViewController::reloadMice() {
  if (!view_) return;
  // Read before the rows are deleted, because isMoreLessEnabled() counts mouseButtons_.
  const bool wasEnabled = isMoreLessEnabled();
  for (QPushButton* b : mouseButtons_) delete b;
  mouseButtons_.clear();
  // The QPointer becomes null with the deletion, which is how layOut() knows that there is no add
  // entry to place.
  delete addMouseButton_.data();
  if (AssignmentWindow* window = window_.get())
    for (std::uint32_t pid : colvet_enabled_mice) {
      // The limit counts mice that were found, not ids that were tried: an id without a device is
      // passed over and takes no place.
      if (static_cast<int>(mouseButtons_.size()) == kMaximumMice) break;
      const AssignmentWindow::DeviceRef device = window->findDeviceByPid(pid);
      if (!device) continue;
      auto* b = new QPushButton(QString::fromStdString(device->name), view_);
      b->setObjectName(QString("mouse%1").arg(device->modelId, 0, 16));
      b->setProperty(kPidProperty, device->modelId);
      b->setProperty("tag", static_cast<int>(mouseButtons_.size()));
      // Captures the model id by value instead of the device, so the row holds no reference to a
      // mouse that may leave; chooseMouse() looks it up again.
      QObject::connect(b, &QPushButton::clicked, this, [this, pid = device->modelId] { chooseMouse(pid); });
      mouseButtons_.push_back(b);
    }
  if (mouseButtons_.empty()) {
    addMouseButton_ = new QPushButton(paneLocalizedString(resources_, "No Colvet mouse found. Click to add."), view_);
    addMouseButton_->setObjectName("addMouse");
    addMouseButton_->setProperty("tag", -1);
    QObject::connect(addMouseButton_, &QPushButton::clicked, this, [this] { addMouse(); });
  }
  // Made once and kept across reloads, unlike the mouse rows.
  if (!moreLessButton_) {
    moreLessButton_ = new QPushButton(view_);
    moreLessButton_->setObjectName("moreLess");
    QObject::connect(moreLessButton_, &QPushButton::clicked, this, [this] { moreLessClicked(); });
  }
  // A mouse left while all were shown and the rest now fits: the panel shrinks back.
  if (wasEnabled && !isMoreLessEnabled() && showsAll_) {
    const float difference = adjustSelectorSize();
    showsAll_ = false;
    if (delegate_) delegate_->moreLessButtonClicked(false, difference);
  }
  layOut();
  updateMoreLessButton();
  paneLog(kTag, 3, "-- %zu linked-pair mice listed", mouseButtons_.size());
}

std::pair<std::string, std::string> FnKeyboardChooseViewController::moreLessImages() const {
  const std::string normal = controlPictureName(moreLessChevron(showsAll_, isMoreLessEnabled()));
  // The hovered name is empty only while collapsed with three mice or fewer, when the button is
  // disabled.
  const std::string hovered =
      !showsAll_ && !isMoreLessEnabled() ? std::string() : controlPictureName(moreLessHoveredChevron(showsAll_));
  return {normal, hovered};
}

void FnKeyboardChooseViewController::updateMoreLessButton() {
  if (!moreLessButton_) return;
  moreLessButton_->setText(paneLocalizedString(resources_, showsAll_ ? "Less" : "More"));
  moreLessButton_->setEnabled(isMoreLessEnabled());
  showControlPicture(resources_, moreLessButton_, moreLessChevron(showsAll_, isMoreLessEnabled()));
  moreLessButton_->setProperty("hoveredImageName", QString::fromStdString(moreLessImages().second));
}

void FnKeyboardChooseViewController::layOut() {
  int y = kMargin + kRowHeight;
  for (size_t i = 0; i < mouseButtons_.size(); ++i) {
    if (showsAll_ || static_cast<int>(i) < kMiceShownAtFirst) {
      mouseButtons_[i]->setGeometry(kMargin, y, kWidth - 2 * kMargin, kRowHeight);
      mouseButtons_[i]->show();
      y += kRowHeight;
    } else {
      mouseButtons_[i]->hide();
    }
  }
  if (addMouseButton_) {
    addMouseButton_->setGeometry(kMargin, y, kWidth - 2 * kMargin, kAddDeviceRowHeight);
    addMouseButton_->show();
    y += kAddDeviceRowHeight;
  }
  if (moreLessButton_) {
    // With three mice collapsed this puts the button at y 12 + 30 + 90 = 132; with only the add
    // entry, at 12 + 30 + 60 = 102.
    moreLessButton_->setGeometry(kMargin, kMargin + kRowHeight + std::min(listHeight(showsAll_), kMaximumListHeight),
                                 kWidth - 2 * kMargin, kRowHeight);
    moreLessButton_->show();
  }
  // Only the first layout sizes the view: later heights are the page's to animate.
  if (!sized_) view_->resize(kWidth, heightFor(0));
  sized_ = true;
}

void FnKeyboardChooseViewController::moreLessClicked() {
  // Without a delegate nothing changes, as nobody would resize the panel around the longer or
  // shorter list.
  if (!delegate_) return;
  if (!isMoreLessEnabled()) return;
  const float difference = adjustSelectorSize();
  const bool more = !showsAll_;
  showsAll_ = more;
  layOut();
  updateMoreLessButton();
  // Told last, when the rows and the button already show the new state.
  delegate_->moreLessButtonClicked(more, difference);
}

void FnKeyboardChooseViewController::chooseMouse(std::uint32_t pid) {
  paneLog(kTag, 3, "-- mouse 0x%x chosen for the Fn key", pid);
  // The dismissal comes first; the opening page deletes the panel once this click is done.
  if (view_) view_->dismissPopupView();
  // The mouse may have left since its row was made; then the panel has closed and nothing more
  // happens.
  if (AssignmentWindow* window = window_.get())
    if (AssignmentWindow::DeviceRef device = window->findDeviceByPid(pid)) {
      window->setActiveDevice(device);
      window->changeViewController(pid);
    }
}

void FnKeyboardChooseViewController::addMouse() {
  paneLog(kTag, 3, "-- add a mouse for the Fn key");
  if (view_) view_->dismissPopupView();
  if (AssignmentWindow* window = window_.get()) window->addDeviceAction();
}

void FnKeyboardChooseViewController::infoPressed() {
  paneLog(kTag, 3, "-- the linked pair's presentation");
  if (AssignmentWindow* window = window_.get()) window->openColvetOnboarding();
  if (view_) view_->dismissPopupView();
}

// Silences the panel without deleting it: the buttons stay in the view, but a late click can no
// longer reach this object.
void FnKeyboardChooseViewController::deInit() {
  if (!view_) return;
  view_->setDelegate(nullptr);
  view_->removeMonitors();
  for (QPushButton* b : view_->findChildren<QPushButton*>()) QObject::disconnect(b, nullptr, this, nullptr);
}

}  // namespace prefpane
