/*
 * Builds the body of the install notice and stores the "don't show again" choice in the agent's
 * global settings. One flag, isSarnikReceiverConnected_, picks both the logo and the settings key,
 * so it must be set before the sheet is built; changed later, the key would follow but the logo
 * already drawn would not.
 */
#include "Mac/PreferencePane/Notices/BrivelQuilletInstallationNotificationViewController.h"

#include <QPixmap>

#include <algorithm>

#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/Helpers/DaemonGlobalSettingsKey.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"

namespace prefpane {

BrivelQuilletInstallationNotificationViewController::BrivelQuilletInstallationNotificationViewController(
    QBUIDaemonInterface& link, const PaneResources& resources)
    : GenericModalNotificationViewController(resources), link_(link), resources_(resources) {
  setCancelButtonTitle(paneLocalizedString(resources_, "CANCEL"));
  setOkButtonTitle(paneLocalizedString(resources_, "INSTALL NOW"));
}

const char* BrivelQuilletInstallationNotificationViewController::dontShowKey() const {
  return isSarnikReceiverConnected_ ? kDaemonGlobalKeyDontShowBrivelQuilletInstallationPanelAgain
                                    : kDaemonGlobalKeyDontShowBrivelTavrinInstallationPanelAgain;
}

// Widgets appear in the order they are added: logo, then the base class's body, then the check
// box.
void BrivelQuilletInstallationNotificationViewController::addBody(QWidget* sheet, QVBoxLayout* layout) {
  logo_ = new QLabel(sheet);
  logo_->setObjectName("logoIconViewOutlet");
  logo_->setAlignment(Qt::AlignCenter);
  const bool retina = sheet->devicePixelRatioF() >= 2.0;
  // When the picture is missing or has no representation, the label stays in the layout without a
  // picture.
  if (auto image = resources_.XimageNamedRetina(logoName(), retina); image && !image->representations.empty()) {
    QPixmap picture = QPixmap::fromImage(image->representations.front().bitmap);
    // Scales the bitmap to the image's nominal size: 128 pixels for a width of 64 gives a ratio of
    // 2. The lower bound of 1 prevents a division by zero.
    picture.setDevicePixelRatio(static_cast<double>(picture.width()) / std::max(1, image->size().width()));
    logo_->setPixmap(picture);
  }
  layout->addWidget(logo_);
  GenericModalNotificationViewController::addBody(sheet, layout);
  checkBox_ = new CorvaneCheckboxView(sheet);
  checkBox_->setObjectName("doNotShowAgainCheckboxOutlet");
  checkBox_->setTitle(paneLocalizedString(resources_, "Don't show this message again"));
  checkBox_->setState(CorvaneCheckboxView::Off);
  // With the sheet as context, the connection ends when the sheet is destroyed.
  QObject::connect(checkBox_, &QAbstractButton::clicked, sheet, [this] { doNotShowAgainCheckboxAction(); });
  layout->addWidget(checkBox_);
}

void BrivelQuilletInstallationNotificationViewController::doNotShowAgainCheckboxAction() {
  auto proxy = link_.daemonProxy();
  // Without an agent connection, or once the sheet and its box are gone, nothing is written.
  if (!proxy || !checkBox_) return;
  plist::Dictionary one;
  // Unticking writes false under the same key, so the choice can be taken back while the notice is
  // open.
  one.set(dontShowKey(), plist::Value(checkBox_->state() == CorvaneCheckboxView::On));
  proxy->setDeviceSettingsUnitIdSettings(kDaemonGlobalSettingsKey, kDaemonGlobalSettingsKey, one);
}

}  // namespace prefpane
