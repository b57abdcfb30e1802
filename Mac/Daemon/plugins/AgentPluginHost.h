#pragma once
// The agent's side of the application plug-in host: what the application delegate's
// plug-in category does. It initialises the host's facade with the two plug-in folders,
// runs the host's WebSocket server only while a connected device has an application
// profile whose plug-in needs it, answers every callback of the host (through
// PluginManagerEventHandlerProxy), registers the plug-ins that live inside the agent for
// device profiles, watches the SDK plug-ins folder while the server runs, installs plug-ins
// through the plug-in installer's bridge and turns each installation result into the
// plug-in's application profiles on the matching device.
//
// Everything runs on the agent's main loop, except the brush-size keys of a plug-in's
// generic response, which arrive on the host's server thread and only queue key events.
// Results of an installation count only when they come from the installer this host
// started, or are its own stand-in results for plug-ins that need no installer; an
// installation notification posted by anyone else changes nothing.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CrossPlatform/plugin_manager/src/PluginFolders.h"
#include "CrossPlatform/plugin_manager/src/PluginManager.h"
#include "Mac/Common/OtherAdditions/AgentNotifications.h"
#include "Mac/Daemon/plugins/PluginManagerServerQueries.h"
#include "Mac/Common/OtherAdditions/PluginProfileLists.h"
#include "Mac/Daemon/features/DeviceNotificationCenter.h"
#include "Mac/Daemon/plugins/BrowserPluginServices.h"
#include "Mac/Daemon/plugins/NativePluginClasses.h"
#include "Mac/Daemon/plugins/PluginManagerEventHandlerProxy.h"
#include "Mac/Daemon/plugins/PlugsetterBridge.h"
#include "Platform/ipc/NotificationCenter.h"
#include "Platform/runloop/RunLoop.h"

class ActionInjector;
class LiveDeviceObjects;
class QBSettingsManager;

class QBDravikDevice;
class PluginFolderMonitor;

namespace agent {

inline constexpr const char* kPluginHostLogTag = "YMApplicationDelegate+PluginManager";
inline constexpr const char* kToolOptionsChangedNotification = "com.corvane.manager.daemon.tool.options.changed";
inline constexpr const char* kPluginRequestInstallNotification = "com.corvane.pluginRequestInstallNotification";
inline constexpr const char* kUpdateBadgeOnUINotification = "updateBadgeOnUI";
inline constexpr const char* kSettingsWindowBundleId = "com.corvane.Corv-Brivel";

using NativePluginKind = plugin_profile_lists::NativePluginKind;

class AgentPluginHost : public PluginManagerServerQueries, public PluginManagerDelegate {
 public:
  struct Context {
    runloop::RunLoop* loop = nullptr;
    ipc::NotificationCenter* notifications = nullptr;  // distributed notifications
    PluginManager* manager = nullptr;
    // The live device objects of the agent's device manager: the devices whose profiles,
    // dials and keyboards the host serves (required: a host is not made without them).
    std::shared_ptr<LiveDeviceObjects> devices;
    PluginFolders folders;
    PlugsetterBridge::Programs installer;
    // The global settings, and a write of some of their entries (through the settings
    // interface, which re-applies them to the devices); unset, both go to the host's store.
    std::function<plist::Dictionary()> globalSettings;
    std::function<void(const plist::Dictionary& entries)> writeGlobalSettings;
    // Whether the settings window runs, bringing the running one forward with its windows,
    // and its launch with arguments.
    std::function<bool()> settingsWindowRunning;
    std::function<bool()> activateSettingsWindow;
    std::function<bool(const std::vector<std::string>& arguments)> launchSettingsWindow;
    // The bundle identifier (desktop file id) of the application at an executable path.
    std::function<std::optional<std::string>(const std::string& path)> bundleIdentifierOf;
    // What the browser plug-ins inside the agent use of the desktop (the system's, with
    // the idle time handed here, when its loop is unset), and the plug-in object inside
    // the agent for a native application (the agent's own plug-ins, made from the classes
    // the host is handed, when unset). Its idle time is required: a context without one is
    // refused (std::invalid_argument).
    BrowserPluginServices nativePluginServices;
    std::function<std::unique_ptr<PluginManager::INativePlugin>(NativePluginKind, const GUID&)> makeNativePlugin;
    // Delays: the stand-in result of an installation that needs no installer, the release
    // of a stateful dial press, the coalescing of folder changes.
    runloop::Duration fakeInstallDelay = std::chrono::seconds(3);
    runloop::Duration pressReleaseDelay = std::chrono::milliseconds(100);
    runloop::Duration folderLatency = std::chrono::seconds(1);
  };

  // `settings` is the agent's store (it outlives the host): the devices' profiles the host
  // reads, and the global settings unless the context reads and writes them otherwise.
  // `keys` (the agent's action injector, which outlives the host too) is where the brush-size
  // keys and the browser plug-ins' shortcuts go. The host follows the devices and their
  // profiles on `deviceNotifications` (the device objects' centre, which outlives it). The
  // agent's own browser and injection plug-ins are made from `classes`.
  AgentPluginHost(Context context, QBSettingsManager& settings, ActionInjector& keys,
                  DeviceNotificationCenter& deviceNotifications, NativePluginClasses classes);
  ~AgentPluginHost() override;

  // ---- life cycle (the application delegate's) ----
  void initPluginManager() override;
  void uninitPluginManager() override;
  void startPluginManagerIfNeeded() override;
  void startPluginManagerIfNeededDeveloperMode(bool developerMode) override;
  void stopPluginManagerIfNeeded(bool force) override;
  void stopPluginManagerIfNeededForceClose(bool developerMode, bool force) override;
  bool webSocketsServerRequired(bool developerMode);
  void ensurePluginManagerStartWithExecutablePath(const std::string& guid, const std::optional<std::string>& path);
  bool pluginManagerInitialized() const { return pluginManagerInitialized_; }

  // ---- native plug-ins ----
  void registerNativePluginIfNeeded(const std::string& applicationPath);
  void unregisterPluginIfNeeded(const std::string& applicationPath);
  GUID nonNativePluginGUID(const std::string& applicationPath);
  // The served application whose Desktop Entry the executable is; none when no plug-in
  // inside the agent serves it.
  const plugin_profile_lists::NativePluginApplication* nativePluginApplicationOf(
      const std::string& applicationPath) const;

  // ---- records of plug-in notices in the global settings ----
  void rememberPluginNotificationAlreadyPresentedFor(const std::string& subject, const std::string& key,
                                                     bool presented);
  void removePluginNotificationRecordFor(const std::string& subject);

  // ---- settings interface ----
  void requestInstallPlugins() override;
  void installPlugins(const plist::Array& plugins) override;
  void installPluginsWithNotificationName(const plist::Array& plugins, const std::string& notificationName) override;
  void removeNonWhiteListedMirellePlugins() override;
  // An installation notification from the bus: results are taken where they arise.
  void pluginInstallerNotificationFromBus(const plist::Dictionary& userInfo) override;

  // ---- installation ----
  static bool isNativeNoInstallNeededPlugin(const std::string& guid);
  void fakePluginInstall(const plist::Dictionary& plugin);
  // One installation result of this host's own (the installer's line, its failure, or a
  // stand-in result).
  void pluginInstallerNotification(const plist::Dictionary& userInfo);
  // The application profiles of a plug-in on a device of a model of the profile family;
  // the path of the last profile added, none when none was added.
  std::optional<std::string> createProfileForGuid(const std::string& guid, QBDravikDevice& device,
                                                  const plist::Dictionary& attributes);

  // ---- folder monitor ----
  void startExternalPluginsDirectoryMonitor();
  void stopExternalPluginsDirectoryMonitor();
  void directoryMonitorCallback(const std::vector<std::string>& paths);
  bool folderMonitorRunning() const { return static_cast<bool>(folderMonitor_); }

  // ---- the host's callbacks (PluginManagerDelegate) ----
  bool PluginRegisteredWithApplicationPath(const std::string& path, std::uint32_t pid, const GUID& guid) override;
  void SetRatchetMode(bool ratchet) override;
  std::string TaskIdForModelIdUnitIdEventForApplication(std::uint32_t modelId, std::uint32_t unitId, int event,
                                                        const std::string& path) override;
  void ExecuteTaskForModelIdUnitIdTaskIdVantorEventGestureStateSlotRatchet(std::uint32_t modelId,
                                                                           std::uint32_t unitId,
                                                                           std::uint32_t taskId, int event,
                                                                           int gestureState, std::int32_t slot,
                                                                           std::int32_t ratchet) override;
  void ExecuteTaskNameForPluginGUID(const std::string& taskName, const GUID& guid) override;
  void handleBrushSizeChange() override;
  std::vector<PluginManager::EventHandler::ToolOptionEnabled> ToolOptionsEnabledArrayForModelIdUnitIdApplicationPathToolName(
      std::uint32_t modelId, std::uint32_t unitId, const std::string& path, const std::string& toolName) override;
  std::vector<std::string> pluginFlags(const GUID& guid) override;
  void updateProfileForApplicationpathPIDGUID(const std::string& path, std::uint32_t pid, const GUID& guid);

  // The flags file of the SDK folder ("flags.json").
  std::string flagsFilePath() const;
  PlugsetterBridge& installerBridge() { return bridge_; }

 private:
  bool developerModeSetting() const;
  void onDravikDeviceConnected(const plist::Dictionary& userInfo);
  void onDravikDeviceDisconnected(const plist::Dictionary& userInfo);
  void toolOptionsChanged(const ipc::Notification& notification);
  void installerResult(const std::string& name, const plist::Dictionary& userInfo);
  void postInstallResult(const std::string& name, const plist::Dictionary& userInfo);
  static bool isAgentWhiteListed(const std::string& guid);

  Context context_;
  QBSettingsManager& settings_;
  ActionInjector& keys_;
  DeviceNotificationCenter& deviceNotifications_;
  PluginManager& manager_;
  std::unique_ptr<PluginManagerEventHandlerProxy> proxy_;
  bool pluginManagerInitialized_ = false;
  std::vector<DeviceNotificationCenter::ObserverId> deviceObservers_;
  DeviceNotificationCenter::ObserverId profileRemovedObserver_ = 0;
  DeviceNotificationCenter::ObserverId deviceArrivedObserver_ = 0;
  bool stoppedOnPurpose_ = false;  // a forced stop: only an explicit start starts it again
  ipc::ObserverId toolOptionsObserver_ = ipc::kNoObserver;
  bool toolOptionsObserved_ = false;
  std::unique_ptr<PluginFolderMonitor> folderMonitor_;
  PlugsetterBridge bridge_;
  std::vector<runloop::SourceRef> pendingTimers_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace agent
