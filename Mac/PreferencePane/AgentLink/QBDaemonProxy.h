#pragma once
// The window's wrapper of one link to the agent: each method of the agent's protocol the
// window calls, sent to the agent that was found. A call that fails (the agent gone, the
// time-out passed, an error answer, an unreadable result) is logged at level 0 and gives
// the empty value of its result; the link's state is not changed by it. Commands without
// a result are one-way: they return without waiting for the agent.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Mac/PreferencePane/AgentLink/AgentCalls.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "Platform/plist/Value.h"

namespace prefpane {

class QBDaemonProxy {
 public:
  QBDaemonProxy(AgentCalls& bus, std::string owner);

  // Whether the agent of this link still holds its name.
  bool validConnection() const;
  const std::string& owner() const { return owner_; }

  std::vector<plist::Dictionary> getDeviceInfoList();
  std::optional<plist::Dictionary> getDeviceInfoByPid(std::uint32_t pid);
  plist::Dictionary getDeviceSettingsUnitId(std::uint32_t pid, std::uint32_t unitId);
  // nullopt: the agent gave no answer.
  std::optional<plist::Dictionary> getDeviceSettingsUnitIdIfAnswered(std::uint32_t pid, std::uint32_t unitId);
  void setDeviceSettingsUnitIdSettings(std::uint32_t pid, std::uint32_t unitId, const plist::Dictionary& settings);
  // Waits until the agent has taken them (a reader on another connection then finds them).
  void setDeviceSettingsUnitIdSettingsAndWait(std::uint32_t pid, std::uint32_t unitId,
                                              const plist::Dictionary& settings);
  plist::Dictionary getDeviceSettingsUnitIdForAppPathForSettingsGroup(std::uint32_t pid, std::uint32_t unitId,
                                                                      const std::string& appPath,
                                                                      const std::string& group);
  void setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroup(std::uint32_t pid, std::uint32_t unitId,
                                                                 const plist::Dictionary& settings,
                                                                 const std::string& appPath, const std::string& group);
  void setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroupRefreshContext(std::uint32_t pid,
                                                                               std::uint32_t unitId,
                                                                               const plist::Dictionary& settings,
                                                                               const std::string& appPath,
                                                                               const std::string& group,
                                                                               std::int32_t context);
  plist::Dictionary getDefaultDeviceSettings(std::uint32_t pid);
  std::string getDaemonVersion();
  // A round trip after every call made before it: true once the agent answered it within
  // `bound` (the agent has then taken the calls sent before, one-way ones too).
  bool confirmDeliveryWithin(std::chrono::milliseconds bound);
  bool thereArePendingUpdates();
  void notifyPendingUpdates();
  void removeRestartRequiredNotification();
  bool isDeveloperMode();
  // One-way: the results come as plug-in install notifications.
  void installPlugins(const plist::Array& requests);
  bool didAutomaticallySignout();
  // Connected devices this product does not serve: decimal product id -> name.
  plist::Dictionary getHalvetDeviceInfoList();
  plist::Dictionary getNewNonBrivelDeviceInfoList();
  // The connected devices the successor product serves.
  plist::Array getVelmoraDeviceInfoList();
  bool systemRestartIsRequired();
  std::int64_t activeCampaign();
  // The agent downloads and installs the successor product.
  void downloadBrivelNewSoftwareInstaller();
  std::optional<plist::Dictionary> getPluginInfoAtIndexWithModelId(std::int32_t index, std::uint32_t modelId);
  void checkPackageUpdateForDeviceIdForExtendedModelId(std::uint32_t pid, std::uint32_t extendedModelId);
  // The host channel the connected device is paired on; -1 without such a device.
  std::int32_t getPairedHostIndexForPidUnitId(std::uint32_t pid, std::uint32_t unitId);
  // The speed in the device's own resolution units; 0 when it has no pointer-speed feature.
  std::uint16_t convertedSpeedForModelIdUnitId(std::int32_t speed, std::uint32_t pid, std::uint32_t unitId);
  void checkAccessibility(std::int32_t occasion);
  // The plug-in of an application ({"pluginGUID": ...}); nullopt when none names it.
  std::optional<plist::Dictionary> getPluginInfoForApplicationPath(const std::string& applicationPath);
  // Whether an application of the plug-in is here (2) and the device has its profile (3);
  // 0 or 1 otherwise, and 0 when the call failed.
  std::int32_t isPluginInstalledForModelIdUnitIdMatchGUID(const std::string& pluginGUID, std::uint32_t modelId,
                                                          std::uint32_t unitId, bool matchGUID);
  // A plug-in's manifest for a device model, and its languages folder; nullopt when unknown.
  std::optional<std::string> getManifestFilePathForModelIdManifestNamePluginGUID(std::uint32_t modelId,
                                                                                 const std::string& manifestName,
                                                                                 const std::string& pluginGUID);
  std::optional<std::string> languagesFolderForPluginGUID(const std::string& pluginGUID);
  // The agent loads that plug-in again for the device model and application.
  void reloadPluginWithModelIdWithExecutablePath(const std::string& pluginGUID, std::uint32_t modelId,
                                                 const std::string& applicationPath);
  // The agent puts the plug-in's own assignments of the application's profile back.
  void restorePluginAssignmentsToDefaultForModelIdUnitIdPluginApplicationPath(std::uint32_t modelId,
                                                                             std::uint32_t unitId,
                                                                             const std::string& pluginGUID,
                                                                             const std::string& applicationPath);
  // The agent's default parameters of a task; nullopt when it has none.
  std::optional<plist::Dictionary> defaultAssignmentDataForTask(std::int32_t taskId);
  // One-way: the agent gathers the Bluetooth environment and sends it with the report.
  void sendBluetoothReportWithDictionary(const plist::Dictionary& report);
  // A connected device of that product and unit is on the USB bus.
  bool isUSBCableAttachedForDeviceWithUnitId(std::uint32_t pid, std::uint32_t unitId);
  // The device's package folder; empty when the agent has none.
  std::string getPackagePathForDeviceIdForExtendedModelId(std::uint32_t pid, std::uint32_t extendedModelId);
  // The new-software campaign: whether the device takes part, the successor's install
  // state, the campaign's texts per device (none: the agent has no such text).
  bool isCampaignDevice(std::uint32_t pid);
  bool isNewSoftwareInstalled();
  bool isNewSoftwareUninstalled();
  bool forceShowDialogAgain();
  std::optional<std::string> titleTextForDevice(std::uint32_t pid);
  std::optional<std::string> infoTextForDevice(std::uint32_t pid);
  std::optional<std::string> imagePathForDevice(std::uint32_t pid);
  std::optional<std::string> cancelButtonTextForDevice(std::uint32_t pid);
  std::optional<std::string> okButtonTextForDevice(std::uint32_t pid);
  // The device's application profiles ("name", "path"); empty for a device the agent does not know.
  plist::Array getProfilesListForPidUnitId(std::uint32_t pid, std::uint32_t unitId);
  // nullopt: the agent gave no answer.
  std::optional<plist::Array> getProfilesListForPidUnitIdIfAnswered(std::uint32_t pid, std::uint32_t unitId);
  // An application profile added to or removed from the device; whether the agent did it.
  bool addProfileForPidUnitIdWithNameWithBundleIdWithAppPath(std::uint32_t pid, std::uint32_t unitId,
                                                             const std::string& name, const std::string& bundleId,
                                                             const std::string& appPath);
  bool removeProfileForPidUnitIdWithAppPath(std::uint32_t pid, std::uint32_t unitId, const std::string& appPath);

  // The More Settings pages' commands; each waits for the agent's answer, so what a page
  // asks next (on any connection) finds it done.
  void toggleMuteMicrophoneNotification(bool show);
  void enableLoggingWithOptions(bool on, std::uint32_t options);
  // The logs since that time (seconds since 1970) are collected onto the user's desktop.
  void collectLogsFromDate(double secondsSince1970);
  void installPendingUpdates();
  void checkCorvMgrUpdates();
  void enableDeveloperMode(bool on);
  bool IsRequestsQueueEmpty();

  // Account requests (QBDaemonProxy+Account.cpp). Each is sent without waiting: the agent
  // answers later with the account message under the request id, addressed to this
  // connection. True when the request went out.
  bool SSOValidateLogin(const std::string& request);
  bool SSOGetInfo(const std::string& request);
  bool SSOSignOutManualAction(const std::string& request, bool manual);
  bool SSOResend(const std::string& request);
  bool SSOListBackUps(const std::string& request);
  bool SSODeleteBackUpAtPathWithRequest(const std::string& path, const std::string& request);
  bool SSORestoreBackUpForDeviceSerialPathRequest(std::uint32_t pid, std::uint32_t unitId, const std::string& path,
                                                  const std::string& request);
  bool SSOStoreBackUpForDeviceSerialReasonRequest(std::uint32_t pid, std::uint32_t unitId, std::uint32_t reason,
                                                  const std::string& request);
  bool SSOSettingsChangedForDeviceSerialResetRequest(std::uint32_t pid, std::uint32_t unitId, bool reset,
                                                     const std::string& request);
  bool SSOSignInWithWebSSOCodeVerifierChallangeRequest(const std::string& code, const std::string& verifier,
                                                       const std::string& challenge, const std::string& request);
  void SSORequestCancelOperation(const std::string& request);
  // Whether a user is signed in; false when the agent cannot be asked.
  bool SSOIsUserLoggedIn();
  // The agent's account cache; empty when nobody is signed in or the agent cannot be asked.
  plist::Dictionary SSOCachedAccountInfo();
  void setAutomaticallySignout(bool on);
  void resetNotificationEntryForKey(const std::string& key);

 private:
  // An account request, sent without waiting for the agent.
  bool accountRequest(const char* method, const AgentCalls::Writer& write);
  // Runs one call; false (logged) when it failed.
  bool invoke(const char* interface, const char* method, const AgentCalls::Writer& write,
              const AgentCalls::Reader& read, bool oneway);
  // A call without arguments whose result is a boolean (of the access interface unless
  // another is named); false when it failed.
  bool boolResult(const char* method, const char* interface = ipc::DaemonAccessClient::kInterface);
  std::optional<std::string> newSoftwareText(const char* method, std::uint32_t pid);
  plist::Dictionary dictionaryResult(const char* method);
  // A call whose result is an array in a variant; empty when it failed.
  plist::Array arrayResult(const char* method, const AgentCalls::Writer& write);
  // nullopt when it failed; an answer that is no array is the empty array.
  std::optional<plist::Array> arrayResultIfAnswered(const char* method, const AgentCalls::Writer& write);
  void sendDeviceSettings(std::uint32_t pid, std::uint32_t unitId, const plist::Dictionary& settings, bool oneway);

  AgentCalls& bus_;
  std::string owner_;
};

}  // namespace prefpane
