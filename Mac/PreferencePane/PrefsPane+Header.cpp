// PrefsPane: what stays around the page. The header's device name and the footer's battery
// and power-state images follow the selected device of the device list (the device a
// selector tile is hovered for; a device page: its own); the footer's device-change button
// reads "Add devices" (the add-device sheet) or, on a device page with two or more devices
// listed, "Your devices" (back to the device selector).

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/CorvUIControls/RoundedButtonGeometry.h"
#include "Mac/PreferencePane/Assignment/AssignmentPictures.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/PrefsPane.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "PrefsPane";
constexpr int kHeaderHeight = 44;
constexpr int kHeaderMargin = 20;
constexpr int kDeviceNameSize = 18;
constexpr std::chrono::milliseconds kCaptionRetryDelay{100};
// The models whose battery the window does not show.
constexpr std::uint32_t kModelsWithoutBatteryImage[] = {0xB316, 0xB318};

void showPicture(const PaneResources& resources, QLabel* label, const std::string& name) {
  if (!label) return;
  const std::optional<QPixmap> picture =
      name.empty() ? std::nullopt : windowPictureNamed(resources, name, label->devicePixelRatioF() > 1.0);
  label->setProperty("imageName", QString::fromStdString(name));
  if (picture) label->setPixmap(*picture);
  else label->clear();
}
}  // namespace

// The header row above the page: the selected device's name, centred.
void PrefsPane::makeHeader(QLayout& layout) {
  auto* header = new QWidget(mainView_);
  header->setObjectName("header");
  header->setFixedHeight(kHeaderHeight);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(kHeaderMargin, 0, kHeaderMargin, 0);
  deviceNameOutlet_ = new CorvaneTextFieldView(header);
  deviceNameOutlet_->setObjectName("deviceNameOutlet");
  deviceNameOutlet_->setTextFieldTextColor(CorvaneAdditions::ostrelWhite());
  deviceNameOutlet_->textFieldTextSize = kDeviceNameSize;
  deviceNameOutlet_->setAlignment(Qt::AlignCenter);
  deviceNameOutlet_->hide();
  row->addWidget(deviceNameOutlet_, 1);
  layout.addWidget(header);
}

// The footer's device-change button (in its left side) and its middle (battery and power
// state); the account buttons make its right side (PrefsPane+SignIn.cpp).
void PrefsPane::makeDeviceInfoFooter(QGridLayout& footer, QBoxLayout& left) {
  QWidget* bar = footer.parentWidget();
  addDeviceOutlet_ = new CorvaneRoundedButtonView("mainButtonStyleSheet", bar);
  addDeviceOutlet_->setObjectName("addDeviceOutlet");
  addDeviceOutlet_->setTitle(paneLocalizedString(*context_.resources, "Add devices"));
  addDeviceOutlet_->hide();
  QObject::connect(addDeviceOutlet_, &QAbstractButton::clicked, addDeviceOutlet_, [this] { deviceChangeButtonClicked(); });
  left.insertWidget(0, addDeviceOutlet_);

  auto* middle = new QWidget(bar);
  middle->setObjectName("deviceStatus");
  auto* pictures = new QHBoxLayout(middle);
  pictures->setContentsMargins(0, 0, 0, 0);
  pictures->setSpacing(6);
  batteryLevelImageOutlet_ = new QLabel(middle);
  batteryLevelImageOutlet_->setObjectName("batteryLevelImageOutlet");
  powerStateImageOutlet_ = new QLabel(middle);
  powerStateImageOutlet_->setObjectName("powerStateImageOutlet");
  for (QLabel* picture : {batteryLevelImageOutlet_.data(), powerStateImageOutlet_.data()}) {
    picture->setAlignment(Qt::AlignCenter);
    picture->hide();
    pictures->addWidget(picture);
  }
  footer.addWidget(middle, 0, 1, Qt::AlignCenter);
  // Both sides take the same share, so the middle lies at the footer's centre.
  footer.setColumnStretch(0, 1);
  footer.setColumnStretch(2, 1);
}

bool PrefsPane::addDeviceOrYourDevices() const {
  if (!currentViewController_) return true;
  const std::uint32_t shown = currentPageId();
  if (shown == kDeviceSelectorViewPid || shown == kNoDevicesConnectedViewPid) return true;
  return devices_.size() < 2 && !showAllDevices();
}

void PrefsPane::updateDeviceChangeButtonVisibility() {
  if (!addDeviceOutlet_) return;
  // A caption still sliding in takes no other: this one follows once it is in.
  if (addDeviceOutlet_->buttonIsAnimating()) {
    if (!captionRetry_)
      captionRetry_ = context_.loop->addTimer(kCaptionRetryDelay, [this, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.lock()) return;
        captionRetry_.reset();
        updateDeviceChangeButtonVisibility();
      });
    return;
  }
  addDeviceOutlet_->setVisible(!devices_.empty());
  const bool add = addDeviceOrYourDevices();
  const QString caption = paneLocalizedString(*context_.resources, add ? "Add devices" : "Your devices");
  // The chevron in the title's black: on the button's cyan (and its lighter hover) a white
  // or cyan one hardly shows.
  const std::optional<QPixmap> image = add ? std::nullopt : windowPictureNamed(*context_.resources, "chevron_left_black", false);
  addDeviceOutlet_->setHoveredImage(image);
  addDeviceOutlet_->imagePosition = add || !image ? corv::ui::kNoImage : corv::ui::kImageLeft;
  if (!firstAddDeviceUpdatePerformed_) {
    addDeviceOutlet_->setTitle(caption);
    addDeviceOutlet_->setImage(image);
    firstAddDeviceUpdatePerformed_ = true;
  } else if (addDeviceOutlet_->attributedTitle().string() != caption) {
    addDeviceOutlet_->animateToNewTitle(caption, image, !add);
  }
  addDeviceOutlet_->setToolTip({});
  addDeviceOutlet_->updateGeometry();
}

void PrefsPane::deviceChangeButtonClicked() {
  if (addDeviceOrYourDevices()) {
    addDeviceAction();
    return;
  }
  changeDeviceAction();
}

void PrefsPane::changeDeviceAction() {
  paneLog(kTag, 3, "[self changeViewController:kDeviceSelectorViewPid] called from within changeDeviceAction");
  changeViewController(kDeviceSelectorViewPid);
}

void PrefsPane::updateDeviceInfoOutlets() {
  // A device page shows its own device; the selector the selected (hovered) one.
  DeviceRef device = activeDevice();
  if (currentViewController_ && currentPageId() > kDeviceSelectorViewPid)
    if (DeviceRef shown = findDeviceByPid(currentPageId())) device = shown;
  if (deviceNameOutlet_) {
    deviceNameOutlet_->setStringValue(device ? QString::fromStdString(device->name) : QString());
    deviceNameOutlet_->setVisible(currentViewController_ && currentPageId() != kNoDevicesConnectedViewPid && device);
  }
  if (!batteryLevelImageOutlet_ || !powerStateImageOutlet_) return;
  if (!device) {
    batteryLevelImageOutlet_->hide();
    powerStateImageOutlet_->hide();
    return;
  }
  showPicture(*context_.resources, batteryLevelImageOutlet_, device->batteryImageName);
  showPicture(*context_.resources, powerStateImageOutlet_, device->powerStateImageName);
  powerStateImageOutlet_->setToolTip(QString::fromStdString(device->powerStateText));
  powerStateImageOutlet_->setVisible(!device->powerStateImageName.empty());
  // Without a battery the power-state image stands alone, at the footer's centre.
  bool batteryShown = device->batteryAvailable && !device->batteryImageName.empty();
  for (std::uint32_t model : kModelsWithoutBatteryImage) batteryShown &= device->modelId != model;
  batteryLevelImageOutlet_->setVisible(batteryShown);
}

}  // namespace prefpane
