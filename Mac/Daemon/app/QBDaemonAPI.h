#pragma once
// The settings-interface object: everything the settings window reads and changes goes
// through it (DaemonAccessServer puts it on the session bus), and it tells the settings
// window, unasked, what changed (the device notification). It keeps the device lists the
// settings window shows, forwards settings to the store and re-applies them to the
// devices, and answers for the update client, the plug-in host, the account backend and
// the campaign managers. What the rooms below report (the devices, the store's changes, the
// legacy devices, the plug-in host's and the campaigns' requests, the account front's
// questions) it takes from the agent's events, subscribed while it lives; no room calls it.
// Called on the main loop's thread; the device lists and the settings calls are guarded by
// the object's lock. A device notification never leaves while that lock is held: one
// posted under it waits until the lock's outermost holder releases it, and leaves then, in
// the order posted (sending takes the bus connection's own lock, which a method call
// served on the connection holds as it enters this object).

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Mac/Daemon/app/AgentEvents.h"
#include "Mac/Daemon/app/AgentSharedParts.h"
#include "Mac/Daemon/devices/AgentDeviceManagerAccess.h"
#include "Mac/Daemon/app/Neighbours.h"
#include "Mac/Daemon/devices/QBDeviceInfo.h"
#include "Platform/ipc/NotificationCenter.h"
#include "Platform/plist/Value.h"
#include "Platform/runloop/RunLoop.h"

class QBSettingsManager;
class QBBatteryState;
namespace defaults {
class UserDefaults;
}
namespace bluetooth {
class PairedDevices;
}

namespace agent {

class YMApplicationDelegate;

class QBDaemonAPI {
 public:
  using DeviceObject = AgentDeviceManagerAccess::DeviceObject;

  // What the object cannot work without is handed when the context is made; the rest may
  // be filled in after.
  struct Context : AgentSharedParts {
    Context(runloop::RunLoop& loop, ipc::NotificationCenter& notifications, QBSettingsManager& settings,
            defaults::UserDefaults& userDefaults, AgentDeviceManagerAccess& devices, AgentEvents& events,
            Neighbours neighbours)
        : AgentSharedParts{loop, notifications, settings, userDefaults, devices},
          events(events),
          neighbours(std::move(neighbours)) {}
    // What the rooms report: the object subscribes to it while it lives, and attaches the
    // device manager to it.
    AgentEvents& events;
    Neighbours neighbours;
    std::string bundleVersion;
    // The suite's data folder ("DeviceData" lives below it, as for the device manager) and
    // the agent's resources: PathUtils's folders in the running agent.
    std::filesystem::path applicationSupportFolder;
    std::filesystem::path resourcesFolder;
    std::filesystem::path homeFolder;
    // Where the suite's logs are written, and the user's Desktop (log collection).
    std::filesystem::path logsFolder;
    std::filesystem::path desktopFolder;
    // The running system's version text, as settings record it.
    std::string osVersionLegacy;
    // Seconds since 1970 (the loop's clock stands in for tests).
    std::function<double()> now;
    // The system's paired Bluetooth devices (null: none are tracked) and the maker's
    // vendor id in their Device ID records.
    bluetooth::PairedDevices* pairedBluetooth = nullptr;
    std::uint16_t makerVendorId = 0;
  };

  explicit QBDaemonAPI(Context context);
  ~QBDaemonAPI();
  QBDaemonAPI(const QBDaemonAPI&) = delete;
  QBDaemonAPI& operator=(const QBDaemonAPI&) = delete;

  void setDelegate(YMApplicationDelegate* delegate) { delegate_ = delegate; }
  // The bus registration; set by the program (DaemonAccessServer).
  void setServerInstaller(std::function<bool()> installer) { serverInstaller_ = std::move(installer); }
  bool installServer();
  void notifyAboutDaemonStop();

  // -- Device information
  std::vector<QBDeviceInfoRef> getDeviceInfoList();
  plist::Array getVelmoraDeviceInfoList();
  plist::Dictionary getHalvetDeviceInfoList();
  plist::Dictionary getNewNonBrivelDeviceInfoList();
  QBDeviceInfoRef getDeviceInfoByPid(std::uint32_t pid);

  // -- Settings and application profiles
  void setDeviceSettingsUnitIdSettings(std::uint32_t pid, std::uint32_t unitId,
                                       const plist::Dictionary& settings);
  plist::Dictionary getDeviceSettingsUnitId(std::uint32_t pid, std::uint32_t unitId);
  // The mark before a change a caller asks for (QBSettingsManager::changesMark).
  std::uint64_t storedChangesMark();
  // Writes at once what was changed since `mark`, and runs `then` on the main loop once it
  // is carried out: with nullopt when every write landed, else the reason of a failure.
  void afterStoredChanges(std::uint64_t mark, std::function<void(std::optional<std::string> failure)> then);
  plist::Dictionary getDefaultDeviceSettings(std::uint32_t pid);
  plist::Array getProfilesListForPidUnitId(std::uint32_t pid, std::uint32_t unitId);
  bool addProfileForPidUnitIdWithNameWithBundleIdWithAppPath(std::uint32_t pid, std::uint32_t unitId,
                                                             const std::string& name, const std::string& bundleId,
                                                             const std::string& appPath);
  bool removeProfileForPidUnitIdWithAppPath(std::uint32_t pid, std::uint32_t unitId, const std::string& appPath);
  plist::Dictionary getDeviceSettingsUnitIdForAppPathForSettingsGroup(std::uint32_t pid, std::uint32_t unitId,
                                                                       const std::string& appPath,
                                                                       const std::string& group);
  void setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroupRefreshContext(
      std::uint32_t pid, std::uint32_t unitId, const plist::Dictionary& settings, const std::string& appPath,
      const std::string& group, std::int32_t context);
  std::optional<plist::Dictionary> defaultAssignmentDataForTask(std::int32_t task);
  void resetNotificationEntryForKey(const std::string& key);

  // -- Updates and device data packages
  std::string getDaemonVersion() const { return context_.bundleVersion; }
  // Whether a caller may name the product (model) id: the global settings' or one the
  // device manager serves.
  bool knowsProductId(std::uint32_t productId) const;
  void checkCorvMgrUpdates();
  std::optional<std::string> getPackagePathForDeviceIdForExtendedModelIdCreateIfNeeded(std::uint32_t deviceId,
                                                                                       std::uint32_t extendedModelId,
                                                                                       bool create);
  void checkPackageUpdateForDeviceIdForExtendedModelId(std::uint32_t deviceId, std::uint32_t extendedModelId);

  bool thereArePendingUpdates();
  bool isRequestsQueueEmpty();
  void notifyPendingUpdates();
  void installPendingUpdates();
  void checkAmbrelPackageUpdate();

  // -- Driver and restart
  bool systemRestartIsRequired();
  void removeRestartRequiredNotification();
  void clearSystemHasRestartedFlag();
  bool systemHasRestarted();
  void maybeShowRestartRequiredNotificationDriverMissing(std::uint32_t pid, bool driverMissing);

  // -- Device state
  // Both read the device: `done` gets the answer once one of the device's passes has read it,
  // so the loop never waits for the device; without the device (or when it went before its
  // pass ran) at once: -1 for the host slot, 0 for the speed.
  void getCurrentHostIndexForPidUnitId(std::uint32_t pid, std::uint32_t unitId,
                                       std::function<void(std::int32_t)> done);
  std::int32_t getPairedHostIndexForPidUnitId(std::uint32_t pid, std::uint32_t unitId);
  bool isUSBCableAttachedForDeviceWithUnitId(std::uint32_t modelId, std::uint32_t unitId);
  void convertedSpeedForModelIdUnitId(std::int32_t speed, std::uint32_t modelId, std::uint32_t unitId,
                                      std::function<void(std::uint16_t)> done);

  // -- Plug-ins
  // nullopt also for a manifest name that is not a plain file name.
  std::optional<std::string> getManifestFilePathForModelIdManifestNamePluginGUID(std::uint32_t modelId,
                                                                                 const std::string& manifestName,
                                                                                 const std::string& guid);
  std::optional<std::string> languagesFolderForPluginGUID(const std::string& guid);
  void enableDeveloperMode(bool on);
  bool isDeveloperMode();
  std::optional<plist::Dictionary> getPluginInfoAtIndexWithModelId(std::int32_t index, std::uint32_t modelId);
  std::optional<plist::Dictionary> getPluginInfoForApplicationPath(const std::string& path);
  std::optional<plist::Dictionary> getPluginInfoForPluginGuid(const std::string& guid);
  // Refused (false) unless the executable is a known plug-in's, of that GUID; a known plug-in
  // that is not running has nothing reloaded.
  bool reloadPluginWithModelIdWithExecutablePath(const std::string& guid, std::uint32_t modelId,
                                                 const std::string& executablePath);
  std::int32_t isPluginInstalledForModelIdUnitIdMatchGUID(const std::string& guid, std::uint32_t modelId,
                                                          std::uint32_t unitId, bool matchGuid);
  void restorePluginAssignmentsToDefaultForModelIdUnitIdPluginApplicationPath(std::uint32_t modelId,
                                                                             std::uint32_t unitId,
                                                                             const std::string& plugin,
                                                                             const std::string& appPath);
  void requestInstallPlugins();
  void installPlugins(const plist::Array& plugins);

  // -- Account and backups: `operation` is the backend's, `discardName` the developer
  // switch's name for it (empty when it has none). Returns false when the request was
  // dropped by the switch. The reply goes to `caller` (its unique bus name) alone.
  bool ssoRequest(const std::string& operation, const std::string& discardName, const plist::Array& arguments,
                  const std::string& requestId, const std::string& caller = {});
  bool didAutomaticallySignout() { return context_.neighbours.account->didAutomaticallySignout(); }
  void setAutomaticallySignout(bool on) { context_.neighbours.account->setAutomaticallySignout(on); }
  plist::Dictionary ssoCachedAccountInfo() { return context_.neighbours.account->cachedAccountInfo(); }
  bool ssoIsUserLoggedIn() { return context_.neighbours.account->isUserLoggedIn(); }
  void ssoCancelOperation(const std::string& requestId) { context_.neighbours.account->cancelOperation(requestId); }
  // A backup is named by its identifier in the account's cloud storage (as listed, with one
  // leading "/", or without it), never by a local file: returns the identifier, or throws
  // ipc::ArgumentError for a path of this computer (one starting "//", home-relative, a file
  // URL, or climbing with "..").
  static std::string checkedBackupIdentifier(const std::string& identifier);
  // Posts the account reply to `caller` only (its unique bus name); with no caller named,
  // to no one: a reply may hold the account's tokens.
  void respondToUIWithPayloadRequest(const plist::Dictionary& payload, const std::string& requestId,
                                     const std::string& caller = {});
  // The unique bus name of the connection whose account request waits for its reply under
  // `requestId`; none once the reply has gone or when no caller was named.
  std::optional<std::string> callerOfSsoRequest(const std::string& requestId);

  // -- Logging, permissions, notices
  // Why the log settings could not be written, when they could not (the switch holds).
  std::optional<std::string> enableLoggingWithOptions(bool on, std::uint32_t options);
  // Runs the log-collection script (Scripts/collectLogFiles.sh of the resources) on a worker
  // thread with the logs folder, the start date and the Desktop folder; `done` runs on the
  // main loop, with the reason when the logs could not be collected (also logged at error
  // level): the script missing, not started, or ending with a status other than 0.
  void collectLogsFromDate(double secondsSince1970, std::function<void(std::optional<std::string> failure)> done);
  void toggleMuteMicrophoneNotification(bool show);
  void checkAccessibility() { context_.neighbours.notices->accessibilityCheck(); }
  void showInputMonitoringPrompt();
  void sendBluetoothReportWithDictionary(const plist::Dictionary& report) {
    context_.neighbours.analytics->sendBluetoothReportWithDictionary(report);
  }

  // -- New software and config-driven notices
  std::int64_t activeCampaign() { return context_.neighbours.campaigns->activeCampaign(); }
  bool isCampaignDevice(std::uint32_t pid);
  void showNewSoftwareCampaignOSNotification();
  void showNewSoftwareInstallOSNotification();
  void downloadNewSoftwareSettingsFile() { context_.neighbours.campaigns->downloadNewSoftwareSettingsFile(); }
  void setupDaemonStartedCounter() { context_.neighbours.campaigns->setupDaemonStartedCounter(); }
  void downloadBrivelNewSoftwareInstaller();
  void installBrivelNewSoftware();
  void downloadConfigDataFile() { context_.neighbours.campaigns->downloadConfigDataFile(); }
  // "title", "info", "image", "cancel" or "ok" of the config-driven notice of a product id.
  std::optional<std::string> noticeTextForDevice(const std::string& which, std::uint32_t pid) {
    return context_.neighbours.campaigns->noticeText(which, pid);
  }
  bool forceShowDialogAgain() { return context_.neighbours.campaigns->forceShowDialogAgain(); }
  bool isNewSoftwareInstalled();
  bool isNewSoftwareUninstalled();
  void velmoraInstallStateChanged(bool installed);

  // -- Agent-internal
  // Legacy Bluetooth devices (served outside the device library) from the system's paired
  // list, then the device objects; changes of the paired list refresh the legacy records
  // two seconds after the last one.
  void loadAllPairedDevices();
  void updateByHidObserver();
  std::int32_t pairedLegacyDevicesCount();
  static bool isLegacyBTDevice(std::uint32_t pid);
  bool isLegacyBluetoothProduct(std::uint32_t pid) const { return isLegacyBTDevice(pid); }
  static bool isLegacyHalvetDevice(std::uint32_t pid);
  static std::string generateSnKey(const std::string& address) { return "SERNUM-" + address; }
  void verifyOSVersionAndUpdateSettings();
  void sessionDidResignActive();
  void sessionDidBecomeActive();
  // After a device-list package arrived: re-read it and recompute the lists.
  void readAmbrelFileAndRefresh();
  void readNewNonBrivelFileAndRefresh();
  void completeDravikDeviceConfigurationContext(DeviceObject& device, std::int32_t context);
  // The name and type a legacy device's 0x0005 task read, and a battery reading of its 0x1000
  // or 0x1004 task, for the paired record of its product id and address (ignoring case);
  // nothing without such a record, an address, or (for the name) a name.
  void updateNameAndTypeInfoVxr200F0005(std::uint32_t pid, const std::string& address, std::int32_t type,
                                        const std::string& name);
  void updateBatteryInfoVxr200(std::uint32_t featureId, std::uint32_t pid, const std::string& address,
                               const ::QBBatteryState& battery);
  // A device's battery reading as the device list carries it (an unknown level or
  // percentage as 0).
  static QBBatteryState deviceListBattery(const ::QBBatteryState& battery);
  bool combinedDravikDevicesCapsLockState();
  bool combinedDravikDevicesCapsLockMenuBarIconEnabled();
  static std::uint32_t modelIdForProductId(std::uint32_t pid);
  // The host channels of a device's settings for the arrival event: {"current_host",
  // "hosts": [{"bus_type", "host_index", "os_type", "os_version"}]}; empty without
  // "hostsInfo".
  static plist::Dictionary hoplineDictionaryFromSettings(const plist::Dictionary& settings);
  static const char* notificationReasonString(std::int64_t reason);

  // -- The device manager's reports (subscribed to the agent's events)
  void addDevice(DeviceObject& device);
  void removeDevice(DeviceObject& device);
  void updateConnectionStateConn(DeviceObject& device, bool connected);
  void updateDeviceUnresponsive(DeviceObject& device, bool unresponsive);
  void updateDeviceCapabilitiesAddRemove(DeviceObject& device, std::uint64_t add, std::uint64_t remove);
  void updateDevicePidWithModelIdWithExtendedModelIdWithUnitIdWithSerialNumber(std::uint32_t oldPid,
                                                                               std::uint32_t modelId,
                                                                               std::uint32_t extendedModelId,
                                                                               std::uint32_t unitId,
                                                                               const std::string& serial);
  void batteryChanged(DeviceObject& device);
  void processReceiver(const plist::Dictionary& receiver);
  void checkIfUserIsVerified();
  void postDaemonNotification(std::int64_t type, std::uint32_t pid, std::uint32_t unitId,
                              std::uint32_t extendedModelId, const plist::Dictionary* data);
  void postDaemonNotificationVelmoraSupport(std::int64_t type, std::uint32_t pid, std::uint32_t unitId,
                                            std::uint32_t extendedModelId, bool velmoraSupport);

  // The records, for tests and the exposure.
  std::vector<QBDeviceInfoRef> pairedDevices();
  std::vector<QBDeviceInfoRef> filteredDevices();

 private:
  // Holds lock_; the outermost one sends the notifications held meanwhile once it has
  // released it.
  class Locked;
  // Posts the device notification now, or once lock_ is released when the caller holds it.
  void postDeviceNotification(const plist::Dictionary& info);
  // Sends the held notifications, in order, without lock_ held; a caller that finds another
  // sending leaves its own to that one.
  void sendHeldNotifications();
  int lockDepth_ = 0;                                // under lock_: Locked objects holding it
  std::deque<plist::Dictionary> heldNotifications_;  // under lock_
  bool sendingHeld_ = false;                         // under lock_

  // Takes each of the agent's events it answers; attaches the device manager last.
  void subscribeToEvents();
  std::vector<AgentEventSubscription> subscriptions_;

  void _updateUI();
  void updateUIOnce();
  bool updatingUI_ = false;     // under lock_: a pass of _updateUI is under way
  bool updateUIAgain_ = false;  // under lock_: asked for again while it ran
  void _loadAllPairedBluetoothDevices();
  void _updateBluetoothDevices();
  QBDeviceInfoRef _findDevice(const DeviceObject& device);
  void fillBattery(QBDeviceInfo& record, const DeviceObject& device);
  void fillTypeAndName(QBDeviceInfo& record, const DeviceObject& device);
  void sendAnalyticsOnDeviceArrived(const QBDeviceInfo& record, DeviceObject* device);
  void sendAnalyticsOnDeviceDeparted(const QBDeviceInfo& record);
  void reconfigureAfterChange(std::uint32_t pid, std::int32_t context);
  double now() const;

  Context context_;
  YMApplicationDelegate* delegate_ = nullptr;
  std::function<bool()> serverInstaller_;
  std::recursive_mutex lock_;
  std::vector<QBDeviceInfoRef> pairedDevices_;
  std::vector<QBDeviceInfoRef> filteredDevices_;
  // The device-information store's "SERNUM-<address>" entries.
  std::map<std::string, std::uint32_t> serialNumberKeys_;
  bool restartRequestedViaUI_ = false;
  runloop::SourceRef timerForUnpairing_;
  std::mutex ssoCallersMutex_;
  std::map<std::string, std::string> ssoCallers_;  // request id to caller, until the reply
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace agent
