#include "Mac/PreferencePane/Assignment/FnKeyboardChooseViewController.h"

#include <QLabel>

#include "Mac/PreferencePane/PaneLog.h"
#include "Mac/PreferencePane/PaneStrings.h"
#include "Mac/PreferencePane/PrefsPane.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "FnKeyboardChooseViewController";
constexpr const char* kPidProperty = "pid";
}  // namespace

FnKeyboardChooseViewController::FnKeyboardChooseViewController(std::string nibName) : nibName_(std::move(nibName)) {}

FnKeyboardChooseViewController::~FnKeyboardChooseViewController() = default;

CorvaneRectangularPopupView* FnKeyboardChooseViewController::view() {
  if (view_) return view_;
  view_ = new CorvaneRectangularPopupView;
  view_->setObjectName(QString::fromStdString(nibName_));
  auto* title = new QLabel(paneLocalizedString("Use the Fn key with this mouse"), view_);
  title->setObjectName("title");
  title->setGeometry(kMargin, kMargin, kWidth - 2 * kMargin, kRowHeight);
  reloadMice();
  return view_;
}

int FnKeyboardChooseViewController::heightFor(int rows) const {
  const int moreLess = moreLessButton_ ? 1 : 0;
  return 2 * kMargin + kRowHeight * (1 + rows + moreLess);
}

void FnKeyboardChooseViewController::reloadMice() {
  if (!view_) return;
  for (QPushButton* b : mouseButtons_) delete b;
  mouseButtons_.clear();
  delete addMouseButton_.data();
  delete moreLessButton_.data();
  PrefsPane* pane = PrefsPane::sharedInstance();
  if (pane)
    for (const PrefsPane::DeviceRef& device : pane->devices()) {
      if (!device || !pane->isColvetMouse(device->modelId)) continue;
      auto* b = new QPushButton(QString::fromStdString(device->name), view_);
      b->setObjectName(QString("mouse%1").arg(device->modelId, 0, 16));
      b->setProperty(kPidProperty, device->modelId);
      QObject::connect(b, &QPushButton::clicked, this, [this, pid = device->modelId] { chooseMouse(pid); });
      mouseButtons_.push_back(b);
    }
  if (mouseButtons_.empty()) {
    addMouseButton_ = new QPushButton(paneLocalizedString("Add a mouse"), view_);
    addMouseButton_->setObjectName("addMouse");
    QObject::connect(addMouseButton_, &QPushButton::clicked, this, [this] { addMouse(); });
  }
  if (static_cast<int>(mouseButtons_.size()) > kMiceShownAtFirst) {
    moreLessButton_ = new QPushButton(view_);
    moreLessButton_->setObjectName("moreLess");
    QObject::connect(moreLessButton_, &QPushButton::clicked, this, [this] { moreLessClicked(); });
  } else {
    showsAll_ = false;
  }
  layOut();
  paneLog(kTag, 3, "-- %zu linked-pair mice listed", mouseButtons_.size());
}

void FnKeyboardChooseViewController::layOut() {
  int y = kMargin + kRowHeight;
  int rows = 0;
  auto place = [&](QPushButton* b) {
    b->setGeometry(kMargin, y, kWidth - 2 * kMargin, kRowHeight);
    b->show();
    y += kRowHeight;
    ++rows;
  };
  for (size_t i = 0; i < mouseButtons_.size(); ++i) {
    if (showsAll_ || static_cast<int>(i) < kMiceShownAtFirst) place(mouseButtons_[i]);
    else mouseButtons_[i]->hide();
  }
  if (addMouseButton_) place(addMouseButton_);
  if (moreLessButton_) {
    moreLessButton_->setText(paneLocalizedString(showsAll_ ? "Less" : "More"));
    moreLessButton_->setGeometry(kMargin, y, kWidth - 2 * kMargin, kRowHeight);
    moreLessButton_->show();
  }
  // Only the first layout sizes the view: later heights are the page's to animate.
  if (!sized_) view_->resize(kWidth, heightFor(rows));
  sized_ = true;
}

void FnKeyboardChooseViewController::moreLessClicked() {
  const int hidden = static_cast<int>(mouseButtons_.size()) - kMiceShownAtFirst;
  if (hidden <= 0) return;
  showsAll_ = !showsAll_;
  layOut();
  if (delegate_) delegate_->moreLessButtonClicked(showsAll_, static_cast<float>(hidden * kRowHeight));
}

void FnKeyboardChooseViewController::chooseMouse(std::uint32_t pid) {
  paneLog(kTag, 3, "-- mouse 0x%x chosen for the Fn key", pid);
  PrefsPane* pane = PrefsPane::sharedInstance();
  if (pane)
    if (PrefsPane::DeviceRef device = pane->findDeviceByPid(pid)) {
      pane->setActiveDevice(device);
      pane->changeViewController(pid);
    }
  if (view_) view_->dismissPopupView();
}

void FnKeyboardChooseViewController::addMouse() {
  paneLog(kTag, 3, "-- add a mouse for the Fn key");
  if (view_) view_->dismissPopupView();
  if (PrefsPane* pane = PrefsPane::sharedInstance()) pane->addDeviceAction();
}

void FnKeyboardChooseViewController::deInit() {
  if (!view_) return;
  view_->setDelegate(nullptr);
  view_->removeMonitors();
  for (QPushButton* b : view_->findChildren<QPushButton*>()) QObject::disconnect(b, nullptr, this, nullptr);
}

}  // namespace prefpane
