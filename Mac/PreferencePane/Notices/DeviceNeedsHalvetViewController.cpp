/*
 * Supplies the parts the shared device-list notice leaves open: the key its check box is stored
 * under, the description and the button row. The link button opens an article and does not close
 * the notice, while OK goes through closeSheet(). Which article opens is decided at the click,
 * from the product ids the base class holds.
 */
#include "Mac/PreferencePane/Notices/DeviceNeedsHalvetViewController.h"

#include <QHBoxLayout>
#include <algorithm>

#include "Mac/Common/FoundationAdditions/NSString+Branded.h"
#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/PreferencePane/Notices/DontShowAgain.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"

namespace prefpane {

DeviceNeedsHalvetViewController::DeviceNeedsHalvetViewController(const plist::Dictionary& devices,
                                                                 DeviceSupportLinks links, QBUIDaemonInterface& link,
                                                                 const PaneResources& resources)
    : DeviceListNoticeViewController(devices, DontShowAgain::kDontShowDevicesNeedHalvetPanel, std::move(links), link,
                                     resources) {}

QString DeviceNeedsHalvetViewController::halvetDevicesDescriptionText() const {
  // The text is looked up first and %CorvBrand% filled in afterwards, so a translation has to keep
  // that placeholder.
  return QString::fromStdString(Branded::brandedString(
      paneLocalizedString(resources(),
                          "%CorvBrand% Brivel software currently does not support this device but we're working "
                          "towards supporting it in the upcoming release(s).")
          .toStdString(),
      corv::Locale::current(), resources().brandDomains()));
}

QString DeviceNeedsHalvetViewController::urlText() const { return paneLocalizedString(resources(), "LEARN MORE"); }

void DeviceNeedsHalvetViewController::addButtons(QWidget* sheet, QHBoxLayout* row) {
  url_ = new CorvaneURLButtonView(sheet);
  url_->setObjectName("downloadOrLaunchURLOutlet");
  url_->setTitle(urlText());
  // With the sheet as context, Qt drops the connection when the sheet is destroyed.
  QObject::connect(url_, &QAbstractButton::clicked, sheet, [this] { urlClicked(); });
  row->addWidget(url_);
  auto* ok = noticeButton(sheet, "OkButtonOutlet", "OK");
  QObject::connect(ok, &QAbstractButton::clicked, sheet, [this] { closeSheet(); });
  row->addWidget(ok);
}

void DeviceNeedsHalvetViewController::urlClicked() {
  const auto& pids = pidList();
  // One such receiver in the list is enough: {0xc062, 0x400A} opens the receiver's article,
  // {0xc062} alone the general one.
  const bool receiver = std::find(pids.begin(), pids.end(), kReceiverWithOwnArticle) != pids.end();
  links().open(receiver ? links().halvetReceiverSupportArticle : links().halvetSupportArticle,
               "the support article on devices of the older product");
}

}  // namespace prefpane
