#pragma once
// A downloaded device record (the remote settings) made fit for this computer, with the
// device's present settings (the local settings) at hand: the per-unit settings go; task
// classes adapt their assignment data; application profiles are resolved against the
// applications installed here (moved when found elsewhere on the system's file system,
// else left out and explained under "missingProfiles"); profiles of applications whose
// plug-in must first be installed wait for the plug-in installer's answers; profiles that
// exist only here are kept. Runs on the agent's main loop.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Platform/desktop/DesktopEntry.h"
#include "Mac/Daemon/devices/AgentDeviceManagerAccess.h"
#include "Mac/Daemon/backup/PluginInstaller.h"
#include "Platform/ipc/NotificationCenter.h"
#include "Platform/plist/Value.h"
#include "Platform/runloop/RunLoop.h"

class QBActionRegistry;

namespace agent {

inline constexpr const char* SSOMissingProfilesKey = "missingProfiles";
inline constexpr const char* SSOImportedNativeProfilesKey = "importedNativeProfiles";
inline constexpr const char* kPluginInstallNotificationImport =
    "com.corvane.manager.brivel.plugin_install_notification.import";
inline constexpr const char* kSSOMessagingNotification = "com.corvane.manager.sso.messaging";

class QBSSOImportFilter {
 public:
  // What the filter reaches outside the two records.
  struct Services {
    runloop::RunLoop* loop = nullptr;  // the main loop: installer answers and their time limit
    ipc::NotificationCenter* notifications = nullptr;
    PluginInstaller* installer = nullptr;
    // The GUID of the plug-in the host knows for an application path.
    std::function<std::optional<std::string>(const std::string& applicationPath)> pluginForApplication;
    std::function<void(const std::string& guid)> enablePlugin;
    // Replacement assignment data of a task for this computer, or the null value to keep it
    // (the agent's: registeredImportAction over its task registry); without one every
    // task's data is kept.
    std::function<plist::Value(std::int32_t taskId, const plist::Value& data)> importAction;
    corv::DesktopEntryDirectories applications = corv::DesktopEntryDirectories::fromEnvironment();
    // The system's file systems: an application found by its bundle id counts only there.
    std::vector<std::filesystem::path> systemVolumes{"/", "/usr"};
    std::string locale = corv::messagesLocaleName();
    // How long each plug-in's installation may take before its answer counts as a failure.
    runloop::Duration answerTimePerPlugin = std::chrono::seconds(30);
  };

  // Null when there are no remote settings.
  static std::unique_ptr<QBSSOImportFilter> newSsoImportFilterWithLocalSettings(
      const plist::Dictionary& localSettings, const std::optional<plist::Dictionary>& remoteSettings,
      AgentDeviceManagerAccess::DeviceObject& device, const std::string& operationToken, Services services);
  ~QBSSOImportFilter();
  QBSSOImportFilter(const QBSSOImportFilter&) = delete;
  QBSSOImportFilter& operator=(const QBSSOImportFilter&) = delete;

  // Filters at once; `done` is called exactly once: with true before this returns when no
  // plug-in must be installed, else later on the loop, true when every installation
  // succeeded and false when one failed or did not answer in time.
  void importSettingsWithBlock(std::function<void(bool)> done);
  const plist::Dictionary& filteredDictionary() const { return resultDict; }
  const plist::Dictionary& explanationDictionary() const { return explanation; }

  // The models whose profiles may be backed by plug-ins, and the plug-ins a restore installs.
  static bool isPluginSupportedModel(std::uint32_t modelId);
  // What the task class `registry` holds for `taskId` makes of imported data; null: keep it.
  static plist::Value registeredImportAction(const QBActionRegistry& registry, std::int32_t taskId,
                                             const plist::Value& data);
  static bool isInstallablePlugin(const std::string& guid);
  // The bundle id of the newest installed release of an application whose id changes with
  // its release; any other id unchanged.
  std::string findNewerApplicationWithBundleID(const std::string& bundleId) const;
  bool isApplicationOnSystemVolume(const std::filesystem::path& path) const;

 private:
  QBSSOImportFilter(plist::Dictionary local, plist::Dictionary remote, AgentDeviceManagerAccess::DeviceObject& device,
                    std::string token, Services services);

  void processAssignmentData(plist::Dictionary& settings) const;
  void processAssignmentDataWithArray(plist::Array& values) const;
  void verifyRemoteProfiles();
  void processHostedProfiles();
  void keepLocalProfiles();
  void subscribeToPluginInstallerNotifications(bool subscribe);
  void pluginInstallerNotification(const plist::Dictionary& userInfo);
  void finishInstallation();
  plist::Dictionary* resultProfiles();
  std::optional<std::filesystem::path> installedApplication(const std::string& bundleId) const;

  std::set<std::string> pluginsToInstall;  // GUID texts: lower-case, so text order is byte order
  std::set<std::string> answeredPlugins;
  bool subscribingToPluginInstallerNotifications = false;
  std::uint32_t successNotificationsReceived = 0;
  std::uint32_t errorNotificationsReceived = 0;
  plist::Dictionary remoteDict;
  plist::Dictionary localDict;
  AgentDeviceManagerAccess::DeviceObject& device;
  plist::Dictionary explanation;
  plist::Dictionary pluginBackedProfilesDict;
  std::string operationToken;
  plist::Dictionary resultDict;
  std::function<void(bool)> importBlock;
  Services services;
  ipc::ObserverId observer{};
  runloop::SourceRef answerDeadline;
  bool finished = false;
};

}  // namespace agent
