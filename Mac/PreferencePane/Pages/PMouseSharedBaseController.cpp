/*
 * Drives the cross-computer tab of a mouse page: settings from the agent fill the tab's controls,
 * and the user's choices go back as settings or commands. dictPreferences is the page's working
 * copy of the settings; updateAllTravexUI derives currentTravexDictionary_ and
 * currentTravexConfiguration_ from it, and later writes are built on these. A discovery begins in
 * startStopDiscovery, is followed through notifications in handleSettingsChanged or cut off by a
 * deadline, and ends as completed or timed out. Timer and sheet callbacks hold a guarded pointer
 * to lifeAnchor() and test it before they touch the page.
 */
#include "Mac/PreferencePane/Pages/PMouseSharedBaseController.h"

#include <QTimer>
#include <QUuid>

#include <cstdio>

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/CorvUIControls/SystemLinks.h"
#include "Mac/PreferencePane/Account/QBSSO.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/Helpers/GeneralSettings.h"
#include "Mac/PreferencePane/Notices/DeviceListNoticeViewController.h"
#include "Mac/PreferencePane/Pages/AgentValues.h"
#include "Mac/PreferencePane/Pages/DeviceSupportAddress.h"
#include "Mac/PreferencePane/Pages/PageFades.h"
#include "Mac/PreferencePane/Pages/PageShell.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/Sheets/GenericModalNotificationViewController.h"
#include "Mac/PreferencePane/Sheets/ModalNotificationQueue.h"
#include "Mac/PreferencePane/Helpers/WindowAnalytics.h"

namespace prefpane {

using corv::QBAnalytics;

namespace {

constexpr const char* kTag = "PMouseSharedBaseController";
constexpr const char* kGlobalSettings = "global_settings";
constexpr const char* kHostsInfos = "hostsinfos";
// Product ids that updateKBLinkUI passes over, even when the keyboard is known to both computers.
constexpr std::uint32_t kUnlinkableKeyboards[] = {0x6B353};
constexpr std::int64_t kKeyboardDeviceType = 0;
constexpr double kSideImageFadeSeconds = 0.25;

// What a restore of the first two tabs leaves alone.
constexpr const char* kTravexKeysKeptByRestore[] = {
    kDaemonKeyTravexHasBeenSetup, kDaemonKeyTravexSettings,         kDaemonKeyPairedHostIndex,
    kDaemonKeyTravexCommand,      kDaemonKeyTravexDiscovery,        kDaemonKeyTravexDiscoveredHostsCount,
    kDaemonKeyTravexCommandParameters,
};

// A value that can't be read counts as 0, so a missing revision is raised to 1 the first time.
// Callers can't tell a stored 0 from an absent key.
std::int64_t intOf(const plist::Dictionary* d, std::string_view key) { return agentvalues::integer(d, key).value_or(0); }

}  // namespace

// The tab, the monitor view and the discovery sheet know this page as their delegate and can
// outlast it, so these links are cut first. The deadline is cancelled as well, because its
// callback would call into the page.
PMouseSharedBaseController::~PMouseSharedBaseController() {
  if (PViewController* controller = travexController()) {
    controller->setDelegate(nullptr);
    controller->setCorrespondingDeviceViewController(nullptr);
  }
  if (monitorConfigurationView) monitorConfigurationView->setDelegate(nullptr);
  if (discoverySheet_) discoverySheet_->setSheetDelegate(nullptr);
  cancelDiscoveryDeadline();
}

bool PMouseSharedBaseController::isUnlinkableKeyboard(std::uint32_t productId) {
  for (std::uint32_t pid : kUnlinkableKeyboards)
    if (pid == productId) return true;
  return false;
}

// The caller passes the state in, as it need not match the switch: restoreDefaultSettings reports
// false without having moved the switch itself.
void PMouseSharedBaseController::recordTravexEnabled(bool enabled) const {
  WindowAnalytics::record(editorServices().analytics,
                          enabled ? "travex_enabled" : "travex_disabled", [&](QBAnalytics& analytics) {
    analytics.travexEnabledForProductExtended(enabled, modelId(), extendedModelId());
  });
}

void PMouseSharedBaseController::recordDiscovery(DiscoveryEvent event) const {
  // Rows are picked by the numeric value of the event, so their order has to follow the
  // enumerators; a new event needs a row at its own position.
  static constexpr struct {
    const char* name;
    void (QBAnalytics::*record)(std::uint32_t, const std::string&, std::uint64_t);
  } kDiscoveryEvents[] = {
      {"discovery_started", &QBAnalytics::discoveryStartedForProductSessionHosts},
      {"discovery_ended", &QBAnalytics::discoveryEndedForProductSessionHosts},
      {"discovery_canceled", &QBAnalytics::discoveryCanceledForProductSessionHosts},
  };
  const auto& row = kDiscoveryEvents[static_cast<int>(event)];
  // Counted at the moment of the event, so the start and the end of one session can carry
  // different numbers, for example 1 and then 2.
  const std::uint64_t hosts = configuredHostsCount();
  WindowAnalytics::record(editorServices().analytics,
                          std::string(row.name) + " " + discoverySession + " hosts " + std::to_string(hosts),
                          [&](QBAnalytics& analytics) { (analytics.*row.record)(modelId(), discoverySession, hosts); });
}

// A page without the switch counts as off.
bool PMouseSharedBaseController::switchIsOn() const { return enableEdgeSwitching && enableEdgeSwitching->state() == 1; }

// Wiring.

QWidget* PMouseSharedBaseController::loadNib() {
  QWidget* view = loadPageNib();
  // Asked as soon as the view exists, so the hosts' connection state doesn't wait for the user to
  // open the tab. Connection changes reach the page in handleConnectionChanged.
  queryHostsConnectedState();
  return view;
}

void PMouseSharedBaseController::awakeFromNib() {
  MouseWithHotspotsBaseController::awakeFromNib();
  // RESTORE DEFAULTS asks for confirmation first (the window's restore panel).
  if (restoreDefaultsButtonOutlet)
    QObject::connect(restoreDefaultsButtonOutlet, &QAbstractButton::clicked, lifeAnchor(),
                     [this] { restoreDefaultSettingsClicked(); });
  if (learnMoreButton)
    QObject::connect(learnMoreButton, &QAbstractButton::clicked, lifeAnchor(), [this] { learnMoreClicked(); });
  PViewController* controller = travexController();
  if (!controller) {
    paneLog(kTag, 0, "-- the page has no cross-computer view");
    return;
  }
  controller->setDelegate(this);
  // These outlets are the tab's own controls, taken over so that the page's methods can reach them
  // directly. They aren't assigned here when the page has no tab, which is why later uses test
  // them for null.
  enableEdgeSwitching = controller->enableEdgeSwitching;
  monitorConfigurationView = controller->monitorConfigurationView;
  linkToKeyboardOutlet = controller->linkToKeyboardOutlet;
  clipboardSyncOutlet = controller->clipboardSyncOutlet;
  hotCornersOutlet = controller->hotCornersOutlet;
  ctrlKeyEnabledOutlet = controller->ctrlKeyEnabledOutlet;
  showTravexInMenuBarOutlet = controller->showTravexInMenuBarOutlet;
  darkConfigurationViewBackgroundOutlet = controller->darkConfigurationViewBackgroundOutlet;
  if (enableEdgeSwitching)
    enableEdgeSwitching->setAction([this](QBUIThumbSwitch* sender) { enableEdgeSwitchingCheckboxWasClicked(sender); });
  // The tab's choices reach the page through the tab, as its delegate.
  updateTravexUIForSelectedHost(nullptr);
  if (monitorConfigurationView) monitorConfigurationView->setDelegate(this);
}

const DeviceViewController* PMouseSharedBaseController::pageShownByWindow() const {
  const PageShell* window = shell();
  return window ? window->currentViewController() : nullptr;
}

corv::QBAnalytics* PMouseSharedBaseController::analytics() const {
  const PageShell* window = shell();
  return window ? window->analytics() : nullptr;
}

void PMouseSharedBaseController::setTabIdentifier(std::uint64_t identifier) {
  // Kept so that showTravexTabIfRegistered can apply the button visibility again when the set-up
  // state may have changed but the tab has not.
  tabIdentifier = identifier;
  updateButtonsVisibility(identifier);
}

// Writes to the agent: all applications, the default group.

void PMouseSharedBaseController::writeTravexSettings(const plist::Dictionary& settings) {
  // Without an agent the write is dropped without a word to the caller.
  // linkedKeyboardSelectionChanged and storeUpdatedSettings still take over their new dictionary
  // in that case.
  if (auto agent = proxy())
    agent->setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroup(modelId(), unitId(), settings, "",
                                                                     kDaemonKeySettingsGroupDefault);
}

void PMouseSharedBaseController::sendTravexCommand(std::int64_t command, std::optional<plist::Dictionary> parameters) {
  // A command travels as an ordinary settings write: its number under one key and its parameters,
  // if there are any, under another. Removing the command key from a dictionary is therefore
  // enough to keep a write from giving a command.
  plist::Dictionary settings{{kDaemonKeyTravexCommand, command}};
  if (parameters) settings.set(kDaemonKeyTravexCommandParameters, plist::Value(std::move(*parameters)));
  writeTravexSettings(settings);
}

void PMouseSharedBaseController::queryHostsConnectedState() { sendTravexCommand(kQueryHostsConnectedState, std::nullopt); }

// onAddHostClicked sends this twice, true before it stores the hosts and false after, so that its
// settings write falls between the two.
void PMouseSharedBaseController::syncSettingsWhenConnected(bool sync) {
  sendTravexCommand(kSyncSettingsWhenConnected,
                    plist::Dictionary{{kDaemonKeyTravexCommandSynchronizeSettingsWhenConnected, sync}});
}

// Tabs.

void PMouseSharedBaseController::transitionFromTabToIndex(std::int64_t index) {
  // The page's buttons follow the tab chosen: the cross-computer tab has its own until the
  // feature is set up.
  if (index >= 0) setTabIdentifier(static_cast<std::uint64_t>(index));
  // currentTabIndex still names the tab being left, so both tests must come before the base class
  // is called. Moving between two other tabs, or choosing the cross-computer tab again, is neither
  // entering nor leaving and goes straight to the base.
  const bool entering = index == kTravexTabIndex && currentTabIndex != kTravexTabIndex;
  const bool leaving = currentTabIndex == kTravexTabIndex && index != kTravexTabIndex;
  if (!entering && !leaving) {
    MouseWithHotspotsBaseController::transitionFromTabToIndex(index);
    return;
  }
  // The cross-computer settings are written for all applications, so a selected application
  // profile is given up when the tab is entered or left.
  if (!currentConfiguredProfilePath.empty()) {
    if (PageShell* pane = shell()) pane->selectProfile("");
  }
  if (restoreDefaultsButtonOutlet)
    restoreDefaultsButtonOutlet->setTitle(
        paneLocalizedString(resources(), entering ? "RestoreButton" : "RestoreDefaultsButton"));
  MouseWithHotspotsBaseController::transitionFromTabToIndex(index);
  // The picture beside the tabs is missing from the cross-computer tab. On leaving, it must be
  // shown before the fade in, as entering had hidden it; on entering, it is hidden after the fade
  // out, or the animation would have nothing to show. The callback holds a guarded pointer to the
  // picture and not the page, so either may go during the fade.
  if (!sideDeviceImage) return;
  if (leaving) sideDeviceImage->show();
  QPointer<QWidget> picture = sideDeviceImage;
  runThen(entering ? PageFades::fadeOutAnimation(picture, stepSeconds(kSideImageFadeSeconds))
                   : PageFades::fadeInAnimation(picture, stepSeconds(kSideImageFadeSeconds)),
          [picture, entering] {
            if (picture && entering) picture->hide();
          });
}

void PMouseSharedBaseController::viewWillSlideOnScreenFromController(DeviceViewController* previous) {
  MouseWithHotspotsBaseController::viewWillSlideOnScreenFromController(previous);
  if (PViewController* controller = travexController()) controller->viewWillSlideOnScreenFromController(previous);
}

void PMouseSharedBaseController::viewDidSlideOnScreen() {
  MouseWithHotspotsBaseController::viewDidSlideOnScreen();
  updateTravexTabButton();
}

bool PMouseSharedBaseController::agentServesCrossComputerControl() const {
  // The presence of the configuration is the whole test; its contents aren't looked at, so a
  // device that is not yet set up still passes.
  return agentvalues::dict(&dictPreferences, kDaemonKeyTravexSettings) != nullptr;
}

// The tab's button shows unless the administrator switched the feature off, or the agent
// keeps no cross-computer configuration for the device (it has no cross-computer control of
// it: a discovery would never be answered).
void PMouseSharedBaseController::updateTravexTabButton() {
  PageShell* pane = shell();
  const GeneralSettings general = GeneralSettings::read(pane ? pane->generalSettingsRoot() : "/");
  // The administrator's value counts in silent mode alone. With silent mode off and travex_enabled
  // false the tab still shows if the agent keeps a configuration; with silent mode on and the
  // value false it is hidden.
  const bool hidden = (general.silentModeEnabled && !general.values.getBool("travex_enabled")) ||
                      !agentServesCrossComputerControl();
  // The page moves to the first tab before the button goes, since the user would otherwise stay on
  // a tab that has no button.
  if (hidden && currentTabIndex == kTravexTabIndex) clickOnButtonRow(0);
  if (buttonRowViewOutlet) buttonRowViewOutlet->showButtonWithIndexVisible(kTravexTabIndex, !hidden);
  if (dividerBeforeTravexButton) dividerBeforeTravexButton->setVisible(!hidden);
}

void PMouseSharedBaseController::showTravexTabIfRegistered() {
  PViewController* controller = travexController();
  if (!controller) return;
  controller->setCorrespondingDeviceViewController(this);
  if (buttonRowViewOutlet)
    buttonRowViewOutlet->setButtonTitleAtIndex(paneLocalizedString(resources(), "Travex"), kTravexTabIndex);
  // The landing page is shown until the set-up flag is true. handleSettingsChanged stores that
  // flag before it calls here, so the tab moves on to its normal view in the same notification
  // that brings the settings.
  controller->setTabIndex(dictPreferences.getBool(kDaemonKeyTravexHasBeenSetup) ? PViewController::kNormalViewTab
                                                                                : PViewController::kLandingPageTab);
  updateButtonsVisibility(tabIdentifier);
}

void PMouseSharedBaseController::updateButtonsVisibility(std::uint64_t identifier) {
  const bool hide = identifier == kTravexTabIndex && !dictPreferences.getBool(kDaemonKeyTravexHasBeenSetup);
  // The casts give the braced list a single element type. A page may lack some of these buttons,
  // hence the test for null.
  for (QWidget* button : {static_cast<QWidget*>(restoreDefaultsButtonOutlet.data()),
                          static_cast<QWidget*>(moreSettingsButtonOutlet.data()),
                          static_cast<QWidget*>(learnMoreButton.data())})
    if (button) button->setVisible(!hide);
  // Unlike the buttons above, this one stays hidden on the cross-computer tab even after the
  // set-up.
  if (featureTourButton) featureTourButton->setVisible(identifier != kTravexTabIndex);
  if (PViewController* controller = travexController()) controller->updateButtonsVisibility(identifier);
}

// Settings.

void PMouseSharedBaseController::setAllPreferencesForProfilePath(const plist::Dictionary&, const std::string&) {
  QPointer<QObject> page = lifeAnchor();
  // Put off to the next turn of the event loop, so the update runs after the present call chain
  // has returned. Both arguments go unused because updateAllTravexUI reads dictPreferences.
  QTimer::singleShot(0, lifeAnchor(), [this, page] {
    if (page) updateAllTravexUI();
  });
}

void PMouseSharedBaseController::refreshSettings() {
  paneLog(kTag, 3, "Beginning to refresh settings...");
  refreshDeviceSettings();
  MouseWithHotspotsBaseController::refreshSettings();
  refreshGlobalSettings();
  paneLog(kTag, 3, "...done refreshing settings.");
}

void PMouseSharedBaseController::refreshGlobalSettings() {
  auto agent = proxy();
  if (!agent || !showTravexInMenuBarOutlet) return;
  // The global settings have no device of their own: the same key stands in for both the device
  // and the unit, as it does in showTravexIconOnMenuBarChanged. A missing value leaves the box
  // unchecked.
  const plist::Dictionary global = agent->getDeviceSettingsUnitId(kDaemonGlobalSettingsKey, kDaemonGlobalSettingsKey);
  const bool show = agentvalues::flag(global.get(kDaemonGlobalKeyShowTravexIconOnMenuBar)).value_or(false);
  showTravexInMenuBarOutlet->setState(show ? CorvaneCheckboxView::On : CorvaneCheckboxView::Off);
}

// Writes the controls' state into dictPreferences itself, through the pointer below, and returns a
// copy of the result. The revision rises by one for the whole collection, however many choices
// differ, and stays as it is when none does. The path serves the log alone.
std::optional<plist::Dictionary> PMouseSharedBaseController::getCurrentUISettingsForProfilePath(const std::string& path) {
  paneLog(kTag, 3, "-- collecting the cross-computer settings for profile '%s'", path.c_str());
  plist::Dictionary* travex = agentvalues::dict(&dictPreferences, kDaemonKeyTravexSettings);
  // Without a configuration there is nothing to merge the controls into, so an empty dictionary is
  // returned and no configuration is made up.
  if (!travex) return plist::Dictionary{};
  plist::Value& globalValue = (*travex)[kGlobalSettings];
  if (!globalValue.isDict()) globalValue = plist::Dictionary{};
  plist::Dictionary& g = *globalValue.asDict();
  const bool old = agentvalues::flag(g.get("enabled")).value_or(false);
  const std::int64_t state = enableEdgeSwitching ? enableEdgeSwitching->state() : (old ? 1 : 0);
  // Written even when nothing changed, so the value is an integer from here on whatever type it
  // had. The test for a change compares truth values and isn't misled by that.
  g.set("enabled", plist::Value(state));
  bool changed = (state != 0) != old;
  // Each popup's item index i stores f(i); a popup without a selection leaves its value.
  struct Choice {
    CorvanePopupButtonView* popup;
    const char* key;
    bool inverted;
  } const choices[] = {
      {clipboardSyncOutlet, "clipboard_sync", true},
      {hotCornersOutlet, "hot_corner_enabled", false},
      {ctrlKeyEnabledOutlet, "ctrl_key_enabled", false},
  };
  for (const Choice& choice : choices) {
    const std::int64_t i = choice.popup ? choice.popup->selectedIndex() : -1;
    // This skips a missing popup and one without a selection, both -1, as well as an index beyond
    // the two choices.
    if (i != 0 && i != 1) continue;
    // For the clipboard, item 0 stores 1 and item 1 stores 0; for the other two popups the item
    // index is stored as it is. updateAllTravexUI has to turn the clipboard value round again with
    // 1 - value.
    const std::int64_t stored = choice.inverted ? 1 - i : i;
    // A missing key is unequal to any number, so a choice that stores 0 is still written the first
    // time and counts as a change.
    if (agentvalues::integer(g.get(choice.key)) != stored) {
      g.set(choice.key, plist::Value(stored));
      changed = true;
    }
  }
  if (changed) g.set("global_revision", plist::Value(intOf(&g, "global_revision") + 1));
  return plist::Dictionary{{kDaemonKeyTravexSettings, plist::Value(*travex)}};
}

// Brings the tab's controls in line with dictPreferences. The order matters: the new configuration
// comes first, because the monitor view, the switch and the keyboard list take their state from
// it, and the tab's button comes last, because hiding it can change the tab.
void PMouseSharedBaseController::updateAllTravexUI() {
  const plist::Dictionary* travex = agentvalues::dict(&dictPreferences, kDaemonKeyTravexSettings);
  currentTravexDictionary_ = travex ? *travex : plist::Dictionary{};
  // Without stored settings a default configuration takes their place, so after this call the
  // pointer isn't null and the other methods can use it without a test.
  currentTravexConfiguration_ =
      travex ? std::make_shared<QBTravexConfiguration>(*travex) : std::make_shared<QBTravexConfiguration>();
  if (monitorConfigurationView) monitorConfigurationView->setTravexConfiguration(currentTravexConfiguration_);
  PageShell* pane = shell();
  if (pane) {
    const auto device = pane->findDeviceByPidUnitId(modelId(), unitId());
    // Goes through deviceChanged to give the monitor view its paired and active host again, now
    // that it holds a new configuration.
    if (device) deviceChanged(device.get());
  }
  const bool e = currentTravexConfiguration_->enabled();
  // No animation, because the switch follows the stored state here and not a click.
  if (enableEdgeSwitching) enableEdgeSwitching->setStateShouldAnimateStateChange(e ? 1 : 0, false);
  if (monitorConfigurationView) monitorConfigurationView->setEnabled(e);
  const plist::Dictionary* g = agentvalues::dict(&currentTravexDictionary_, kGlobalSettings);
  const std::int64_t hotCorners = intOf(g, "hot_corner_enabled");
  // A stored 1 selects item 0 and a stored 0 selects item 1. An absent value reads as 0 and so
  // selects item 1 too.
  if (clipboardSyncOutlet) clipboardSyncOutlet->selectItemAtIndex(1 - intOf(g, "clipboard_sync"));
  if (ctrlKeyEnabledOutlet) ctrlKeyEnabledOutlet->selectItemAtIndex(intOf(g, "ctrl_key_enabled"));
  if (hotCornersOutlet) hotCornersOutlet->selectItemAtIndex(hotCorners);
  for (CorvanePopupButtonView* popup : {clipboardSyncOutlet.data(), ctrlKeyEnabledOutlet.data(), hotCornersOutlet.data()})
    if (popup) popup->setEnabled(e);
  if (monitorConfigurationView) monitorConfigurationView->setHotCorners(hotCorners != 0);
  updateKBLinkUI();
  showTravexTabIfRegistered();
  updateTravexTabButton();
}

// Accepts a list of exactly kHostChannels entries. A wrong length is logged once and then not
// again until a list of the right length has come, as this is called on each update of the
// keyboards. A missing or empty list is the normal state before the set-up; it is refused without
// a log line.
bool PMouseSharedBaseController::hostsAreSound(const plist::Array* hosts) {
  if (!hosts || hosts->empty()) return false;  // not set up yet
  if (hosts->size() == kHostChannels) {
    unsoundHostsSaid_ = false;
    return true;
  }
  if (!unsoundHostsSaid_)
    paneLog(kTag, 0, "-- invalid number of hosts in travex configuration. Expected: %d Actual: %d",
            static_cast<int>(kHostChannels), static_cast<int>(hosts->size()));
  unsoundHostsSaid_ = true;
  return false;
}

// Offers the keyboards this computer shares with another one. A keyboard in this computer's host
// entry qualifies if another paired host, status 1, has a bridge to this computer and lists the
// same device and unit. Say the mouse is on host 0, which lists keyboards A and B, and host 1 has
// a bridge to 0 and lists B: the popup then holds B and the disabled choice.
void PMouseSharedBaseController::updateKBLinkUI() {
  keyboardList.clear();
  std::int64_t selection = -1;
  auto agent = proxy();
  const std::int64_t reported = agent ? agent->getPairedHostIndexForPidUnitId(modelId(), unitId()) : -1;
  // A paired host index outside the three channels means no live mouse: nothing is offered.
  const std::int64_t p = reported >= 0 && reported < static_cast<std::int64_t>(kHostChannels) ? reported : -1;
  const plist::Dictionary* travex = agentvalues::dict(&dictPreferences, kDaemonKeyTravexSettings);
  const plist::Array* hosts = travex ? travex->getArray(kHostsInfos) : nullptr;
  if (!hostsAreSound(hosts)) {
    paneLog(kTag, 3, "-- no travex configuration of three hosts: no keyboard offered");
  } else if (p == -1) {
    paneLog(kTag, 3, "-- the mouse is not paired to a live host: no keyboard offered");
  } else {
    const plist::Dictionary* global = agentvalues::dict(travex, kGlobalSettings);
    const std::int64_t linkedDevice = intOf(global, "linked_keyboard_device_id");
    const std::int64_t linkedUnit = intOf(global, "linked_keyboard_unit_id");
    // The paired index picks an array position here and is compared with host_index below, so the
    // list has to be in the order of host_index. The range check above keeps the position within
    // the three entries.
    const plist::Dictionary* mine = (*hosts)[static_cast<std::size_t>(p)].asDict();
    const plist::Array* keyboards = mine ? mine->getArray("keyboards_device_info") : nullptr;
    for (const plist::Value& keyboardValue : keyboards ? *keyboards : plist::Array{}) {
      const plist::Dictionary* k = keyboardValue.asDict();
      if (!k) continue;
      const std::int64_t deviceId = intOf(k, "device_id");
      const std::int64_t unit = intOf(k, "unit_id");
      if (isUnlinkableKeyboard(static_cast<std::uint32_t>(deviceId))) continue;
      const bool linked = deviceId == linkedDevice && unit == linkedUnit;
      for (const plist::Value& hostValue : *hosts) {
        const plist::Dictionary* h = hostValue.asDict();
        // Passes over this computer's own entry, which would match its own keyboards, and hosts
        // that aren't paired.
        if (!h || intOf(h, "host_index") == p || intOf(h, "status") != 1) continue;
        bool bridged = false;
        if (const plist::Array* bridges = h->getArray("bridges"))
          for (const plist::Value& b : *bridges) bridged = bridged || intOf(b.asDict(), "target_host_index") == p;
        if (!bridged) {
          paneLog(kTag, 3, "-- host %lld has no bridge to this computer (most likely not set up yet)",
                  static_cast<long long>(intOf(h, "host_index")));
          continue;
        }
        bool known = false;
        if (const plist::Array* theirs = h->getArray("keyboards_device_info"))
          for (const plist::Value& t : *theirs)
            known = known || (intOf(t.asDict(), "device_id") == deviceId && intOf(t.asDict(), "unit_id") == unit);
        if (!known) continue;
        // A keyboard shared with two other hosts gets this far twice. Device and unit together
        // identify it, so two units of one model are both listed.
        bool listed = false;
        for (const plist::Dictionary& entry : keyboardList)
          listed = listed || (intOf(&entry, "device_id") == deviceId && intOf(&entry, "unit_id") == unit);
        if (listed) {
          paneLog(kTag, 3, "-- keyboard 0x%llx already added", static_cast<unsigned long long>(deviceId));
          continue;
        }
        // A keyboard whose name the agent can't give is still offered, under this name.
        std::string name = "unknown";
        if (agent)
          if (auto info = agent->getDeviceInfoByPid(static_cast<std::uint32_t>(deviceId)))
            if (const std::string* n = agentvalues::string(&*info, "deviceName")) name = *n;
        // Taken before the entry is added, so the present size is the index it will get: with two
        // keyboards listed, the linked one becomes 2.
        if (linked) selection = static_cast<std::int64_t>(keyboardList.size());
        keyboardList.push_back(plist::Dictionary{{"device_id", static_cast<std::uint32_t>(deviceId)},
                                                 {"unit_id", static_cast<std::uint32_t>(unit)},
                                                 {"name", name}});
      }
    }
  }
  if (linkToKeyboardOutlet) {
    linkToKeyboardOutlet->removeAllItems();
    for (const plist::Dictionary& entry : keyboardList)
      linkToKeyboardOutlet->addItemWithTitle(QString::fromStdString(entry.getString("name")));
    // The disabled choice goes last, so that popup indexes match those of keyboardList. With two
    // keyboards they are items 0 and 1, and item 2 means no link; a linked keyboard that isn't
    // offered also ends up on that item.
    linkToKeyboardOutlet->addItemWithTitle(paneLocalizedString(resources(), "ChoiceDisabled"));
    linkToKeyboardOutlet->selectItemAtIndex(selection == -1 ? static_cast<std::int64_t>(keyboardList.size()) : selection);
  }
  if (PViewController* controller = travexController())
    controller->setKeyboardLinkSupported(!keyboardList.empty() && currentTravexConfiguration_->enabled());
}

void PMouseSharedBaseController::linkedKeyboardSelectionChanged(CorvanePopupButtonView* sender) {
  const std::int64_t i = sender ? sender->selectedIndex() : -1;
  // Zero in both ids stands for no linked keyboard. They stay zero for the disabled choice, whose
  // index equals the list's size, for no selection and for a null sender.
  std::uint32_t d = 0, u = 0;
  if (i >= 0 && i < static_cast<std::int64_t>(keyboardList.size())) {
    d = static_cast<std::uint32_t>(intOf(&keyboardList[i], "device_id"));
    u = static_cast<std::uint32_t>(intOf(&keyboardList[i], "unit_id"));
  }
  plist::Dictionary c = currentTravexDictionary_;
  plist::Value& g = c[kGlobalSettings];
  if (!g.isDict()) g = plist::Dictionary{};
  g.asDict()->set("linked_keyboard_device_id", plist::Value(d));
  g.asDict()->set("linked_keyboard_unit_id", plist::Value(u));
  // The revision rises with each choice made here, even if the same keyboard is chosen again.
  g.asDict()->set("global_revision", plist::Value(intOf(g.asDict(), "global_revision") + 1));
  writeTravexSettings(plist::Dictionary{{kDaemonKeyTravexSettings, c}});
  // Taken over at once and not when the agent answers, so that a second choice made before then
  // builds on the first: revision 4 becomes 5 and then 6.
  currentTravexDictionary_ = std::move(c);
  char text[64];
  if (d != 0) std::snprintf(text, sizeof text, "keyboard_linked 0x%x", d);
  else std::snprintf(text, sizeof text, "keyboard_unlinked");
  WindowAnalytics::record(editorServices().analytics, text, [&](QBAnalytics& analytics) {
    if (d != 0) analytics.travexKeyboardLinkedForProductExtended(d, modelId(), extendedModelId());
    else analytics.travexKeyboardUnlinkedForProductExtended(modelId(), extendedModelId());
  });
}

// Sends the edited configuration after raising the revision of each host that differs from the
// last known one. If it can't be serialized, nothing is sent and the current dictionary stays as
// it was.
void PMouseSharedBaseController::storeUpdatedSettings(QBTravexConfiguration& configuration) {
  std::optional<plist::Dictionary> serialized = configuration.serialization();
  if (!serialized) {
    paneLog(kTag, 0, "[PMouseSharedBaseController storeUpdatedSettings:...] - unable to write new travex settings to daemon");
    return;
  }
  plist::Dictionary n = std::move(*serialized);
  paneLog(kTag, 3, "%s", plist::Value(n).describe().c_str());
  const plist::Array* old = currentTravexDictionary_.getArray(kHostsInfos);
  // Called for its log line. The comparison below matches hosts by host_index and doesn't depend
  // on their number, so the write goes on either way.
  hostsAreSound(old);
  plist::Value* newHosts = n.get(kHostsInfos);
  if (old && newHosts && newHosts->isArray()) {
    for (const plist::Value& o : *old) {
      const plist::Dictionary* oldHost = o.asDict();
      if (!oldHost) continue;
      for (plist::Value& h : *newHosts->asArray()) {
        plist::Dictionary* host = h.asDict();
        if (!host || intOf(host, "host_index") != intOf(oldHost, "host_index")) continue;
        // Compared as this window writes a host, so that keys it adds are no change.
        if (!(*host == QBTravexHost(*oldHost).serialization().value_or(*oldHost))) {
          paneLog(kTag, 3, "-- host info for hostIndex: %d has changed.", static_cast<int>(intOf(host, "host_index")));
          // Counted from the old host's revision, whatever the new one carries: 3 becomes 4. A
          // host with no counterpart in the old list keeps the revision it was serialized with.
          host->set("revision", plist::Value(intOf(oldHost, "revision") + 1));
        }
      }
    }
  }
  writeTravexSettings(plist::Dictionary{{kDaemonKeyTravexSettings, n}});
  paneLog(kTag, 3, "new travex settings written to daemon");
  // Becomes the base for the next comparison, so that storing the same configuration twice doesn't
  // raise the hosts' revisions a second time.
  currentTravexDictionary_ = std::move(n);
}

// The switch and discovery.

void PMouseSharedBaseController::enableEdgeSwitchingCheckboxWasClicked(QObject* sender) {
  // startDiscoveryProcess passes its own sender through here, and a start from another control
  // isn't recorded as a use of the switch.
  if (sender == enableEdgeSwitching.data()) recordTravexEnabled(switchIsOn());
  auto agent = proxy();
  // Without an agent the index is -1, and then any paired host counts as another computer.
  const std::int64_t p = agent ? agent->getPairedHostIndexForPidUnitId(modelId(), unitId()) : -1;
  bool other = false;
  for (const auto& host : currentTravexConfiguration_->hosts())
    other = other || (host->status() == 1 && host->hostIndex() != p);
  // Stands before the return below, so the switch is stored whether or not a discovery follows.
  valueChanged(sender);
  if (other) {
    paneLog(kTag, 3, "there is already one or more paired hosts. Not triggering discovery.");
    return;
  }
  if (switchIsOn() && !isCurrentlyPerformingDiscovery_) {
    // The feature was off until this click, so if the discovery finds nothing, discoveryTimedOut
    // turns the switch off again. The count of added hosts is cleared to keep an earlier
    // onAddHostClicked out of this discovery.
    wasEnabledBeforeDiscoveryStarted_ = false;
    numberOfAddedBackHosts_ = 0;
    discoveryMode = kModeEnabling;
    startStopDiscovery(true);
  } else if (!switchIsOn() && isCurrentlyPerformingDiscovery_) {
    startStopDiscovery(false);
  }
}

void PMouseSharedBaseController::startDiscoveryProcess(QObject* sender) {
  // The click handler reads the switch to decide whether to start, so it must be on by then;
  // otherwise no discovery would begin.
  if (enableEdgeSwitching) enableEdgeSwitching->setStateShouldAnimateStateChange(1, false);
  enableEdgeSwitchingCheckboxWasClicked(sender);
}

// Counts in dictPreferences, so edits that exist in currentTravexConfiguration_ alone don't show
// here yet. A host without the value isn't counted.
std::size_t PMouseSharedBaseController::configuredHostsCount() const {
  const plist::Dictionary* travex = agentvalues::dict(&dictPreferences, kDaemonKeyTravexSettings);
  const plist::Array* hosts = travex ? travex->getArray(kHostsInfos) : nullptr;
  std::size_t count = 0;
  for (const plist::Value& h : hosts ? *hosts : plist::Array{})
    if (agentvalues::flag(h.asDict() ? h.asDict()->get("configured") : nullptr).value_or(false)) ++count;
  return count;
}

void PMouseSharedBaseController::startStopDiscovery(bool start) {
  paneLog(kTag, 3, "Before sending start discovery command...");
  if (start) {
    // Set at once and not in the deferred part, so that an answer from the agent is accepted even
    // if it comes early, and a further click on the switch doesn't start a second discovery.
    isCurrentlyPerformingDiscovery_ = true;
    QPointer<QObject> page = lifeAnchor();
    // The sheet and the session id wait for the next turn of the event loop, while the command
    // below goes out now. The new id has to be in place before the start is recorded, because
    // recordDiscovery reads it.
    QTimer::singleShot(0, lifeAnchor(), [this, page] {
      if (!page) return;
      discoveryStarted();
      const std::size_t configured = configuredHostsCount();
      discoverySession = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
      // One configured host means that no other computer has joined yet.
      // reportTravexEnabledAfterInitialDiscovery makes its report for such a discovery and for no
      // other.
      initialDiscovery = configured == 1;
      recordDiscovery(DiscoveryEvent::Started);
    });
    sendTravexCommand(kStartDiscovery, plist::Dictionary{{kDaemonKeyTravexCommandParameterForce, true}});
    armDiscoveryDeadline();
  } else {
    // Stopping doesn't clear isCurrentlyPerformingDiscovery_. handleSettingsChanged does so when
    // the agent reports the end, and settles the sheet and the analytics then.
    cancelDiscoveryDeadline();
    sendTravexCommand(kStopDiscovery, std::nullopt);
  }
  paneLog(kTag, 3, "...after sending start discovery command.");
}

// Replaces a deadline that is already running, so each sign of life from the agent allows it the
// full time again. Without a shell there is no main loop to hold the timer, and the discovery runs
// without a deadline.
void PMouseSharedBaseController::armDiscoveryDeadline() {
  cancelDiscoveryDeadline();
  PageShell* pane = shell();
  if (!pane) return;
  QPointer<QObject> page = lifeAnchor();
  discoveryDeadline_ = pane->mainLoop().addTimer(kDiscoveryAnswerTimeout, [this, page] {
    if (page) discoveryDeadlinePassed();
  });
}

void PMouseSharedBaseController::cancelDiscoveryDeadline() {
  // Dropping the handle comes after the cancel, because the handle is the page's one way to reach
  // the timer.
  if (discoveryDeadline_) discoveryDeadline_->cancel();
  discoveryDeadline_.reset();
}

// The agent did not carry the discovery out (it has no cross-computer control for the
// device, or its answer was lost): it ends as a discovery that found nothing.
void PMouseSharedBaseController::discoveryDeadlinePassed() {
  discoveryDeadline_.reset();
  if (!isCurrentlyPerformingDiscovery_) return;
  paneLog(kTag, 1, "-- no answer of the agent to the discovery within %lld s: it ends without a computer found",
          static_cast<long long>(kDiscoveryAnswerTimeout.count()));
  // Cleared before the discovery is ended, so that a late report from the agent finds none running
  // and can't end it a second time.
  isCurrentlyPerformingDiscovery_ = false;
  discoveryTimedOut();
}

void PMouseSharedBaseController::discoveryStarted() {
  // Both startStopDiscovery and the agent's running notification lead here, in either order; the
  // second finds the sheet already there.
  if (discoverySheet_) {
    paneLog(kTag, 3, "-- discovery modal sheet is already visible.");
    return;
  }
  PageShell* pane = shell();
  if (!pane) return;
  discoverySheet_ = std::make_shared<DSheetViewController>(resources());
  discoverySheet_->setSheetDelegate(this);
  QPointer<QObject> page = lifeAnchor();
  pane->modalQueue().addModalNotificationWithViewControllerWithCompletionBlockWithParentWindow(
      discoverySheet_,
      [this, page](QWidget*, std::int64_t returnCode, std::optional<bool> context) {
        if (!page) return;
        // Released before anything else, so that the next discovery makes a new sheet instead of
        // taking this one for visible.
        discoverySheet_.reset();
        if (returnCode == ModalSheetViewController::kReturnClosed) updateAllTravexUI();
        // A true context sends the user back to the first tab; an absent one counts as false.
        if (context.value_or(false) && currentTabIndex != 0) clickOnButtonRow(0);
      },
      pane->mainWindow());
}

void PMouseSharedBaseController::discoveryEnded() {
  recordDiscovery(DiscoveryEvent::Ended);
}

void PMouseSharedBaseController::reportTravexEnabledAfterInitialDiscovery() {
  if (!initialDiscovery) return;
  // Two hosts are this computer and at least one other. One configured host with the switch on is
  // reported as disabled, since there is nothing to cross to.
  recordTravexEnabled(configuredHostsCount() >= 2 && switchIsOn());
}

void PMouseSharedBaseController::discoveryCompleted() {
  discoveryEnded();
  if (discoverySheet_) discoverySheet_->discoveryCompleted();
  // Has to come before the report below, which reads the switch that this sets from the stored
  // settings.
  updateAllTravexUI();
  reportTravexEnabledAfterInitialDiscovery();
}

void PMouseSharedBaseController::discoveryTimedOut() {
  discoveryEnded();
  // A feature that was off before the discovery goes back to off when nothing was found. One that
  // was already on, as when a host is being added, stays on and its settings aren't touched.
  if (!wasEnabledBeforeDiscoveryStarted_) {
    if (enableEdgeSwitching) enableEdgeSwitching->setStateShouldAnimateStateChange(0, false);
    if (plist::Dictionary* travex = agentvalues::dict(&dictPreferences, kDaemonKeyTravexSettings)) {
      plist::Value& g = (*travex)[kGlobalSettings];
      if (!g.isDict()) g = plist::Dictionary{};
      // Turning the switch on and off again raises the revision once each time
      // getCurrentUISettingsForProfilePath collects the change. Taking off two first cancels the
      // pair: 5 becomes 6 when switched on, 4 here, and 5 again once the switch is collected as
      // off.
      const std::int64_t revision = intOf(g.asDict(), "global_revision") - 2;
      paneLog(kTag, 3, "-- global revision lowered to %lld", static_cast<long long>(revision));
      g.asDict()->set("global_revision", plist::Value(revision));
    }
    valueChanged(enableEdgeSwitching);
  }
  if (discoverySheet_) discoverySheet_->discoveryTimedOut();
  reportTravexEnabledAfterInitialDiscovery();
}

void PMouseSharedBaseController::abortDiscovery() {
  if (isCurrentlyPerformingDiscovery_) {
    // Recorded while the session is still current, with its id and host count. The sheet is
    // cancelled after the stop command has gone out.
    recordDiscovery(DiscoveryEvent::Canceled);
    startStopDiscovery(false);
    if (discoverySheet_) discoverySheet_->cancelSheet();
  }
  reportTravexEnabledAfterInitialDiscovery();
}

void PMouseSharedBaseController::retryDiscovery() {
  // discoveryTimedOut has switched the feature off in this case, so it is switched on and stored
  // again before the new attempt. The mode and the count of added hosts stay, and the retry is
  // judged by the same rule as the first attempt.
  if (!wasEnabledBeforeDiscoveryStarted_) {
    if (enableEdgeSwitching) enableEdgeSwitching->setStateShouldAnimateStateChange(1, false);
    valueChanged(enableEdgeSwitching);
  }
  startStopDiscovery(true);
}

void PMouseSharedBaseController::terminateDiscoveryNow() {
  // In contrast to abortDiscovery, this doesn't ask whether a discovery is running, leaves the
  // sheet alone and makes no report on the feature.
  recordDiscovery(DiscoveryEvent::Canceled);
  startStopDiscovery(false);
}

void PMouseSharedBaseController::goToTroubleshootingSectionOfHelp() {
  PageShell* pane = shell();
  if (!pane) return;
  const DeviceSupportLinks links = pane->deviceSupportLinks();
  if (links.travexTroubleshootingHelp.empty()) {
    links.open({}, "the cross-computer troubleshooting help");
    return;
  }
  char query[64];
  // Starts a query or extends one the address already has. Ids 0x1a and 0x2 give "?pid=1a&ext=2",
  // or the same with a leading "&". Two 32-bit ids take at most 26 characters, so the buffer is
  // large enough.
  std::snprintf(query, sizeof query, "%cpid=%x&ext=%x",
                links.travexTroubleshootingHelp.find('?') == std::string::npos ? '?' : '&', modelId(),
                extendedModelId());
  links.open(links.travexTroubleshootingHelp + query, "the cross-computer troubleshooting help");
}

// Hosts.

void PMouseSharedBaseController::onAddHostClicked() {
  // Hosts that are still paired but were taken out of the configuration are put back first, then a
  // discovery looks for new ones. The count is kept because it changes the verdict: a discovery
  // that finds nothing still counts as completed if a host was put back.
  numberOfAddedBackHosts_ = 0;
  for (const auto& host : currentTravexConfiguration_->hosts()) {
    if (host->status() != 1 || host->configured()) continue;
    paneLog(kTag, 3, "-- adding back current host %s at index %d", host->hostName().c_str(),
            static_cast<int>(host->hostIndex()));
    host->setConfigured(true);
    host->setDisableTravexMultipleMonitor(false);
    ++numberOfAddedBackHosts_;
  }
  if (numberOfAddedBackHosts_ > 0) {
    syncSettingsWhenConnected(true);
    storeUpdatedSettings(*currentTravexConfiguration_);
    syncSettingsWhenConnected(false);
  }
  // With the feature already on, a discovery that finds nothing must not turn it off;
  // discoveryTimedOut goes by this value.
  wasEnabledBeforeDiscoveryStarted_ = switchIsOn();
  queryHostsConnectedState();
  discoveryMode = kModeAddingHosts;
  startStopDiscovery(true);
}

void PMouseSharedBaseController::onDeleteHostClicked(QBTravexHost& host) {
  PageShell* pane = shell();
  if (!pane) return;
  auto notice = std::make_shared<GenericModalNotificationViewController>(resources());
  notice->setNotificationText(paneLocalizedString(resources(), "HostDeleteConfirmationText"));
  WindowAnalytics::record(editorServices().analytics, "remove_travex_host", &QBAnalytics::removeTravexHostModalOpened);
  QPointer<QObject> page = lifeAnchor();
  // The host is looked up again by its index when the answer comes: the configuration may
  // have been read anew meanwhile.
  const std::int64_t hostIndex = host.hostIndex();
  // The host is removed in the callback, after the user has confirmed; a return code other than
  // kReturnClosed counts as cancelling and changes nothing but the analytics.
  pane->modalQueue().scheduleModalNotificationWithViewControllerWithCompletionBlockWithParentWindow(
      notice,
      [this, page, hostIndex](QWidget*, std::int64_t returnCode, std::optional<bool>) {
        if (!page) return;
        if (returnCode == ModalSheetViewController::kReturnClosed) {
          WindowAnalytics::record(editorServices().analytics,
                                  "remove_travex_host_continue", &QBAnalytics::removeTravexHostContinueButtonClicked);
          // The configuration held by the monitor view comes first, and the page's own is used
          // when there is no view or it holds none.
          QBTravexConfiguration* configuration =
              monitorConfigurationView && monitorConfigurationView->travexConfiguration()
                  ? monitorConfigurationView->travexConfiguration()
                  : currentTravexConfiguration_.get();
          for (const auto& h : configuration->hosts()) {
            if (h->hostIndex() != hostIndex) continue;
            // The host is unmarked and not erased: the list has to keep its kHostChannels entries
            // to pass hostsAreSound, and onAddHostClicked can bring the host back while it is
            // paired. Its bridges go in both directions, so no other host still leads to it.
            h->setConfigured(false);
            configuration->removeBridgesToAndFromHost(*h);
          }
          storeUpdatedSettings(*configuration);
          WindowAnalytics::record(editorServices().analytics, "travex_host_removed", [this](QBAnalytics& analytics) {
            analytics.travexHostRemovedForProduct(modelId());
          });
        } else {
          WindowAnalytics::record(editorServices().analytics,
                                  "remove_travex_host_cancel", &QBAnalytics::removeTravexHostCancelButtonClicked);
        }
        WindowAnalytics::record(editorServices().analytics,
                                "remove_travex_host_modal_closed", &QBAnalytics::removeTravexHostModalClosed);
      },
      pane->mainWindow());
}

// Restoring defaults.

void PMouseSharedBaseController::restoreDefaultSettingsClicked() {
  WindowAnalytics::record(editorServices().analytics, "restore_defaults", &QBAnalytics::restoreDefaultsButtonClicked);
  // The cross-computer tab passes its own question; on the other tabs no text is given and the
  // wording is left to the panel.
  if (PageShell* pane = shell())
    pane->showRestoreDefaultPanelWithConfirmationText(
        "RestoreDefaultsPanel",
        currentTabIndex == kTravexTabIndex
            ? std::optional<QString>(paneLocalizedString(resources(), "PRestoreConfirmationText"))
            : std::nullopt);
}

void PMouseSharedBaseController::restoreDefaultSettings() {
  // The other tabs restore through the base class. This tab writes its own keys alone, so buttons
  // and other mouse settings stay as the user has them.
  if (currentTabIndex != kTravexTabIndex) {
    MouseWithHotspotsBaseController::restoreDefaultSettings();
    return;
  }
  auto agent = proxy();
  if (!agent) return;
  const plist::Dictionary defaults = agent->getDefaultDeviceSettings(modelId());
  plist::Dictionary settings;
  // The flag is written even if the defaults lack it, as false, which brings the landing page
  // back. The configuration, in contrast, is left out when the defaults have none.
  settings.set(kDaemonKeyTravexHasBeenSetup,
               defaults.get(kDaemonKeyTravexHasBeenSetup) ? *defaults.get(kDaemonKeyTravexHasBeenSetup) : plist::Value(false));
  if (const plist::Value* travex = defaults.get(kDaemonKeyTravexSettings)) settings.set(kDaemonKeyTravexSettings, *travex);
  // Part of the same write as the defaults, so the agent gets the command and the settings
  // together.
  settings.set(kDaemonKeyTravexCommand, plist::Value(static_cast<std::int64_t>(kDisconnectAllHosts)));
  writeTravexSettings(settings);
  // The restore has already been sent to the agent, so a failure here is logged and nothing is
  // undone. The callback captures nothing and may come after the page is gone.
  if (PageShell* pane = shell())
    pane->sso().settingsChanged([](bool success, const plist::Dictionary& result, const std::string& error) {
      if (success) return;
      if (result.getInteger("error_code") == 408) paneLog(kTag, 3, "SSO request timed out.");
      else paneLog(kTag, 3, "SSO error : %s", error.c_str());
    });
  WindowAnalytics::record(editorServices().analytics, "travex_restore_defaults", [this](QBAnalytics& analytics) {
    analytics.restoreTravexDefaultsForProductExtended(modelId(), extendedModelId());
  });
  recordTravexEnabled(false);
}

void PMouseSharedBaseController::prepareDefaultSettings(plist::Dictionary& defaults) {
  if (currentTabIndex == kTravexTabIndex) return;
  // The command keys are in the list too, because writing a command key is how a command is given;
  // left in, a restore on another tab could give one.
  for (const char* key : kTravexKeysKeptByRestore) defaults.remove(key);
}

// LEARN MORE.

void PMouseSharedBaseController::learnMoreClicked() {
  if (currentTabIndex == kTravexTabIndex) {
    // On this tab the cross-computer view answers the click itself, and no help address is looked
    // up.
    if (PViewController* controller = travexController()) controller->onLearnMore();
    return;
  }
  const std::optional<std::string> address = helpAddress();
  if (!address) {
    paneLog(kTag, 0, "-- no help address for 0x%x: nothing opened", modelId());
    return;
  }
  paneLog(kTag, 3, "-- opening the help address %s", address->c_str());
  if (!editorServices().links.openLink(QUrl(QString::fromStdString(*address))))
    paneLog(kTag, 0, "-- the help address %s could not be opened", address->c_str());
}

std::optional<std::string> PMouseSharedBaseController::helpAddress() const {
  // The support key is made from the model, so without one the address is asked for without a key.
  if (!model()) return supportURL(resources(), std::nullopt);
  return supportURL(resources(), supportKeyFor(pageClass(), *model(), true));
}

// Other controls.

void PMouseSharedBaseController::clipboardSyncSelectionChanged(CorvanePopupButtonView* sender) {
  valueChanged(sender);
  // Item 0 is the on choice in this popup, whereas item 1 is in the one for the control key. This
  // matches the inverted entry in getCurrentUISettingsForProfilePath and has to change together
  // with it.
  const bool on = sender && sender->selectedIndex() == 0;
  WindowAnalytics::record(editorServices().analytics,
                          on ? "copy_paste_enabled" : "copy_paste_disabled", [&](QBAnalytics& analytics) {
    analytics.travexClipboardEnabledForProductExtended(on, modelId(), extendedModelId());
  });
}

void PMouseSharedBaseController::ctrlKeyEnabledSelectionChanged(CorvanePopupButtonView* sender) {
  valueChanged(sender);
  const bool on = sender && sender->selectedIndex() == 1;
  WindowAnalytics::record(editorServices().analytics,
                          on ? "use_control_to_travex" : "use_control_to_travex_dont", [&](QBAnalytics& analytics) {
    analytics.onlyTravexIfControlButtonPressedEnabledForProductExtended(on, modelId(), extendedModelId());
  });
}

void PMouseSharedBaseController::hotCornersSelectionChanged(CorvanePopupButtonView* sender) {
  valueChanged(sender);
  const std::int64_t index = sender ? sender->selectedIndex() : -1;
  // Passed on at once, so the picture of the monitors doesn't wait for the next full update. No
  // selection counts the same as item 0 here, as a stored 0 does in updateAllTravexUI.
  if (monitorConfigurationView) monitorConfigurationView->setHotCorners(index != 0 && index != -1);
  WindowAnalytics::record(editorServices().analytics,
                          index == 0 ? "screen_corners_allowed" : "screen_corners_blocked", [&](QBAnalytics& analytics) {
    analytics.travexScreenCornersEnabledForProductExtended(index == 0, modelId(), extendedModelId());
  });
}

void PMouseSharedBaseController::showTravexIconOnMenuBarChanged(CorvaneCheckboxView* sender) {
  auto agent = proxy();
  // Without an agent the choice is neither stored nor recorded.
  if (!agent) return;
  const bool on = sender && sender->state() == CorvaneCheckboxView::On;
  // One key: the agent merges global settings.
  agent->setDeviceSettingsUnitIdSettings(kDaemonGlobalSettingsKey, kDaemonGlobalSettingsKey,
                                         plist::Dictionary{{kDaemonGlobalKeyShowTravexIconOnMenuBar, on}});
  WindowAnalytics::record(editorServices().analytics,
                          on ? "travex_show_menubar_icon 1" : "travex_show_menubar_icon 0", [&](QBAnalytics& analytics) {
    analytics.travexShowMenubarIconForProductExtended(on, modelId(), extendedModelId());
  });
}

// Devices and agent notifications.

void PMouseSharedBaseController::deviceChanged(const PrefDeviceModel* device) {
  // The page hears of other devices as well, so those of another model are dropped before the base
  // class sees them.
  if (!device || device->modelId != modelId()) return;
  MouseWithHotspotsBaseController::deviceChanged(device);
  auto agent = proxy();
  const std::int64_t p = agent ? agent->getPairedHostIndexForPidUnitId(modelId(), unitId()) : -1;
  if (!monitorConfigurationView) return;
  monitorConfigurationView->setPairedHostIndex(p);
  // -1 means that no host is active. A mouse whose power state isn't 1 still has its paired host,
  // which is passed separately above.
  monitorConfigurationView->setActiveHostIndex(device->powerState == 1 ? p : -1);
}

void PMouseSharedBaseController::deviceAdded(const PrefDeviceModel& device) {
  MouseWithHotspotsBaseController::deviceAdded(device);
  // The list is built again because the new keyboard may be one that the hosts already share and
  // whose name the agent can now give.
  if (device.deviceType == kKeyboardDeviceType) updateKBLinkUI();
}

void PMouseSharedBaseController::dataFromDaemonViaVC(const plist::Dictionary& userInfo) {
  if (userInfo.empty()) return;
  MouseWithHotspotsBaseController::dataFromDaemonViaVC(userInfo);
  // A missing type reads as -1 and matches no case. Such a notification, like any type not listed,
  // still reaches the base class before the switch and the tab after it.
  switch (agentvalues::integer(userInfo.get("notificationType")).value_or(-1)) {
    case 1: handleDeviceAddedOrRemoved(userInfo, true); break;
    case 2: handleDeviceAddedOrRemoved(userInfo, false); break;
    case 7: handleSettingsChanged(userInfo); break;
    case 8: handleConnectionChanged(userInfo); break;
    case 9: handleHostAdded(userInfo); break;
    default: break;
  }
  if (PViewController* controller = travexController()) controller->dataFromDaemonViaVC(userInfo);
}

void PMouseSharedBaseController::handleDeviceAddedOrRemoved(const plist::Dictionary& userInfo, bool added) {
  // A missing id compares unequal to the page's own, so a notification that lacks either one is
  // ignored along with those for other devices.
  if (agentvalues::integer(userInfo.get("productId")) != modelId() ||
      agentvalues::integer(userInfo.get("unitId")) != unitId())
    return;
  if (PViewController* controller = travexController()) controller->setTravexButtonEnabled(added);
}

void PMouseSharedBaseController::handleSettingsChanged(const plist::Dictionary& userInfo) {
  if (agentvalues::integer(userInfo.get("productId")) != modelId()) return;
  const plist::Dictionary* d = agentvalues::dict(&userInfo, "data");
  if (!d) return;
  // Stored before the settings are looked at, because the tab's choice of view and the visibility
  // of the buttons both depend on it.
  if (const plist::Value* setUp = d->get(kDaemonKeyTravexHasBeenSetup)) dictPreferences.set(kDaemonKeyTravexHasBeenSetup, *setUp);
  if (d->get(kDaemonKeyTravexSettings)) {
    // The base has read the settings again for this change; the tab follows them.
    refreshGlobalSettings();
    showTravexTabIfRegistered();
    return;
  }
  const std::string* state = agentvalues::string(d, kDaemonKeyTravexDiscovery);
  if (!state) return;
  const std::int64_t found = intOf(d, kDaemonKeyTravexDiscoveredHostsCount);
  if (*state == "running") {
    // The deadline is renewed for a discovery of this page alone. The sheet opens in either case,
    // so it also appears when the agent reports a discovery that the page didn't start.
    if (isCurrentlyPerformingDiscovery_) armDiscoveryDeadline();
    discoveryStarted();
  } else if (*state == "progress") {
    if (isCurrentlyPerformingDiscovery_) armDiscoveryDeadline();
    if (discoverySheet_) discoverySheet_->discoveryUpdate(found);
  } else if (isCurrentlyPerformingDiscovery_) {
    // A state other than running or progress counts as the end, provided the page has a discovery
    // running. The flag is cleared before either outcome is handled, so a repeated report has no
    // effect.
    cancelDiscoveryDeadline();
    paneLog(kTag, 3, "discovery stopped with %d discovered hosts (%d total)", static_cast<int>(found),
            static_cast<int>(intOf(d, kDaemonKeyTravexTotalHostsCount)));
    isCurrentlyPerformingDiscovery_ = false;
    // When enabling, no host found means failure unless the feature was on before. When adding, a
    // host put back also counts as a gain: 0 found and 1 put back is completed, 0 and 0 is timed
    // out.
    const bool nothing = discoveryMode == kModeEnabling ? found == 0 && !wasEnabledBeforeDiscoveryStarted_
                                                        : numberOfAddedBackHosts_ == 0 && found == 0;
    if (nothing) discoveryTimedOut();
    else discoveryCompleted();
  }
}

void PMouseSharedBaseController::handleConnectionChanged(const plist::Dictionary& userInfo) {
  const plist::Dictionary* d = agentvalues::dict(&userInfo, "data");
  const auto index = agentvalues::integer(d, "hostIndex");
  const auto connected = agentvalues::flag(d ? d->get("hostConnected") : nullptr);
  // Both values are needed: a missing connection flag is not taken for a disconnected host.
  if (!index || !connected) return;
  // The view and the configuration are updated in place, without a full update or a write to the
  // agent. An index that no host has changes nothing.
  for (const auto& host : currentTravexConfiguration_->hosts()) {
    if (host->hostIndex() != *index) continue;
    if (monitorConfigurationView) monitorConfigurationView->setConnectedStateForHostIndexConnected(*index, *connected);
    host->setConnected(*connected);
  }
}

void PMouseSharedBaseController::handleHostAdded(const plist::Dictionary& userInfo) {
  const plist::Dictionary* d = agentvalues::dict(&userInfo, "data");
  if (!agentvalues::string(d, "hostId") || !agentvalues::string(d, "hostName")) return;
  // Tells the sheet alone. The discovery flag and the deadline stay, and handleSettingsChanged
  // ends the discovery when the agent reports it stopped.
  if (discoverySheet_) discoverySheet_->discoveryCompleted();
}

}  // namespace prefpane
