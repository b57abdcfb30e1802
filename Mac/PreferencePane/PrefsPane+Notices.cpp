// PrefsPane: the notices and panels the window opens for its pages and for itself, and
// what their answers do.

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/Common/OtherAdditions/SystemProcessEvents.h"
#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/CorvUIControls/SystemLinks.h"
#include "Mac/CorvUIControls/UIStrings.h"
#include "Mac/PreferencePane/Backup/MoreSettingsBackups.h"
#include "Mac/PreferencePane/Helpers/GeneralSettings.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsAnalyticsViewController.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsDevicePages.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsServices.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsSoftwareViewController.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsViewController.h"
#include "Mac/PreferencePane/Notices/BrivelQuilletInstallationNotificationViewController.h"
#include "Mac/PreferencePane/Notices/NoticeCatalogue.h"
#include "Mac/PreferencePane/Notices/ProfileDeleteConfirmationViewController.h"
#include "Mac/PreferencePane/Notices/RestoreDefaultsPanelViewController.h"
#include "Mac/PreferencePane/Notices/SystemRestartRequiredViewController.h"
#include "Mac/PreferencePane/Onboarding/Tours/TourState.h"
#include "Mac/PreferencePane/Onboarding/VantorOnboardingViewController.h"
#include "Mac/PreferencePane/Pages/PMouseSharedBaseController.h"
#include "Mac/PreferencePane/Pages/SlidingTabBaseViewController.h"
#include "Mac/PreferencePane/Pages/Travex/PViewController.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/PrefsPane.h"
#include "Mac/PreferencePane/Sheets/NotificationSettings.h"
#include "Mac/PreferencePane/Helpers/WindowAnalytics.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "PrefsPane";
constexpr double kDevModeTextSize = 12;
// The device's name in its page's settings.
constexpr const char* kDaemonKeyDeviceName = "deviceName";

void setFooterColour(QWidget* footer, const QColor& colour) {
  if (!footer) return;
  QPalette palette = footer->palette();
  palette.setColor(QPalette::Window, colour);
  footer->setPalette(palette);
  footer->setAutoFillBackground(true);
}
}  // namespace

void PrefsPane::showMoreSettingsWithAdditionalSettings(MoreSettingsPage settings,
                                                       std::vector<MoreSettingsPage> additional) {
  auto sheet = std::make_shared<MoreSettingsViewController>(*context_.resources, context_.controlTexts);
  const GeneralSettings general = GeneralSettings::read(context_.generalSettingsRoot);
  BluetoothReportViewController::Context bluetooth;
  bluetooth.loop = context_.loop;
  bluetooth.link = context_.link;
  bluetooth.addresses = general.values;
  bluetooth.isJapaneseLocale = [texts = context_.controlTexts] {
    return texts->localeIdentifier().startsWith("ja");
  };
  bluetooth.openLink = [links = context_.links](const QUrl& url) { return links->openLink(url); };
  bluetooth.controlTexts = context_.controlTexts;
  sheet->addSettingsController(moreSettingsDevicePage(std::move(settings), std::move(bluetooth), *context_.resources));
  if (!general.accountFeatureHidden())
    sheet->addSettingsController(
        std::make_shared<MoreSettingsBackups>(BackupPages(this, *context_.resources, *context_.links,
                                                          context_.controlTexts, *context_.loop)));
  const MoreSettingsServices services = MoreSettingsServices::ofPane(*this);
  sheet->addSettingsController(std::make_shared<MoreSettingsSoftwareViewController>(services));
  for (MoreSettingsPage& page : additional) sheet->addSettingsController(std::move(page));
  if (!(general.silentModeEnabled && !general.shareAnalyticsEnabled))
    sheet->addSettingsController(std::make_shared<MoreSettingsAnalyticsViewController>(services));
  modalQueue_->scheduleModalNotificationWithViewControllerWithCompletionBlock(std::move(sheet), {});
}

void PrefsPane::showRestoreDefaultPanelWithConfirmationText(const std::string& nibName,
                                                           const std::optional<QString>& text) {
  auto panel = std::make_shared<RestoreDefaultsPanelViewController>(*context_.resources, nibName);
  if (text) {
    panel->setMessageText(*text);
  } else if (DeviceRef device = activeDevice();
             aspc_ && device && AppSSPopupController::isSupportedForDeviceId(device->modelId)) {
    if (auto profile = aspc_->userFriendlyNameOfProfileCurrentlyBeingEdited(); profile && !profile->empty())
      panel->setMessageText(paneLocalizedString(*context_.resources, "RestoreAppSettingsText")
                                .replace(QStringLiteral("%@"), QString::fromStdString(*profile)));
  }
  modalQueue_->scheduleModalNotificationWithViewControllerWithCompletionBlock(
      std::move(panel), [this, alive = std::weak_ptr<bool>(alive_)](QWidget*, std::int64_t returnCode,
                                                                     std::optional<bool>) {
        if (!alive.lock()) return;
        if (returnCode != ModalSheetViewController::kReturnClosed || !currentViewController_) {
          WindowAnalytics::record(context_.analytics, "restoreDefaultsCancelButtonClicked",
                                  &corv::QBAnalytics::restoreDefaultsCancelButtonClicked);
          return;
        }
        context_.loop->perform([this, alive = std::weak_ptr<bool>(alive_), pid = currentViewController_->modelId()] {
          if (!alive.lock()) return;
          // The page shown when the answer came, if it is still shown.
          if (currentViewController_ && currentViewController_->modelId() == pid)
            currentViewController_->restoreDefaultSettings();
        });
      });
}

std::optional<plist::Dictionary> PrefsPane::applicationProfileDictionaryForAnalytics() const {
  const DeviceRef device = activeDevice();
  if (!aspc_ || !device || !AppSSPopupController::isSupportedForDeviceId(device->modelId)) return std::nullopt;
  return aspc_->applicationProfileDictionaryForAnalytics();
}

void PrefsPane::showDeleteConfirmationPanelForProfileWithName(const QString& appName) {
  auto panel = std::make_shared<ProfileDeleteConfirmationViewController>(*context_.resources);
  panel->setAppName(appName);
  modalQueue_->scheduleModalNotificationWithViewControllerWithCompletionBlock(
      std::move(panel), [this, alive = std::weak_ptr<bool>(alive_)](QWidget*, std::int64_t returnCode,
                                                                     std::optional<bool>) {
        if (!alive.lock()) return;
        context_.loop->perform([this, alive = std::weak_ptr<bool>(alive_), confirmed = returnCode == 0] {
          if (!alive.lock()) return;
          if (!aspc_) {
            paneLog(kTag, 0, "the profile-delete answer has no application profiles to go to");
            return;
          }
          if (confirmed) aspc_->applicationProfileRemovalWasConfirmed();
          else aspc_->applicationProfileRemovalWasCanceled();
        });
      });
}

VelmoraSupportModalNotificationViewController* PrefsPane::velmoraSupportNotificationController() const {
  const auto& shown = modalQueue_->arrayModalViewControllers();
  return shown.empty() ? nullptr : dynamic_cast<VelmoraSupportModalNotificationViewController*>(shown.front().get());
}

void PrefsPane::showVelmoraSupportNotificationForControllerDeviceNameWithCompletion(
    DeviceViewController* page, const std::string& deviceName, ModalSheetViewController::CompletionBlock completion) {
  context_.loop->perform([this, alive = std::weak_ptr<bool>(alive_), page, deviceName,
                          completion = std::move(completion)]() mutable {
    if (!alive.lock()) return;
    if (velmoraSupportNotificationController()) return;
    auto* slidingPage = dynamic_cast<SlidingTabBaseViewController*>(page);
    if (!slidingPage) return;
    const std::string name =
        !deviceName.empty() ? deviceName : slidingPage->dictPreferences.getString(kDaemonKeyDeviceName);
    const std::string text = paneLocalizedString(*context_.resources, "Device %@ Is Not Supported In Brivel")
                                 .replace(QStringLiteral("%@"), QString::fromStdString(name))
                                 .toStdString();
    auto notice = NoticeCatalogue::modalNotificationDialog(
        NotificationSettings::settingsConfigWithClassTitleInfoCancelButtonTitleImageNameOkButtonTitle(
            "VelmoraSupportModalNotificationViewController", "", text,
            paneLocalizedString(*context_.resources, "ADD DEVICE").toStdString(), "",
            paneLocalizedString(*context_.resources, "CONFIGURE NOW").toStdString()),
        notices());
    auto* velmora = dynamic_cast<VelmoraSupportModalNotificationViewController*>(notice.get());
    if (!velmora) return;
    velmora->setAddDeviceButton(devices_.size() < 2);
    velmora->setDelegate(this);
    if (auto proxy = context_.link->daemonProxy(); proxy && devices_.size() == proxy->getVelmoraDeviceInfoList().size())
      velmora->setVelmoraNotificationTerminate(true);
    closeOnboardingsForSuccessorNotice(*slidingPage);
    modalQueue_->cancelModals(2);
    modalQueue_->scheduleModalNotificationWithViewControllerWithCompletionBlock(std::move(notice),
                                                                               std::move(completion));
  });
}

// Nothing of the page's stays over the notice: the cross-computer presentation, the page's
// own tour (also one still loading) and the linked pair's presentation close, and a mouse
// page goes back to its first tab.
void PrefsPane::closeOnboardingsForSuccessorNotice(SlidingTabBaseViewController& page) {
  if (auto* mouse = dynamic_cast<PMouseSharedBaseController*>(&page)) {
    if (PViewController* travex = mouse->travexController())
      if (OnboardingSheet* onboarding = travex->onboarder()) onboarding->close();
    if (mouse->currentTabIndex != 0) mouse->clickOnButtonRow(0);
  }
  if (pageOnboardingCloser_) pageOnboardingCloser_();
  if (colvetOnboarder_) colvetOnboarder_->close();
}

void PrefsPane::addNewDevice() {
  context_.loop->perform([this, alive = std::weak_ptr<bool>(alive_)] {
    if (!alive.lock() || !modalQueue_->isAnyModalNotificationShowing()) return;
    VelmoraSupportModalNotificationViewController* notice = velmoraSupportNotificationController();
    if (!notice) return;
    notice->stopSheet();
    changeViewController(kDeviceSelectorViewPid);
  });
}

void PrefsPane::showBrivelQuilletInstallationNotification(bool quillet) {
  paneLog(kTag, 3, "showBrivelQuilletInstallationNotification: %s", quillet ? "Quillet" : "Tavrin");
  receiverNoticesRequested_.push_back(quillet);
  const auto proxy = context_.link->daemonProxy();
  const plist::Dictionary global =
      proxy ? proxy->getDeviceSettingsUnitId(kDaemonGlobalSettingsKey, kDaemonGlobalSettingsKey) : plist::Dictionary{};
  const bool quilletDontShow = global.getBool(kDaemonGlobalKeyDontShowBrivelQuilletInstallationPanelAgain);
  const bool tavrinDontShow = global.getBool(kDaemonGlobalKeyDontShowBrivelTavrinInstallationPanelAgain);
  paneLog(kTag, 3, "Quillet DontShow: %s, Tavrin DontShow: %s", quilletDontShow ? "YES" : "NO",
          tavrinDontShow ? "YES" : "NO");
  if (quillet ? quilletDontShow : tavrinDontShow) return;
  auto notice =
      std::make_shared<BrivelQuilletInstallationNotificationViewController>(*context_.link, *context_.resources);
  notice->setIsSarnikReceiverConnected(quillet);
  const QString family = QString::fromUtf8(quillet ? "Kestrin" : "Tavrin");
  notice->setNotificationText(
      paneLocalizedString(*context_.resources, "QuilletInstallationText").replace(QStringLiteral("%@"), family));
  context_.loop->perform([this, alive = std::weak_ptr<bool>(alive_), notice = std::move(notice)]() mutable {
    if (!alive.lock()) return;
    modalQueue_->scheduleModalNotificationWithViewControllerWithCompletionBlock(
        std::move(notice), [this, alive](QWidget*, std::int64_t returnCode, std::optional<bool>) {
          if (!alive.lock() || returnCode != ModalSheetViewController::kReturnClosed) return;
          const DeviceSupportLinks links = deviceSupportLinks();
          links.open(links.receiverSoftwarePage, "the receiver software's page");
        });
  });
}

void PrefsPane::showModalNewSoftwareNotificationForControllerNotificationTextTitleTextOkButtonTitleCancelButtonTitleIntroductionImagePathWithCompletion(
    DeviceViewController* page, const std::string& notificationText, const std::string& titleText,
    const std::string& okButtonTitle, const std::string& cancelButtonTitle, const std::string& introductionImagePath,
    ModalSheetViewController::CompletionBlock completion) {
  if (!dynamic_cast<SlidingTabBaseViewController*>(page)) return;
  auto notice = NoticeCatalogue::modalNotificationDialog(
      NotificationSettings::settingsConfigWithClassTitleInfoCancelButtonTitleImageNameOkButtonTitle(
          "GenericModalNewSoftwareConfigNotificationViewController", titleText, notificationText, cancelButtonTitle,
          introductionImagePath, okButtonTitle),
      notices());
  if (!notice) return;
  modalQueue_->scheduleModalNotificationWithViewControllerWithCompletionBlock(std::move(notice), std::move(completion));
}

void PrefsPane::pluginInstallNotification() {
  paneLog(kTag, 3, "Prefpane received the pluginInstallNotification notification");
  if (uiLoaded_) {
    loadMirelleOnboarder();
    return;
  }
  paneLog(kTag, 3, "-- UI loading in progress. Waiting for animation to complete...");
  pluginOnboardingRequested = true;
}

void PrefsPane::setUiLoaded(bool loaded) {
  const bool becameLoaded = loaded && !uiLoaded_;
  uiLoaded_ = loaded;
  if (becameLoaded && pluginOnboardingRequested) loadMirelleOnboarder();
}

void PrefsPane::loadMirelleOnboarder() {
  if (!currentViewController_) changeViewController(kDeviceSelectorViewPid);
  const DeviceRef keyboard = findDeviceByPid(kMirelleKeyboardPid);
  if (!keyboard) {
    paneLog(kTag, 0,
            "Can't retrieve device model for Mirelle. This means the device has most likely been unplugged.");
    return;
  }
  if (currentPageId() != kMirelleKeyboardPid) {
    setActiveDevice(keyboard);
    changeViewController(kMirelleKeyboardPid);
  }
  // Each shown sheet once, newest first (a sheet that cannot end is not asked again).
  auto removeShownSheets = [this] {
    for (size_t left = modalQueue_->arrayModalViewControllers().size();
         left > 0 && modalQueue_->isAnyModalNotificationShowing(); --left)
      modalQueue_->removeModalNotificationWithViewController(modalQueue_->arrayModalViewControllers().front());
  };
  const auto& shown = modalQueue_->arrayModalViewControllers();
  auto* shownTour = shown.size() == 1 ? dynamic_cast<OnboardingViewController*>(shown.front().get()) : nullptr;
  // A tour still on its way in (its shade fading in) is not up to go on: it makes way.
  if (shownTour && shownTour->isDialKeyboardTour()) {
    if (shownTour->isSheetBegun() && shownTour->canJumpToAppScan()) {
      shownTour->jumpToAppScan();
    } else {
      paneLog(kTag, 3,
              "===> Existing onboarding session in progress. Terminating it and starting new one at app scan phase.");
      removeShownSheets();
    }
  } else if (!shown.empty()) {
    paneLog(kTag, 3, "===> Another modal sheet(s) is(are) currently being shown. Dismissing it(them)...");
    removeShownSheets();
  }
  // No account sheet over the tour; a sign-in result still to be shown waits its turn.
  sso_->closeShown();
  // The dial keyboard's guided tour on its application scan, else the least one.
  std::shared_ptr<OnboardingViewController> tour =
      context_.guidedTours
          ? context_.guidedTours(keyboard->modelId, keyboard->unitId, 0, onboarder::tours::TourStateScanningApps, {})
          : nullptr;
  if (!tour) {
    auto least =
        std::make_shared<VantorOnboardingViewController>(keyboard->modelId, keyboard->unitId, *context_.resources);
    least->setOnboardingState(VantorOnboardingViewController::kStateStarted);
    tour = std::move(least);
  }
  paneLog(kTag, 3, "===> Starting new onboarding session.");
  modalQueue_->scheduleModalNotificationWithViewControllerWithCompletionBlock(
      std::move(tour), [this, alive = std::weak_ptr<bool>(alive_)](QWidget*, std::int64_t, std::optional<bool>) {
        if (!alive.lock()) return;
        pluginOnboardingRequested = false;
        showSSOOnboardingIfNeeded();
      });
}

void PrefsPane::openColvetOnboarding() {
  if (!currentViewController_) return;
  const OnboardingOpener& open = context_.featureTours;
  QWidget* view = currentViewController_->view();
  if (open && view)
    if (auto sheet = open(kColvetOnboardingFeature, currentViewController_->modelId(),
                          currentViewController_->extendedModelId(), view->window(), {})) {
      colvetOnboarder_ = std::move(sheet);
      return;
    }
  paneLog(kTag, 1, "-- no presentation of the linked pair for 0x%x (extended 0x%x)", currentViewController_->modelId(),
          currentViewController_->extendedModelId());
}

void PrefsPane::updateDevmodeStatus(bool on) {
  if (devModeStatusOutlet_) {
    devModeStatusOutlet_->setVisible(on);
    if (on) {
      devModeStatusOutlet_->textFieldFont = QStringLiteral("CorvText-Regular");
      devModeStatusOutlet_->textFieldTextSize = kDevModeTextSize;
      devModeStatusOutlet_->setStringValue(paneLocalizedString(*context_.resources, "DEVELOPER MODE ENABLED"));
    }
  }
  setFooterColour(footerViewOutlet_, on ? CorvaneAdditions::ostrelCiano() : CorvaneAdditions::ostrelBlack());
  if (auto proxy = context_.link->daemonProxy()) {
    plist::Dictionary one;
    one.set(kDeveloperModeOnKey, plist::Value(on));
    proxy->setDeviceSettingsUnitIdSettings(kDaemonGlobalSettingsKey, kDaemonGlobalSettingsKey, one);
  }
}

void PrefsPane::showRestartRequired() {
  const auto& shown = modalQueue_->arrayModalViewControllers();
  if (shown.size() == 1 && dynamic_cast<SystemRestartRequiredViewController*>(shown.front().get())) {
    paneLog(kTag, 3,
            "[PrefsPane showRestartRequired] - restart modal notification is already visible. We probably got called "
            "multiple times.");
    return;
  }
  if (shown.size() >= 2) return;
  if (restartRequiredNotificationPresented_) {
    paneLog(kTag, 3,
            "[PrefsPane showRestartRequired] - we have already presented the modal restart notification. Processing "
            "any pending notification.");
    modalQueue_->processOneModalNotification();
    return;
  }
  restartRequiredNotificationPresented_ = true;
  modalQueue_->scheduleModalNotificationWithViewControllerWithCompletionBlock(
      std::make_shared<SystemRestartRequiredViewController>(*context_.resources),
      [this, alive = std::weak_ptr<bool>(alive_)](QWidget*, std::int64_t returnCode, std::optional<bool>) {
        if (alive.lock()) restartRequiredAnswered(static_cast<int>(returnCode));
      });
}

void PrefsPane::terminateHostApplication() {
  context_.loop->perform([host = context_.host, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.lock() && host) host->terminate();
  });
}

void PrefsPane::restartRequiredAnswered(int returnCode) {
  if (auto proxy = context_.link->daemonProxy()) proxy->removeRestartRequiredNotification();
  if (returnCode != 0) return;
  paneLog(kTag, 3, "Trigger reboot here");
  const int status = Utils::MDSendAppleEventToSystemProcess(corv::kEventRestart, context_.systemBusAddress);
  if (status != 0) {
    paneLog(kTag, 0, "the restart was not accepted (%d): the window stays open", status);
    return;
  }
  terminateHostApplication();
}

}  // namespace prefpane
