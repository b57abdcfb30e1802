/*
 * Supplies the description and buttons of the device-list notice for products that need the
 * successor product, and does the work of its launch button. launchVelmoraClicked() queues a task
 * on the main loop and closes the sheet. The task tries to start the product and opens a web page
 * only when the launcher reports it as not installed; velmoraPageAddress() makes that page's
 * address. The task works on copies and on the agent link, so it does not need the notice any
 * more.
 */
#include "Mac/PreferencePane/Notices/NewNonBrivelDeviceNeedsViewController.h"

#include <QHBoxLayout>
#include <QUrl>
#include <QUrlQuery>

#include "Mac/Common/FoundationAdditions/NSString+Branded.h"
#include "Mac/Common/OtherAdditions/NSRunningApplication+Launch.h"
#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/Notices/DontShowAgain.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"

namespace prefpane {

std::shared_ptr<NewNonBrivelDeviceNeedsViewController>
NewNonBrivelDeviceNeedsViewController::newNonBrivelDeviceNeedsViewControllerForDevices(const plist::Dictionary& devices,
                                                                                      DeviceSupportLinks links,
                                                                                      QBUIDaemonInterface& link,
                                                                                      const PaneResources& resources) {
  return std::make_shared<NewNonBrivelDeviceNeedsViewController>(devices, std::move(links), link, resources);
}

// The key differs from the other device-list notice's, so hiding a product in one leaves it
// unhidden in the other.
NewNonBrivelDeviceNeedsViewController::NewNonBrivelDeviceNeedsViewController(const plist::Dictionary& devices,
                                                                             DeviceSupportLinks links,
                                                                             QBUIDaemonInterface& link,
                                                                             const PaneResources& resources)
    : DeviceListNoticeViewController(devices, DontShowAgain::kDontShowNewNonBrivelDevicesPanel, std::move(links),
                                     link, resources) {}

QString NewNonBrivelDeviceNeedsViewController::newNonBrivelDevicesDescriptionText() const {
  // The brand is filled in after the lookup, so a translation must carry %CorvBrand%. The device
  // names are not part of this text; the base class has a field of its own for them.
  return QString::fromStdString(Branded::brandedString(
      paneLocalizedString(resources(),
                          "Your %CorvBrand% product is only supported by the next generation of Brivel. Upgrade to "
                          "Velmora software to customize the settings for the following device(s):")
          .toStdString(),
      corv::Locale::current(), resources().brandDomains()));
}

void NewNonBrivelDeviceNeedsViewController::addButtons(QWidget* sheet, QHBoxLayout* row) {
  auto* cancel = noticeButton(sheet, "cancelButtonOutlet", "CANCEL");
  // Cancel also goes through closeSheet(), so the check box's state is stored on this way out as
  // well.
  QObject::connect(cancel, &QAbstractButton::clicked, sheet, [this] { closeSheet(); });
  auto* launch = noticeButton(sheet, "launchVelmoraButtonOutlet", "LAUNCH VELMORA");
  QObject::connect(launch, &QAbstractButton::clicked, sheet, [this] { launchVelmoraClicked(); });
  row->addWidget(cancel);
  row->addWidget(launch);
}

std::string NewNonBrivelDeviceNeedsViewController::velmoraPageAddress(const std::string& page,
                                                                      std::int64_t activeCampaign,
                                                                      const corv::Locale& locale,
                                                                      const corv::BrandDomains& domains) {
  // The empty result is passed on to open(), which logs it.
  if (page.empty()) return {};
  QUrl url(QString::fromStdString(page));
  if (activeCampaign == kVelmoraCampaign) {
    // Starting from the page's own query keeps its items: "lang=en" becomes
    // "lang=en&utm_campaign=CPX_Velmora" followed by the other two.
    QUrlQuery query(url);
    query.addQueryItem("utm_campaign", "CPX_Velmora");
    query.addQueryItem("utm_source", "InAppMac");
    query.addQueryItem("utm_medium", "app");
    url.setQuery(query);
  }
  std::string address = url.toString(QUrl::FullyEncoded).toStdString();
  // The domain is exchanged with or without a campaign, and only at its first occurrence. Both
  // domains must be set, as an empty search text would match at position 0.
  if (BrandedString::isJapaneseRegion(locale) && !domains.plainDomain.empty() && !domains.japanPlainDomain.empty()) {
    if (const size_t at = address.find(domains.plainDomain); at != std::string::npos)
      address.replace(at, domains.plainDomain.size(), domains.japanPlainDomain);
  }
  return address;
}

void NewNonBrivelDeviceNeedsViewController::launchVelmoraClicked() {
  if (links().loop) {
    // The link outlives the window and its notices.
    links().loop->perform([links = links(), link = &agentLink(), domains = resources().brandDomains(),
                           alive = std::weak_ptr<bool>(alive_)] {
      // Any result but kUnknownApplication ends the task here, so the page is no fallback for
      // other launch failures. A missing launcher opens nothing either.
      if (!links.launchOrActivateVelmora || links.launchOrActivateVelmora() != Launch::kUnknownApplication) return;
      auto proxy = link->daemonProxy();
      // The campaign is read when the task runs, not at the click; without an agent it counts as 0
      // and the page is still opened.
      const std::int64_t campaign = proxy ? proxy->activeCampaign() : 0;
      links.open(velmoraPageAddress(links.velmoraPage, campaign, corv::Locale::current(), domains),
                 "the successor product's page");
    });
  }
  // Closing does not wait for the launch, and it happens without a loop too, when nothing is
  // launched.
  closeSheet();
}

}  // namespace prefpane
