/*
 * Moves settings between a device page and the agent, and keeps the page in step with its window
 * and device. Reads end in the hook setAllPreferencesForProfilePath, and writes start from
 * getCurrentUISettingsForProfilePath, so a derived page supplies the mapping to its controls while
 * the base handles agent, profile path and settings group. Page writes and restores are then
 * reported to the account controller through the window. The agent proxy and the window can both
 * be absent, and the methods test for them before use.
 */
#include "Mac/PreferencePane/Pages/DeviceViewController.h"

#include <cstdio>

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/PreferencePane/Account/QBSSO.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/Helpers/DaemonGlobalSettingsKey.h"
#include "Mac/PreferencePane/Pages/PageShell.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/WindowAnalytics.h"

namespace prefpane {

namespace {

constexpr const char* kTag = "DeviceViewController";

// What survives a restore of defaults: the profiles and the cross-computer state.
constexpr const char* kKeptByRestore[] = {
    "profilesEnabled",   "profiles",          "travexSettings",          "travexTotalHostsCount",
    "travexDiscovery",   "travexDiscoveredHostsCount", "travexHasBeenSetup", "pairedHostIndex",
    "travexCommandParameters", "travexCommand",
};

// The receiver-installation notices: the receiver's connected flag, the flag that its
// notice was shown, and which notice.
struct ReceiverNotice {
  const char* connectedKey;
  const char* shownKey;
  bool quillet;
};
constexpr ReceiverNotice kReceiverNotices[] = {
    {"sarnikReceiverConnected", "quilletInstallationShown", true},
    {"pellowUnifiedReceiverConnected", "tavrinInstallationShown", false},
};

}  // namespace

DeviceViewController::DeviceViewController(std::string nibName, std::uint32_t modelId,
                                           std::shared_ptr<PrefDeviceModel> model, const ControllerClass& pageClass,
                                           const EditorServices& services)
    : nibName_(std::move(nibName)),
      modelId_(modelId),
      unitId_(modelId == 0x1B362 || !model ? 0 : model->unitId),
      extendedModelId_(model ? model->extendedModelId : 0),
      deviceType_(model ? model->deviceType : 0),
      model_(std::move(model)),
      pageClass_(pageClass),
      services_(services) {
  // A virtual call made while constructing runs the base's version, not a derived page's override.
  // The window is still null here; setShell repeats the installation once there is one.
  installNewSoftwareDaemonNotification();
}

DeviceViewController::~DeviceViewController() {
  removeNewSoftwareDaemonNotification();
  // The QPointer turns null when Qt has already destroyed the view, for instance together with its
  // parent widget, and deleting null does nothing; so the view is not deleted twice.
  delete view_.data();
}

// The observer is removed while shell_ still names the old window and installed after the switch,
// so both steps see the window they belong to. Passing the current window again changes nothing.
void DeviceViewController::setShell(PageShell* shell) {
  if (shell == shell_) return;
  removeNewSoftwareDaemonNotification();
  shell_ = shell;
  installNewSoftwareDaemonNotification();
}

void DeviceViewController::performOnMainQueue(std::function<void()> work) {
  PageShell* pane = shell();
  if (!pane || !pane->loop()) {
    work();
    return;
  }
  // The queued work holds only a weak reference to alive_, which goes away with the page. Work
  // that comes up after the page's destruction is therefore dropped instead of running on a dead
  // object.
  pane->loop()->perform([alive = std::weak_ptr<bool>(alive_), work = std::move(work)] {
    if (alive.lock()) work();
  });
}

// The view is built on first request, not in the constructor, so that a derived page's loadView is
// the one called. If the view was destroyed elsewhere, the next request builds a new one.
QWidget* DeviceViewController::view() {
  if (!view_) view_ = loadView();
  return view_;
}

QWidget* DeviceViewController::loadView() {
  auto* view = new QWidget;
  view->setObjectName(QString::fromStdString(nibName_));
  return view;
}

// Asked for anew at each use rather than kept; the result can be null, so callers test it first.
std::shared_ptr<QBDaemonProxy> DeviceViewController::proxy() const { return services_.link.daemonProxy(); }

void DeviceViewController::refreshDeviceSettings() {
  paneLog(kTag, 3, "[DeviceViewController refreshDeviceSettings] - device: 0x%08x. Current configured profile path = %s",
          modelId_, currentConfiguredProfilePath.c_str());
  auto agent = proxy();
  if (!agent) return;
  const plist::Dictionary settings = agent->getDeviceSettingsUnitIdForAppPathForSettingsGroup(
      modelId_, unitId_, currentConfiguredProfilePath, settingsGroupBeingConfigured);
  setAllPreferencesForProfilePath(settings, currentConfiguredProfilePath);
  // Tests whether the page has the checkbox, not whether it is ticked: an optional holding false
  // still enters and is read again from the global settings.
  if (lowBatteryWarning) {
    const plist::Dictionary globals = agent->getDeviceSettingsUnitId(kDaemonGlobalSettingsKey, kDaemonGlobalSettingsKey);
    lowBatteryWarning = globals.getBool(kDaemonGlobalKeyLowBatteryOsd);
  }
}

// Takes settings the caller already has, so they are applied even without an agent; only the
// low-battery state needs one and otherwise keeps its old value.
void DeviceViewController::refreshDeviceSettings(const plist::Dictionary& settings) {
  paneLog(kTag, 3, "[DeviceViewController refreshDeviceSettings] - device: 0x%08x. Current configured profile path = %s",
          modelId_, currentConfiguredProfilePath.c_str());
  setAllPreferencesForProfilePath(settings, currentConfiguredProfilePath);
  if (lowBatteryWarning) {
    if (auto agent = proxy())
      lowBatteryWarning = agent->getDeviceSettingsUnitId(kDaemonGlobalSettingsKey, kDaemonGlobalSettingsKey)
                              .getBool(kDaemonGlobalKeyLowBatteryOsd);
  }
}

void DeviceViewController::sendCurrentUISettingsToDaemonWithContext(std::int32_t context) {
  auto agent = proxy();
  if (!agent) return;
  // The base's hook returns no value, which ends the send here. An empty dictionary is a value and
  // would still be written.
  const auto settings = getCurrentUISettingsForProfilePath(currentConfiguredProfilePath);
  if (!settings) {
    paneLog(kTag, 3, "-- the page 0x%08x has no settings to send", modelId_);
    return;
  }
  agent->setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroupRefreshContext(
      modelId_, unitId_, *settings, currentConfiguredProfilePath, settingsGroupBeingConfigured, context);
  settingsChangedForAccount(false);
}

void DeviceViewController::settingsChangedForAccount(bool reset) {
  PageShell* pane = shell();
  if (!pane) return;
  // The callback captures nothing from the page, so an answer that arrives after the page is gone
  // touches no dead object. A failure is only logged.
  auto done = [](bool success, const plist::Dictionary& result, const std::string& error) {
    if (success) return;
    if (result.getInteger("error_code") == 408) paneLog(kTag, 3, "SSO request timed out.");
    else paneLog(kTag, 3, "SSO error : %s", error.c_str());
  };
  if (reset) pane->sso().settingsReset(done);
  else pane->sso().settingsChanged(done);
}

void DeviceViewController::installProfiles(const plist::Array& profiles) {
  paneLog("DeviceViewController", 1, "-- the page of 0x%x installs no ready-made profiles (%zu asked)", modelId(),
          profiles.size());
}

void DeviceViewController::restoreDefaultSettings() {
  auto agent = proxy();
  if (!agent) return;
  if (lowBatteryWarning) setLowBatteryWarningState(true);
  // With no profile path the source is the model's default settings; an application profile
  // instead goes back to the settings the device has without a path.
  plist::Dictionary defaults = currentConfiguredProfilePath.empty() ? agent->getDefaultDeviceSettings(modelId_)
                                                                    : agent->getDeviceSettingsUnitId(modelId_, unitId_);
  if (defaults.empty()) {
    // An empty dictionary would write no group at all: there is nothing to restore from.
    paneLog(kTag, 0, "-- no default settings for 0x%08x: nothing restored", modelId_);
  } else {
    // The kept keys are taken out before the write, so their default values are not sent.
    // prepareDefaultSettings runs afterwards and has the last word on what goes out.
    for (const char* key : kKeptByRestore) defaults.remove(key);
    prepareDefaultSettings(defaults);
    agent->setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroup(modelId_, unitId_, defaults,
                                                                     currentConfiguredProfilePath,
                                                                     kDaemonKeySettingsGroupAll);
  }
  WindowAnalytics::record(editorServices().analytics,
                          "restore_defaults_for_product", [this](corv::QBAnalytics& analytics) {
    analytics.restoreDefaultsForProductExtended(modelId_, extendedModelId_);
  });
  // Reads the settings back so the page shows what the agent now holds, also when nothing was
  // written above.
  refreshDeviceSettings();
  settingsChangedForAccount(true);
}

// One key: the agent merges global settings, so nothing read earlier is written back.
void DeviceViewController::setLowBatteryWarningState(bool on) {
  auto agent = proxy();
  if (!agent) return;
  plist::Dictionary one;
  one.set(kDaemonGlobalKeyLowBatteryOsd, plist::Value(on));
  agent->setDeviceSettingsUnitIdSettings(kDaemonGlobalSettingsKey, kDaemonGlobalSettingsKey, one);
  // Stored only when the page has the checkbox. Assigning regardless would give the optional a
  // value, and later refreshes would treat the page as having one.
  if (lowBatteryWarning) lowBatteryWarning = on;
}

// Costs one agent call per index: a plug-in at index 2 is found on the third call. The first index
// without an entry ends the search, so the list must have no gaps.
bool DeviceViewController::isSupportedPlugin(const std::string& pluginGuid) {
  auto agent = proxy();
  if (!agent) return false;
  // The agent lists a model's plug-ins by index until it has no more; a bound keeps a
  // misbehaving agent from holding the window.
  for (std::int32_t index = 0; index < 1024; ++index) {
    const auto info = agent->getPluginInfoAtIndexWithModelId(index, modelId_);
    if (!info) return false;
    if (info->getString("pluginGUID") == pluginGuid) return true;
  }
  return false;
}

void DeviceViewController::refreshSettings() { showReceiverInstallationNotices(); }

void DeviceViewController::showReceiverInstallationNotices() {
  auto agent = proxy();
  if (!agent) return;
  const plist::Dictionary globals = agent->getDeviceSettingsUnitId(kDaemonGlobalSettingsKey, kDaemonGlobalSettingsKey);
  for (const ReceiverNotice& notice : kReceiverNotices) {
    const bool connected = globals.getBool(notice.connectedKey);
    const bool shown = globals.getBool(notice.shownKey);
    paneLog(kTag, 3, "%s: %s, %s: %s", notice.connectedKey, connected ? "YES" : "NO", notice.shownKey,
            shown ? "YES" : "NO");
    // A notice is due only while its receiver is connected and its flag is not set. Connected with
    // shown false shows it and writes the flag; the next pass reads shown true and skips it.
    if (!connected || shown) continue;
    if (PageShell* pane = shell()) pane->showBrivelQuilletInstallationNotification(notice.quillet);
    plist::Dictionary one;
    one.set(notice.shownKey, plist::Value(true));
    agent->setDeviceSettingsUnitIdSettings(kDaemonGlobalSettingsKey, kDaemonGlobalSettingsKey, one);
  }
}

// A notification without a type reads as -1 and is ignored, as is any type other than 7.
void DeviceViewController::dataFromDaemonViaVC(const plist::Dictionary& userInfo) {
  // The notices only: a page's own refreshSettings may read all its settings again.
  if (userInfo.getInteger("notificationType", -1) == 7) showReceiverInstallationNotices();
}

void DeviceViewController::deviceChanged(const PrefDeviceModel* device) {
  if (!device) {
    paneLog(kTag, 0, "deviceChanged called with nil device!");
    return;
  }
  paneLog(kTag, 3, "device: %s connection state: %s", device->name.c_str(), device->powerStateText.c_str());
  takeVariantOf(*device);
}

void DeviceViewController::takeVariantOf(const PrefDeviceModel& device) {
  if (device.extendedModelId == extendedModelId_) return;
  paneLog(kTag, 3, "-- extended model ID has changed. Was: %u Now: %u", extendedModelId_, device.extendedModelId);
  // The new id is stored before the hooks run, so an override that asks extendedModelId() picks
  // pictures and hotspot colour for the new variant. An unchanged id returns earlier and reloads
  // nothing.
  extendedModelId_ = device.extendedModelId;
  reloadDeviceImages();
  updateHotspotColor();
}

void DeviceViewController::viewWillSlideOnScreenFromController(DeviceViewController*) {
  PageShell* pane = shell();
  const auto active = pane ? pane->activeDevice() : nullptr;
  // Also covers a missing window, since active is null then; pane can be used below without
  // another test. Returning here leaves the variant and moreDevices_ as they were.
  if (!active) {
    paneLog(kTag, 0, "viewWillSlideOnScreen: activeDevice == nil !");
    return;
  }
  takeVariantOf(*active);
  std::size_t campaignDevices = 0;
  if (auto agent = proxy())
    for (const auto& device : pane->devices())
      if (device && agent->isCampaignDevice(device->modelId)) ++campaignDevices;
  // True from two campaign devices upward: one gives false, two give true. Without an agent the
  // count stays 0 and the flag is cleared.
  moreDevices_ = campaignDevices > 1;
}

// Model 0x1B362 gives "1b362_image". A 32-bit id has at most eight hex digits, so the text needs
// at most 15 bytes with its terminator and fits the buffer.
std::string DeviceViewController::getImageProductName() const {
  char text[32];
  std::snprintf(text, sizeof text, "%x_image", modelId_);
  return text;
}

}  // namespace prefpane
