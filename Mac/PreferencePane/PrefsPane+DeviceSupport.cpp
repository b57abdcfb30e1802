// PrefsPane: the checks that offer the device-support notices when the link comes up:
// devices only the older product serves, devices only the successor product serves, and
// a restart the agent asks for; and whether the page shown edits the Fn layer.

#include "Mac/PreferencePane/Notices/DeviceNeedsHalvetViewController.h"
#include "Mac/PreferencePane/Notices/DontShowAgain.h"
#include "Mac/PreferencePane/Notices/NewNonBrivelDeviceNeedsViewController.h"
#include "Mac/PreferencePane/Notices/SystemRestartRequiredViewController.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/PrefsPane.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "PrefsPane";

std::uint32_t pidOfKey(const std::string& key) {
  try {
    return static_cast<std::uint32_t>(std::stoul(key));
  } catch (const std::exception&) {
    return 0;
  }
}
}  // namespace

DeviceSupportLinks PrefsPane::deviceSupportLinks() const {
  return context_.deviceSupportLinks ? context_.deviceSupportLinks()
                                     : DeviceSupportLinks::fromSystem(*context_.loop, context_.generalSettingsRoot,
                                                                                   *context_.links);
}

// The list of devices that old systems' drivers held back matters only before macOS 11;
// this system is not one of those, so no list is ever held back.
bool PrefsPane::isDeviceInBigSurList(const plist::Dictionary&) const { return false; }

void PrefsPane::maybeShowDevicesNeedHalvet() {
  const auto proxy = context_.link->daemonProxy();
  if (!proxy) return;
  const plist::Dictionary devices = proxy->getHalvetDeviceInfoList();
  if (devices.empty() || isDeviceInBigSurList(devices)) return;
  const plist::Dictionary global = proxy->getDeviceSettingsUnitId(kDaemonGlobalSettingsKey, kDaemonGlobalSettingsKey);
  for (const auto& [key, name] : devices) {
    if (DontShowAgain::isSuppressed(global, DontShowAgain::kDontShowDevicesNeedHalvetPanel, pidOfKey(key))) return;
  }
  showDeviceNeedsHalvetPanel(devices);
}

void PrefsPane::maybeShowNewNonBrivelDevices() {
  const auto proxy = context_.link->daemonProxy();
  if (!proxy) return;
  const plist::Dictionary listed = proxy->getNewNonBrivelDeviceInfoList();
  if (listed.empty() || isDeviceInBigSurList(listed)) return;
  const plist::Dictionary global = proxy->getDeviceSettingsUnitId(kDaemonGlobalSettingsKey, kDaemonGlobalSettingsKey);
  plist::Dictionary devices;
  for (const auto& [key, name] : listed) {
    if (!DontShowAgain::isSuppressed(global, DontShowAgain::kDontShowNewNonBrivelDevicesPanel, pidOfKey(key)))
      devices.set(key, name);
  }
  showNewNonBrivelDevicePanelForDevices(devices);
}

void PrefsPane::showDeviceNeedsHalvetPanel(const plist::Dictionary& devices) {
  modalQueue_->scheduleModalNotificationWithViewControllerWithCompletionBlock(
      std::make_shared<DeviceNeedsHalvetViewController>(devices, deviceSupportLinks(), *context_.link,
                                                        *context_.resources),
      {});
}

void PrefsPane::showNewNonBrivelDevicePanelForDevices(const plist::Dictionary& devices) {
  if (devices.empty()) return;
  modalQueue_->scheduleModalNotificationWithViewControllerWithCompletionBlock(
      NewNonBrivelDeviceNeedsViewController::newNonBrivelDeviceNeedsViewControllerForDevices(
          devices, deviceSupportLinks(), *context_.link, *context_.resources),
      {});
}

void PrefsPane::maybeShowRestartRequired() {
  const auto proxy = context_.link->daemonProxy();
  if (!proxy) {
    paneLog(kTag, 3, "no proxy");
    return;
  }
  const bool needsRestart = proxy->systemRestartIsRequired();
  paneLog(kTag, 3, "needsRestart=%d", needsRestart);
  if (needsRestart) scheduleShowRestartRequired();
}

void PrefsPane::scheduleShowRestartRequired() {
  if (!mainWindow() || !mainWindow()->isVisible()) {
    paneLog(kTag, 3, "Main window not visible yet...");
    paneLog(kTag, 3, "... rescheduling restart dialog for later.");
    if (restartCheckTimer_) restartCheckTimer_->cancel();
    restartCheckTimer_ = context_.loop->addTimer(kRestartCheckRetry, [this, alive = std::weak_ptr<bool>(alive_)] {
      if (alive.lock()) scheduleShowRestartRequired();
    });
    return;
  }
  showRestartRequired();
}

bool PrefsPane::isInColvetEditingMode() const {
  return currentViewController_ && currentViewController_->settingsGroupBeingConfigured == kDaemonKeySettingsGroupFn;
}

}  // namespace prefpane
