/*
 * Runs the software page: version, update check and developer mode. Building goes in a fixed
 * order, from the controls through the stored settings and the updater's notifications to the
 * machine's general settings, which have the last word on what is visible. Update results arrive
 * later as notifications, and updatesAvailable_ decides whether a later result may change the
 * text. A developer mode change passes through a confirmation sheet before it reaches the agent,
 * the banner, the sibling pages and the application popup. Callbacks that can arrive late hold a
 * weak reference to alive_ and do nothing once the page is gone.
 */
#include "Mac/PreferencePane/MoreSettings/MoreSettingsSoftwareViewController.h"

#include "Mac/CorvUIControls/UIStrings.h"

#include <QEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include "Mac/PreferencePane/AppSS/AppSSPopupController.h"
#include "Mac/PreferencePane/Helpers/GeneralSettings.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsKeys.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Sheets/GenericModalNotificationViewController.h"

namespace prefpane {

namespace {

constexpr const char* kTag = "MoreSettingsSoftwareViewController";

// The updater's result codes, by number.
constexpr const char* kResultNames[] = {
    "NoUpdateAvailable",  "DownloadSuccess",       "DownloadFailure",
    "InstallSuccess",     "InstallFailure",        "DownloadInProgress",
    "InstallInProgress",  "NoInternetConnection",  "ReadyForInstallation",
    "NoneReadyForInstallation", "PendingUpdatesInstallComplete", "InstallCancelled",
    "PendingUpdatesSkipped", "ForcedAutomaticInstall", "InstallRequiresElevation",
    "PayloadClearsPendingStatus",
};

// The updater's message ids.
enum MessageId : std::int64_t { kDownloadMessage = 0, kInstallMessage = 1, kDownloadAndInstallMessage = 2 };
// The result codes the page acts on.
enum Result : std::int64_t {
  // Each value is the position of its name in kResultNames, so the two must change together: 7 is
  // "NoInternetConnection" in both.
  kNoUpdateAvailable = 0,
  kDownloadSuccess = 1,
  kDownloadFailure = 2,
  kInstallSuccess = 3,
  kDownloadInProgress = 5,
  kNoInternetConnection = 7,
  kReadyForInstallation = 8,
};

constexpr const char* kProductCorvMgr = "corvmgr";
constexpr const char* kFirmwareMarker = "_fw";

CorvaneTextFieldView* textField(QWidget* parent, QVBoxLayout* layout, const char* name) {
  auto* field = new CorvaneTextFieldView(parent);
  field->setObjectName(name);
  field->setMinimumHeight(20);
  layout->addWidget(field);
  return field;
}

// A button of the page with its sheet's look: made in code, a rounded button has no look of
// its own and would draw its title alone.
CorvaneRoundedButtonView* roundedButton(QWidget* parent, QVBoxLayout* layout, const char* name) {
  auto* button = new CorvaneRoundedButtonView(QStringLiteral("secondaryButtonStyleSheet"), parent);
  button->setObjectName(name);
  button->setFixedSize(180, 32);
  layout->addWidget(button);
  return button;
}

}  // namespace

const char* MoreSettingsSoftwareViewController::resultName(std::int64_t code) {
  // Codes come from a notification and may lie outside the table: 3 gives "InstallSuccess", while
  // -1 and 16 give an empty string, which the log calls can still print.
  if (code < 0 || code >= static_cast<std::int64_t>(std::size(kResultNames))) return "";
  return kResultNames[code];
}

MoreSettingsSoftwareViewController::MoreSettingsSoftwareViewController(MoreSettingsServices services)
    : services_(std::move(services)) {
  // Read before any control exists, because loadView picks the developer button's title from it.
  // Without an agent or settings the initial value stays.
  if (MoreSettingsAgentRef agent = this->agent())
    if (auto global = agent->getDeviceSettings(kDaemonGlobalSettingsKey, kDaemonGlobalSettingsKey))
      devModeStatus_ = global->getBool(kDaemonKeyDeveloperModeOn);
}

MoreSettingsSoftwareViewController::~MoreSettingsSoftwareViewController() {
  // The observer goes first, so that no notification is handled while the view is being deleted. A
  // view that was never made is null, and deleting null does nothing.
  deInit();
  delete view_.data();
}

std::string MoreSettingsSoftwareViewController::settingsItemName() const {
  return services_.localized("Software").toStdString();
}

bool MoreSettingsSoftwareViewController::setDelegate(MoreSettingsControllerDelegateProtocol* delegate) {
  delegate_ = delegate;
  return true;
}

// Builds the page on the first call and returns the same widget afterwards. The order matters:
// awakeFromNib writes to controls that loadView makes, and viewDidLoad may override the checkbox
// state awakeFromNib has loaded. The delegate hears of it last, when the page is complete.
QWidget* MoreSettingsSoftwareViewController::view() {
  if (!view_) {
    loadView();
    awakeFromNib();
    viewDidLoad();
    if (delegate_) delegate_->viewDidFinishLoading();
  }
  return view_;
}

void MoreSettingsSoftwareViewController::loadView() {
  view_ = new QWidget;
  view_->setObjectName("MoreSettingsSoftware");
  corv::ui::UIStrings::attach(*view_, services_.controlTexts);
  // This is how the page learns that it is being shown: eventFilter turns the view's Show event
  // into viewWillAppear.
  view_->installEventFilter(this);
  auto* outer = new QVBoxLayout(view_);
  outer->setContentsMargins(0, 0, 0, 0);
  scrollView_ = new QScrollArea(view_);
  scrollView_->setWidgetResizable(true);
  scrollView_->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scrollView_);
  // Made without a parent; setWidget at the end of this method hands it to the scroll area, which
  // then owns it and the controls inside it.
  documentView_ = new QWidget;
  auto* layout = new QVBoxLayout(documentView_);
  productNameTextFieldOutlet_ = textField(documentView_, layout, "productNameTextFieldOutlet");
  versionTextFieldOutlet_ = textField(documentView_, layout, "versionTextFieldOutlet");
  automaticCheckForUpdatesOutlet_ = new CorvaneCheckboxView(documentView_);
  automaticCheckForUpdatesOutlet_->setObjectName("automaticCheckForUpdatesOutlet");
  automaticCheckForUpdatesOutlet_->setTitle(services_.localized("Check for updates automatically"));
  automaticCheckForUpdatesOutlet_->setState(CorvaneCheckboxView::On);
  QObject::connect(automaticCheckForUpdatesOutlet_, &QAbstractButton::clicked, this, [this] { automaticCheckAction(); });
  layout->addWidget(automaticCheckForUpdatesOutlet_);
  softwareUpdateStatus_ = textField(documentView_, layout, "softwareUpdateStatus");
  softwareUpdateButtonOutlet_ = roundedButton(documentView_, layout, "softwareUpdateButtonOutlet");
  setButtonTitle(softwareUpdateButtonOutlet_, "Check for update");
  QObject::connect(softwareUpdateButtonOutlet_, &QAbstractButton::clicked, this, [this] { checkNowAction(); });
  corvaneSupportExplanationTextFieldOutlet_ = textField(documentView_, layout, "corvaneSupportExplanationTextFieldOutlet");
  corvaneSupportExplanationTextFieldOutlet_->setStringValue(services_.localized("SoftwareSupportExplanation"));
  corvaneSupportURLOutlet_ = new CorvaneURLButtonView(documentView_);
  corvaneSupportURLOutlet_->setObjectName("corvaneSupportURLOutlet");
  corvaneSupportURLOutlet_->setTitle(services_.localized("CorvaneSupportURL"));
  QObject::connect(corvaneSupportURLOutlet_, &QAbstractButton::clicked, this, [this] { supportURLClicked(); });
  layout->addWidget(corvaneSupportURLOutlet_);
  developerModeStak_ = new QWidget(documentView_);
  developerModeStak_->setObjectName("developerModeStak");
  auto* developer = new QVBoxLayout(developerModeStak_);
  devModeStatusTxt_ = textField(developerModeStak_, developer, "devModeStatusTxt");
  devModeStatusTxt_->setStringValue(services_.localized("DevModeExplanation"));
  devModeLaunchButton_ = roundedButton(developerModeStak_, developer, "devModeLaunchButton");
  setButtonTitle(devModeLaunchButton_, devModeStatus_ ? "DISABLE" : "ENABLE");
  QObject::connect(devModeLaunchButton_, &QAbstractButton::clicked, this, [this] { launchDevModeAgreementView(); });
  layout->addWidget(developerModeStak_);
  layout->addStretch(1);
  scrollView_->setWidget(documentView_);
}

void MoreSettingsSoftwareViewController::setButtonTitle(CorvaneRoundedButtonView* button, const char* key) {
  button->setTitle(services_.localized(key));
}

void MoreSettingsSoftwareViewController::awakeFromNib() {
  updatesAvailable_ = false;
  // The placeholder is replaced as plain text because QString::arg would fill only the "%1" and
  // leave "$@" behind. With version "1.2" the "%1$@" becomes "1.2".
  versionTextFieldOutlet_->setStringValue(
      services_.localized("Software version %1$@").replace(QStringLiteral("%1$@"), QString::fromStdString(services_.version)));
  productNameTextFieldOutlet_->setStringValue(services_.localized("ProductName"));
  loadGlobalPreferences();
  // The test on observer_ keeps a second run from registering twice, which would handle each
  // notification twice.
  if (services_.notifications && observer_ == ipc::kNoObserver)
    observer_ = services_.notifications->addObserver(
        kUpdaterNotification, services_.loop,
        [this, alive = std::weak_ptr<bool>(alive_)](const ipc::Notification& notification) {
          if (alive.lock()) corvaneUpdateNotification(notification.userInfo);
        });
  softwareUpdateStatus_->setStringValue(QStringLiteral(" "));
  // Updates the agent already holds are offered at once, without waiting for a notification.
  if (MoreSettingsAgentRef agent = this->agent(); agent && agent->thereArePendingUpdates()) {
    softwareUpdateStatus_->setStringValue(services_.localized("An update is available"));
    setButtonTitle(softwareUpdateButtonOutlet_, "Install update...");
  }
}

// Applies the machine's general settings over the user's. Silent without auto-update hides the
// update controls and shows the checkbox as off; silent with auto-update keeps them visible and
// shows it as on; not silent leaves the state loadGlobalPreferences chose. The developer part is
// visible only when not silent. The method itself saves nothing to the agent.
void MoreSettingsSoftwareViewController::viewDidLoad() {
  const GeneralSettings general = GeneralSettings::read(services_.generalSettingsRoot);
  const bool silent = general.silentModeEnabled;
  const bool autoUpdate = general.values.getBool(kGeneralAutoUpdateEnabled);
  developerModeStak_->setVisible(!silent);
  devModeLaunchButton_->setVisible(!silent);
  const bool hideUpdates = silent && !autoUpdate;
  automaticCheckForUpdatesOutlet_->setVisible(!hideUpdates);
  softwareUpdateButtonOutlet_->setVisible(!hideUpdates);
  softwareUpdateStatus_->setVisible(!hideUpdates);
  if (hideUpdates) automaticCheckForUpdatesOutlet_->setState(CorvaneCheckboxView::Off);
  else if (silent) automaticCheckForUpdatesOutlet_->setState(CorvaneCheckboxView::On);
}

bool MoreSettingsSoftwareViewController::eventFilter(QObject* watched, QEvent* event) {
  // The event is only observed: the base's result is returned, so the view still handles its own
  // Show.
  if (watched == view_ && event->type() == QEvent::Show) viewWillAppear();
  return QObject::eventFilter(watched, event);
}

// Reads developer mode again on each showing, since the stored value may have changed while the
// page was hidden. The page also starts at its top again.
void MoreSettingsSoftwareViewController::viewWillAppear() {
  MoreSettingsAgentRef agent = this->agent();
  if (!agent) return;
  if (auto global = agent->getDeviceSettings(kDaemonGlobalSettingsKey, kDaemonGlobalSettingsKey))
    devModeStatus_ = global->getBool(kDaemonKeyDeveloperModeOn);
  setButtonTitle(devModeLaunchButton_, devModeStatus_ ? "DISABLE" : "ENABLE");
  scrollView_->verticalScrollBar()->setValue(0);
}

void MoreSettingsSoftwareViewController::loadGlobalPreferences() {
  MoreSettingsAgentRef agent = this->agent();
  if (!agent) return;
  std::optional<plist::Dictionary> global = agent->getDeviceSettings(kDaemonGlobalSettingsKey, kDaemonGlobalSettingsKey);
  // No stored settings count as automatic checks on. globalPrefs_ is left untouched here, and
  // saveGlobalPreferences tests whether it is empty.
  if (!global || global->empty()) {
    automaticCheckForUpdatesOutlet_->setState(CorvaneCheckboxView::On);
    return;
  }
  globalPrefs_ = *global;
  // A missing key is taken as on, while a stored false is kept. The default goes only into the
  // local copy and is not written to the agent here.
  if (!globalPrefs_.contains(kDaemonGlobalKeyAutomaticCheckUpdates))
    globalPrefs_.set(kDaemonGlobalKeyAutomaticCheckUpdates, true);
  automaticCheckForUpdatesOutlet_->setState(globalPrefs_.getBool(kDaemonGlobalKeyAutomaticCheckUpdates)
                                                ? CorvaneCheckboxView::On
                                                : CorvaneCheckboxView::Off);
}

void MoreSettingsSoftwareViewController::saveGlobalPreferences() {
  MoreSettingsAgentRef agent = this->agent();
  // Needs settings loaded earlier: with an empty globalPrefs_ nothing is written.
  if (globalPrefs_.empty() || !agent) return;
  const bool on = automaticCheckForUpdatesOutlet_->state() == CorvaneCheckboxView::On;
  globalPrefs_.set(kDaemonGlobalKeyAutomaticCheckUpdates, on);
  // Sends the one key instead of the whole copy, so values in globalPrefs_ that have gone stale
  // since loading are not written back.
  agent->setDeviceSettings(kDaemonGlobalSettingsKey, kDaemonGlobalSettingsKey,
                           plist::Dictionary{{kDaemonGlobalKeyAutomaticCheckUpdates, on}});
}

// One button serves two purposes, and the agent's answer at the moment of the click decides
// between them, not the title shown or updatesAvailable_. Pending updates are installed; otherwise
// a new check starts, whose results arrive in corvaneUpdateNotification.
void MoreSettingsSoftwareViewController::checkNowAction() {
  if (services_.analytics) services_.analytics->checkForUpdatesButtonClicked();
  MoreSettingsAgentRef agent = this->agent();
  if (!agent) return;
  if (agent->thereArePendingUpdates()) {
    agent->installPendingUpdates();
    return;
  }
  // Cleared before the check, because a flag left set would make the handler ignore a "no update"
  // result.
  updatesAvailable_ = false;
  agent->checkCorvMgrUpdates();
  softwareUpdateStatus_->setStringValue(services_.localized("Checking for update..."));
}

void MoreSettingsSoftwareViewController::automaticCheckAction() {
  if (services_.analytics)
    services_.analytics->automaticallyCheckForUpdatesEnabled(automaticCheckForUpdatesOutlet_->state() ==
                                                             CorvaneCheckboxView::On);
  saveGlobalPreferences();
}

void MoreSettingsSoftwareViewController::showUpdatesAvailable() {
  softwareUpdateStatus_->setStringValue(services_.localized("An update is available"));
  setButtonTitle(softwareUpdateButtonOutlet_, "Install update...");
  // From here on a "no update" or failed result for another product no longer replaces the text; a
  // successful install or a new check clears the flag.
  updatesAvailable_ = true;
}

void MoreSettingsSoftwareViewController::showCheckForUpdate() {
  softwareUpdateStatus_->setStringValue(QString());
  setButtonTitle(softwareUpdateButtonOutlet_, "Check for update");
  updatesAvailable_ = false;
}

// Handles one updater message in three stages: drop those about other products, sort by message
// id, then act on the result code. Several products can report during one check, so a single
// negative result does not settle what the page shows.
void MoreSettingsSoftwareViewController::corvaneUpdateNotification(const plist::Dictionary& userInfo) {
  paneLog(kTag, 3, "updater notification: %s", plist::Value(userInfo).describe().c_str());
  const std::int64_t messageId = userInfo.getInteger("message_id");
  const std::int64_t contextId = userInfo.getInteger("context_id");
  const std::int64_t result = userInfo.getInteger("ipc_result");
  const plist::Value* product = userInfo.get("product_name");
  // A missing product name, or one that is not a string, ends the handling here.
  if (!product || !product->asString()) return;
  const std::string& name = *product->asString();
  // Firmware needs only contain the marker, but the manager's name must match in full: "mouse_fw"
  // and "corvmgr" pass, "corvmgr2" does not.
  if (name.find(kFirmwareMarker) == std::string::npos && name != kProductCorvMgr) return;
  // Called for its effect: it makes the controls if they do not exist yet, as the cases below
  // write to them.
  view();
  switch (messageId) {
    case kInstallMessage:
      paneLog(kTag, 3, "  -- Install message, contextId = %d, result = %d (%s)", static_cast<int>(contextId),
              static_cast<int>(result), resultName(result));
      // Success is the only install result that changes the page; the others are just logged.
      if (result == kInstallSuccess) showCheckForUpdate();
      return;
    case kDownloadMessage:
    case kDownloadAndInstallMessage:
      paneLog(kTag, 3, "  -- Download message, contextId = %d, result = %d (%s)", static_cast<int>(contextId),
              static_cast<int>(result), resultName(result));
      switch (result) {
        case kReadyForInstallation:
          if (!updatesAvailable_) showUpdatesAvailable();
          return;
        case kNoUpdateAvailable:
        case kDownloadFailure:
          // A check that failed (no updater, a download that broke) is not "no update".
          if (updatesAvailable_) return;
          // Waits for the agent's request queue to empty. If two products are checked and the
          // first has nothing while the second is still queued, the text stays as it is until the
          // second one answers.
          if (MoreSettingsAgentRef agent = this->agent(); agent && agent->IsRequestsQueueEmpty())
            softwareUpdateStatus_->setStringValue(
                services_.localized(result == kDownloadFailure ? "UpdateCheckFailed" : "No update available"));
          return;
        case kDownloadSuccess:
          // Runs whatever the flag says, unlike the ready case above, because a download in
          // progress has already set the flag and its text has to be replaced.
          showUpdatesAvailable();
          return;
        case kNoInternetConnection:
          softwareUpdateStatus_->setStringValue(services_.localized("No Internet connection"));
          return;
        case kDownloadInProgress:
          updatesAvailable_ = true;
          softwareUpdateStatus_->setStringValue(services_.localized("Downloading update..."));
          return;
        default:
          return;
      }
    default:
      paneLog(kTag, 3, "  -- Unknown message id %d.", static_cast<int>(messageId));
      return;
  }
}

void MoreSettingsSoftwareViewController::launchDevModeAgreementView() {
  auto agreement = std::make_shared<GenericModalNotificationViewController>(services_.resources);
  // The text asks about the change ahead, so it follows the opposite of the present state: with
  // the mode on, it is the agreement to disable it.
  agreement->setNotificationText(services_.localized(devModeStatus_ ? "DevModeDisableAgreement"
                                                                    : "DevModeEnableAgreement"));
  if (!services_.addModalNotification) return;
  services_.addModalNotification(
      std::move(agreement),
      [this, alive = std::weak_ptr<bool>(alive_)](QWidget*, std::int64_t returnCode, std::optional<bool>) {
        if (alive.lock()) agreementAnswered(returnCode);
      },
      view_ ? view_->window() : nullptr);
}

// Carries out or drops the change once the sheet closes. Return code 0 accepts; any other code
// counts as cancel and leaves devModeStatus_ alone.
void MoreSettingsSoftwareViewController::agreementAnswered(std::int64_t returnCode) {
  paneLog(kTag, 3, "-- developer mode agreement modal completion block called - return code: %d",
          static_cast<int>(returnCode));
  if (returnCode != 0) {
    paneLog(kTag, 3, "Clicked cancel");
    if (services_.analytics) {
      if (devModeStatus_) services_.analytics->developerModeAlmostDisabled();
      else services_.analytics->developerModeAlmostEnabled();
    }
    // The siblings learn the state as it stands.
    passStateDataToSiblings(plist::Value(plist::Dictionary{{kDaemonKeyDeveloperModeOn, devModeStatus_}}));
    return;
  }
  // Tested before the flag is flipped; otherwise the button and the banner would show a mode the
  // agent was never told about.
  if (!agent()) {
    paneLog(kTag, 0, "no connection to the agent: developer mode stays as it was");
    return;
  }
  // Flipped first, so everything below works with the new state.
  devModeStatus_ = !devModeStatus_;
  enableDevMode(devModeStatus_);
  if (services_.updateDevmodeStatus) services_.updateDevmodeStatus(devModeStatus_);
  AppSSPopupController* popup = services_.popup ? services_.popup() : nullptr;
  if (devModeStatus_) {
    setButtonTitle(devModeLaunchButton_, "DISABLE");
    if (services_.analytics) services_.analytics->developerModeEnabled();
  } else {
    setButtonTitle(devModeLaunchButton_, "ENABLE");
    if (services_.analytics) services_.analytics->developerModeDisabled();
    DeviceViewController* edited = popup ? popup->associatedDeviceVC() : nullptr;
    // The path of the profile being edited must be read before the popup may be switched to
    // another profile further down.
    const std::string path = edited ? edited->currentConfiguredProfilePath : std::string();
    MoreSettingsAgentRef agent = this->agent();
    if (!agent) return;
    DeviceViewController* shown = services_.currentView ? services_.currentView() : nullptr;
    std::optional<plist::Array> profiles;
    // The list belongs to the device page on screen, while the path comes from the popup's device.
    // Without a page the list stays empty and the profile is not kept.
    if (shown) profiles = agent->getProfilesList(shown->modelId(), shown->unitId());
    bool keep = false;
    for (const plist::Value& entry : profiles.value_or(plist::Array{})) {
      const plist::Dictionary* profile = entry.asDict();
      const plist::Value* profilePath = profile ? profile->get(kDaemonKeyProfilePath) : nullptr;
      // Entries that are not dictionaries, lack a path or have another path are skipped; the first
      // match decides. With the edited path "a" and a list of "b" and then "a" not white-listed,
      // keep ends as false.
      if (!profilePath || !profilePath->asString() || *profilePath->asString() != path) continue;
      keep = profile->getBool(kDaemonKeyWhiteListed);
      break;
    }
    // With developer mode off, only a white-listed profile stays open for editing; otherwise the
    // popup goes back to all applications.
    if (!keep && popup) popup->setProfileBeingEditedToAllApplications();
  }
  if (popup) {
    // Comes after the possible switch of profile, so the device page reloads with the profile now
    // in force.
    if (DeviceViewController* edited = popup->associatedDeviceVC()) edited->refreshSettings();
    popup->updateBadge();
  }
}

// Tells the agent twice, once as a command and once as a stored global setting; the stored value
// is what the constructor and viewWillAppear read back. The siblings are told last, and without an
// agent nothing happens at all.
void MoreSettingsSoftwareViewController::enableDevMode(bool on) {
  MoreSettingsAgentRef agent = this->agent();
  if (!agent) return;
  agent->enableDeveloperMode(on);
  agent->setDeviceSettings(kDaemonGlobalSettingsKey, kDaemonGlobalSettingsKey,
                           plist::Dictionary{{kDaemonKeyDeveloperModeOn, on}});
  passStateDataToSiblings(plist::Value(plist::Dictionary{{kDaemonKeyDeveloperModeOn, on}}));
}

void MoreSettingsSoftwareViewController::passStateDataToSiblings(const plist::Value& stateData) {
  // Passes this page along as the sender; without a delegate the siblings hear nothing.
  if (delegate_) delegate_->passStateDataFrom(stateData, this);
}

void MoreSettingsSoftwareViewController::supportURLClicked() {
  // The address is the button's own title, so the localized "CorvaneSupportURL" text must itself
  // be a valid URL.
  const QUrl url(corvaneSupportURLOutlet_->attributedTitle().string());
  services_.links.openLink(url);
  // The event is reported only while a device page is on screen, whereas linkClicked reports
  // without that condition.
  if (services_.currentView && services_.currentView() && services_.analytics)
    services_.analytics->externalLinkOpened(url.toString().toStdString());
}

void MoreSettingsSoftwareViewController::linkClicked(const QUrl& url) {
  services_.links.openLink(url);
  if (services_.analytics) services_.analytics->externalLinkOpened(url.toString().toStdString());
}

// May be called more than once: resetting observer_ makes the destructor's call do nothing after
// an earlier one, and lets awakeFromNib register again.
void MoreSettingsSoftwareViewController::deInit() {
  if (observer_ != ipc::kNoObserver && services_.notifications) services_.notifications->removeObserver(observer_);
  observer_ = ipc::kNoObserver;
}

}  // namespace prefpane
