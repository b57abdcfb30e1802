// The page's part in the successor product's campaigns: the campaign's texts for the
// page's device, whether the notice is shown (once after a later start of the window, or
// again when the agent forces it), the page's download and information buttons, and the
// download itself.

#include <algorithm>
#include <array>

#include "Mac/Common/FoundationAdditions/NSString+Branded.h"

#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/Helpers/HostDefaultsKeys.h"
#include "Mac/PreferencePane/Notices/DeviceListNoticeViewController.h"
#include "Mac/PreferencePane/Notices/GenericModalNewSoftwareConfigNotificationViewController.h"
#include "Mac/PreferencePane/Pages/DeviceViewController.h"
#include "Mac/PreferencePane/Pages/PageSettingsKeys.h"
#include "Mac/PreferencePane/Pages/PageShell.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/Sheets/ModalNotificationQueue.h"
#include "Platform/defaults/UserDefaults.h"

namespace prefpane {

namespace {

constexpr const char* kTag = "DeviceViewController";
constexpr const char* kBrandToken = "%CorvBrand%";
constexpr const char* kIntroductionImage = "NewSoftwareIntroductionImage";

// The products whose pages download the successor product.
constexpr std::array<std::uint32_t, 37> kNewSoftwareDownloadPids = {
    0x6B025, 0x6B027, 0x8C093, 0x44094, 0xEB020, 0x6B01D, 0x4406D, 0x6B01A, 0x6B019, 0x6B01B,
    0x6B012, 0x6B023, 0x6B013, 0x6B018, 0x6B01F, 0x4054,  0x44057, 0x44050, 0x44051, 0x44052,
    0x6B015, 0x6B361, 0x1B362, 0x6B35A, 0x6B350, 0xB330,  0xB33C,  0x1B33D, 0x1B342, 0x6B33B,
    0x6B353, 0x6B34C, 0x6B34D, 0x6B35B, 0x6B359, 0xB00D,  0x2B030,
};

std::string localized(const PaneResources& resources, const char* key) {
  return paneLocalizedString(resources, key).toStdString();
}

// Every occurrence of `from` in `text` replaced by `to`.
std::string replacedAll(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// In Japan, the maker's Japanese-market domain in place of its main one.
std::string withMarketDomain(const std::string& text, const corv::BrandDomains& domains) {
  if (!BrandedString::isJapaneseRegion()) return text;
  if (domains.japanPlainDomain.empty()) return text;
  return replacedAll(text, domains.plainDomain, domains.japanPlainDomain);
}

}  // namespace

bool DeviceViewController::downloadsNewSoftware(std::uint32_t pid) {
  return std::find(kNewSoftwareDownloadPids.begin(), kNewSoftwareDownloadPids.end(), pid) !=
         kNewSoftwareDownloadPids.end();
}

void DeviceViewController::installNewSoftwareDaemonNotification() {
  PageShell* pane = shell();
  ipc::NotificationCenter* center = pane ? pane->notificationCenter() : nullptr;
  if (!center || !pane->loop() || newSoftwareInstallObserver_) return;
  newSoftwareInstallObserver_ = center->addObserver(
      kNewSoftwareInstallNotification, *pane->loop(),
      [this, alive = std::weak_ptr<bool>(alive_)](const ipc::Notification& n) {
        if (alive.lock()) newSoftwareInstallNotification(n);
      });
}

void DeviceViewController::removeNewSoftwareDaemonNotification() {
  if (!newSoftwareInstallObserver_) return;
  PageShell* pane = shell();
  if (ipc::NotificationCenter* center = pane ? pane->notificationCenter() : nullptr)
    center->removeObserver(*newSoftwareInstallObserver_);
  newSoftwareInstallObserver_.reset();
}

// Texts for the active campaign.

std::string DeviceViewController::textForCurrentCampaign(const std::function<std::string(QBDaemonProxy&)>& release,
                                                         const char* betaKey) {
  auto agent = proxy();
  switch (agent ? agent->activeCampaign() : kNoCampaign) {
    case kReleaseCampaign:
      return release(*agent);
    case kBetaCampaign:
      return localized(services_.resources, betaKey);
    default:
      return " ";
  }
}

std::string DeviceViewController::newSoftwareNotificationTextForCurrentCampaign() {
  const std::string text = textForCurrentCampaign(
      [this](QBDaemonProxy& agent) {
        return replacedAll(agent.infoTextForDevice(modelId_).value_or(""), kBrandToken,
                           Branded::brandName(corv::Locale::current()));
      },
      "NewSoftwareEarlyAccessText");
  return text == " " ? text : withMarketDomain(text, services_.resources.brandDomains());
}

std::string DeviceViewController::newSoftwareNotificationTitleForCurrentCampaign() {
  return textForCurrentCampaign([this](QBDaemonProxy& agent) { return agent.titleTextForDevice(modelId_).value_or(""); },
                                "New Beta Software");
}

std::string DeviceViewController::newSoftwareNotificationOKButtonTitleForCurrentCampaign() {
  return textForCurrentCampaign(
      [this](QBDaemonProxy& agent) {
        const auto ok = agent.okButtonTextForDevice(modelId_);
        return ok && !ok->empty() ? *ok : localized(services_.resources, "DOWNLOAD");
      },
      "JOIN THE BETA");
}

std::string DeviceViewController::downloadNewSoftwareButtonTitleForCurrentCampaign() {
  return textForCurrentCampaign([this](QBDaemonProxy&) { return localized(services_.resources, "Upgrade to Velmora"); },
                                "Try new Velmora beta");
}

std::string DeviceViewController::newSoftwareNotificationCancelButtonTitle() {
  auto agent = proxy();
  return agent ? agent->cancelButtonTextForDevice(modelId_).value_or("") : std::string();
}

std::string DeviceViewController::newSoftwareNotificationIntroductionImagePath() {
  if (auto agent = proxy())
    if (auto path = agent->imagePathForDevice(modelId_); path && !path->empty()) return *path;
  return services_.resources.bundle().pathForResource(kIntroductionImage, "png").string();
}

bool DeviceViewController::newSoftwareNotificationForceShowDialogAgain() {
  auto agent = proxy();
  return agent && agent->forceShowDialogAgain();
}

// The notice.

void DeviceViewController::showNewSoftwareInappNotification() {
  performOnMainQueue([this] {
    if (PageShell* pane = shell()) {
      const ModalNotificationQueue& queue = pane->modalQueue();
      if (queue.isModalNotificationPendingForClass<GenericModalNewSoftwareConfigNotificationViewController>() ||
          queue.isModalNotificationShowingForClass<GenericModalNewSoftwareConfigNotificationViewController>())
        return;
    }
    paneLog(kTag, 3, "showNewSoftwareInappNotification will be shown or pending");
    showNewSoftwareInappNotificationWithTextTitleOkButtonTitleCancelButtonTitleIntroductionImagePath(
        newSoftwareNotificationTextForCurrentCampaign(), newSoftwareNotificationTitleForCurrentCampaign(),
        newSoftwareNotificationOKButtonTitleForCurrentCampaign(), newSoftwareNotificationCancelButtonTitle(),
        newSoftwareNotificationIntroductionImagePath());
  });
}

void DeviceViewController::showNewSoftwareInappNotificationWithTextTitleOkButtonTitleCancelButtonTitleIntroductionImagePath(
    const std::string& text, const std::string& title, const std::string& okButtonTitle,
    const std::string& cancelButtonTitle, const std::string& introductionImagePath) {
  auto agent = proxy();
  const plist::Dictionary settings = agent ? agent->getDeviceSettingsUnitId(modelId_, unitId_) : plist::Dictionary{};
  const std::int64_t campaign = agent ? agent->activeCampaign() : kNoCampaign;
  const bool taking = agent && agent->isCampaignDevice(modelId_);
  const bool hasRun = settings.getBool(kDaemonKeyNewSoftwareNotificationHasRun);
  const bool force = newSoftwareNotificationForceShowDialogAgain();
  newSoftwareCampaign_ = taking && campaign != kNoCampaign;
  newSoftwareInstalled_ = agent && agent->isNewSoftwareInstalled();
  newSoftwareUninstalled_ = agent && agent->isNewSoftwareUninstalled();
  displayNewSoftwareNotification_ =
      newSoftwareCampaign_ && (!hasRun || force) && !newSoftwareInstalled_ && !newSoftwareUninstalled_;
  paneLog(kTag, 3,
          "isCampaign: %d, isDeviceinCampaign: %d, isNewSoftwareInstalled: %d, isNewSoftwareNotificationHasRun: %d, "
          "newSoftwareUninstalled: %d, displayNewSoftwareNotification: %d",
          static_cast<int>(campaign), taking, newSoftwareInstalled_, hasRun, newSoftwareUninstalled_,
          displayNewSoftwareNotification_);
  if (!displayNewSoftwareNotification_) {
    showDownloadNewSoftwareLinkAndInfoButton();
    return;
  }
  PageShell* pane = shell();
  const double global =
      pane && pane->hostDefaults() ? pane->hostDefaults()->doubleForKey(kHostUIRestartedCounterKey) : 0;
  const plist::Value* stamp = settings.get(kDaemonKeyDeviceUIRestartedCount);
  const double device = stamp ? stamp->realOr(0) : 0;
  paneLog(kTag, 3, "uiGlobalRestartedCounter: %f, uiDeviceRestartedCounter: %f", global, device);
  if (global > device) {
    plist::Dictionary hasRunNow;
    hasRunNow.set(kDaemonKeyNewSoftwareNotificationHasRun, plist::Value(true));
    agent->setDeviceSettingsUnitIdSettings(modelId_, unitId_, hasRunNow);
    if (!pane) return;
    pane->showModalNewSoftwareNotificationForControllerNotificationTextTitleTextOkButtonTitleCancelButtonTitleIntroductionImagePathWithCompletion(
        this, text, title, okButtonTitle, cancelButtonTitle, introductionImagePath,
        [this, alive = std::weak_ptr<bool>(alive_)](QWidget*, std::int64_t returnCode, std::optional<bool>) {
          paneLog(kTag, 3, "%s completion block is executed, return code %ld", "showNewSoftwareInappNotification",
                  static_cast<long>(returnCode));
          if (!alive.lock()) return;
          performOnMainQueue([this] {
            if (downloadNewSoftwareButtonOutlet) downloadNewSoftwareButtonOutlet->setHidden(false);
            if (downloadNewSoftwareInfoButtonOutlet) downloadNewSoftwareInfoButtonOutlet->setHidden(false);
          });
        });
  } else if (force) {
    showDownloadNewSoftwareLinkAndInfoButton();
  }
}

void DeviceViewController::showDownloadNewSoftwareLinkAndInfoButton() {
  performOnMainQueue([this] {
    const bool offer = newSoftwareCampaign_ && !newSoftwareInstalled_;
    if (downloadNewSoftwareButtonOutlet) {
      if (offer) downloadNewSoftwareButtonOutlet->setTitle(QString::fromStdString(downloadNewSoftwareButtonTitleForCurrentCampaign()));
      downloadNewSoftwareButtonOutlet->setHidden(!offer);
    }
    if (downloadNewSoftwareInfoButtonOutlet) downloadNewSoftwareInfoButtonOutlet->setHidden(!offer);
  });
}

void DeviceViewController::downloadNewSoftwareButtonAction(QWidget*) {
  if (!downloadsNewSoftware(modelId_)) return;
  auto agent = proxy();
  if (!agent) return;
  const std::int64_t campaign = agent->activeCampaign();
  if (campaign == kReleaseCampaign) {
    performOnMainQueue([this] {
      if (auto later = proxy()) later->downloadBrivelNewSoftwareInstaller();
    });
  } else if (campaign == kBetaCampaign) {
    PageShell* pane = shell();
    if (!pane) return;
    const DeviceSupportLinks links = pane->deviceSupportLinks();
    links.open(withMarketDomain(links.velmoraPage, services_.resources.brandDomains()), "the successor product's page");
  }
}

}  // namespace prefpane
