// The life cycle of the host's server, its observers, the plug-ins inside the agent and the
// records of plug-in notices.

#include "Mac/Daemon/plugins/AgentPluginHost.h"

#include <filesystem>
#include <stdexcept>

#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/Utils/AgentLog.h"
#include "Mac/Daemon/Utils/PluginGUIDText.h"
#include "Mac/Daemon/devices/LiveDeviceObjects.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "CrossPlatform/plugin_manager/src/LightroomPlugin.h"
#include "Mac/Daemon/plugins/BrowserPlugin.h"
#include "Mac/Daemon/plugins/NativeInjectionPlugin.h"
#include "Mac/Daemon/plugins/PluginFolderMonitor.h"
#include "Mac/Daemon/plugins/PluginHostTables.h"
#include "Platform/ipc/LogText.h"

namespace agent {

namespace {

using namespace plugin_host_tables;

#define GLUE_LOG(level, ...) ::agent::agentLog(kPluginHostLogTag, level, __VA_ARGS__)

constexpr const char* kDeveloperModeOn = "DeveloperModeOn";
constexpr const char* kPluginNotificationPresented = "pluginNotificationPresented";
constexpr const char* kInstallNotificationPresented = "InstallNotificationPresented";

}  // namespace

AgentPluginHost::AgentPluginHost(Context context, QBSettingsManager& settings, ActionInjector& keys,
                                 DeviceNotificationCenter& deviceNotifications, NativePluginClasses classes)
    : PluginManagerServerQueries(*context.manager),
      context_(std::move(context)),
      settings_(settings),
      keys_(keys),
      deviceNotifications_(deviceNotifications),
      manager_(*context_.manager),
      bridge_(
          *context_.loop, context_.installer,
          [this](const std::string& name, const plist::Dictionary& userInfo) { installerResult(name, userInfo); },
          [](int level, const std::string& line) { GLUE_LOG(level, "%s", line.c_str()); }) {
  if (!context_.devices) throw std::invalid_argument("the plug-in host needs the device manager's live objects");
  if (!context_.globalSettings)
    context_.globalSettings = [&settings] { return settings.accessGlobalSettings(); };
  if (!context_.writeGlobalSettings)
    context_.writeGlobalSettings = [&settings](const plist::Dictionary& entries) {
      settings.updateGlobalSettings(entries);
    };
  if (!context_.nativePluginServices.secondsIdle)
    throw std::invalid_argument("the plug-in host needs the user's idle time");
  // A host made without the rest of the agent's services (tests, benchmarks) checks no
  // selection.
  if (!context_.nativePluginServices.loop)
    context_.nativePluginServices =
        BrowserPluginServices::system(*context_.loop, nullptr, std::move(context_.nativePluginServices.secondsIdle));
  context_.nativePluginServices.devices = context_.devices;
  if (!context_.makeNativePlugin)
    context_.makeNativePlugin = [services = context_.nativePluginServices, &keys, clock = manager_.clock(), classes](
                                    NativePluginKind kind,
                                    const GUID& guid) -> std::unique_ptr<PluginManager::INativePlugin> {
      switch (kind) {
        case NativePluginKind::kBrowser:
          return std::make_unique<BrowserPlugin>(guid, classes.browsers, services, keys);
        case NativePluginKind::kInjection:
          return std::make_unique<NativeInjectionPlugin>(guid, classes.injections);
        case NativePluginKind::kLightroom:
          return std::make_unique<LightroomPlugin>(clock);
        case NativePluginKind::kNone:
          break;
      }
      return nullptr;
    };
}

AgentPluginHost::~AgentPluginHost() {
  *alive_ = false;
  for (auto& timer : pendingTimers_)
    if (timer) timer->cancel();
  if (pluginManagerInitialized_) stopPluginManagerIfNeededForceClose(false, true);
  if (profileRemovedObserver_) deviceNotifications_.removeObserver(profileRemovedObserver_);
}

bool AgentPluginHost::developerModeSetting() const { return context_.globalSettings().getBool(kDeveloperModeOn); }

// ---- life cycle ----------------------------------------------------------------------

void AgentPluginHost::initPluginManager() {
  if (proxy_) return;
  proxy_ = std::make_unique<PluginManagerEventHandlerProxy>(this);
  manager_.Initialize(context_.folders.plugins, proxy_.get(), context_.folders.sdk);
  // A profile removed from a device may have been the last one that needed the server.
  profileRemovedObserver_ = deviceNotifications_.addObserver(
      kProfileRemovedNotification,
      [this](const std::string&, QBDravikDevice*, const plist::Dictionary&) { stopPluginManagerIfNeeded(false); });
  // The devices there at the start are read after the launch asked whether the server is
  // needed: a device whose profile needs it starts it when it arrives, unless the server
  // was stopped on purpose (the session went inactive, the agent ends).
  deviceArrivedObserver_ = deviceNotifications_.addObserver(
      kDeviceConnectedNotification, [this](const std::string&, QBDravikDevice*, const plist::Dictionary&) {
        if (!pluginManagerInitialized_ && !stoppedOnPurpose_) startPluginManagerIfNeededDeveloperMode(developerModeSetting());
      });
}

void AgentPluginHost::uninitPluginManager() {
  if (profileRemovedObserver_) deviceNotifications_.removeObserver(profileRemovedObserver_);
  profileRemovedObserver_ = 0;
  if (deviceArrivedObserver_) deviceNotifications_.removeObserver(deviceArrivedObserver_);
  deviceArrivedObserver_ = 0;
  // The host keeps its pointer to the proxy: the proxy stays, answering neutrally.
  if (proxy_) proxy_->detach();
}

void AgentPluginHost::startPluginManagerIfNeeded() {
  stoppedOnPurpose_ = false;
  startPluginManagerIfNeededDeveloperMode(developerModeSetting());
}

void AgentPluginHost::startPluginManagerIfNeededDeveloperMode(bool developerMode) {
  if (pluginManagerInitialized_) {
    GLUE_LOG(2, "Plugin Manager already started!");
    return;
  }
  if (!webSocketsServerRequired(developerMode)) return;
  manager_.StartServer();
  DeviceNotificationCenter& center = deviceNotifications_;
  deviceObservers_.push_back(center.addObserver(
      kDeviceDisconnectedNotification,
      [this](const std::string&, QBDravikDevice*, const plist::Dictionary& info) { onDravikDeviceDisconnected(info); }));
  deviceObservers_.push_back(center.addObserver(
      kDeviceConnectedNotification,
      [this](const std::string&, QBDravikDevice*, const plist::Dictionary& info) { onDravikDeviceConnected(info); }));
  if (context_.notifications) {
    toolOptionsObserver_ = context_.notifications->addObserver(
        kToolOptionsChangedNotification, *context_.loop,
        [this](const ipc::Notification& notification) { toolOptionsChanged(notification); });
    toolOptionsObserved_ = true;
  }
  startExternalPluginsDirectoryMonitor();
  pluginManagerInitialized_ = true;
}

void AgentPluginHost::stopPluginManagerIfNeeded(bool force) {
  stopPluginManagerIfNeededForceClose(developerModeSetting(), force);
}

void AgentPluginHost::stopPluginManagerIfNeededForceClose(bool developerMode, bool force) {
  if (force) stoppedOnPurpose_ = true;
  if (!pluginManagerInitialized_) {
    GLUE_LOG(2, "Plugin Manager already stopped!");
    return;
  }
  if (!force && webSocketsServerRequired(developerMode)) {
    GLUE_LOG(2, "-- We still need the web sockets server.");
    return;
  }
  manager_.StopServer();
  for (auto id : deviceObservers_) deviceNotifications_.removeObserver(id);
  deviceObservers_.clear();
  if (toolOptionsObserved_) context_.notifications->removeObserver(toolOptionsObserver_);
  toolOptionsObserved_ = false;
  stopExternalPluginsDirectoryMonitor();
  pluginManagerInitialized_ = false;
}

bool AgentPluginHost::webSocketsServerRequired(bool developerMode) {
  bool required = false;
  GLUE_LOG(2, developerMode ? "-- We are in developer mode." : "-- We are not in developer mode.");
  for (const auto& device : context_.devices->all()) {
    for (const plist::Value& entry : device->profilesList()) {
      const plist::Dictionary* profile = entry.asDict();
      if (!profile || !profile->contains("pluginGUID")) continue;
      const std::string text = profile->getString("pluginGUID");
      if (text == "NA") continue;  // a profile without a plug-in
      try {
        const GUID guid = GUID::FromString(text);
        if (!developerMode) {
          if (!manager_.isWhiteListedPluginGUID(guid)) {
            GLUE_LOG(3, "         -- This profile is NOT whitelisted!");
            continue;
          }
          if (isHostedProfile(guid)) {
            GLUE_LOG(2, "         -- This is a HOSTED plugin. It requires the port to be open.");
            required = true;
            break;
          }
        } else {
          if (isHostedProfile(guid)) {
            GLUE_LOG(2, "         -- This is a HOSTED plugin. It requires the port to be open.");
            required = true;
            break;
          }
          PluginManager::PluginInfo info;
          if (manager_.HasPluginWithExecutablePath(profile->getString("path"), info) && !info.native) {
            GLUE_LOG(2, "         -- This is an SDK plugin. It requires the port to be open.");
            required = true;
            break;
          }
        }
      } catch (const GUID::Exception&) {
        GLUE_LOG(0, "      -- Error checking profiles. Keep going...");
      }
    }
  }
  if (!required) GLUE_LOG(2, "-- No device was found to require the port to be open.");
  return required;
}

void AgentPluginHost::ensurePluginManagerStartWithExecutablePath(const std::string& guid,
                                                                 const std::optional<std::string>& path) {
  const auto& hosted = hostedPluginList();
  bool start = std::find(hosted.begin(), hosted.end(), guid) != hosted.end();
  if (!start && manager_.isDeveloperMode() && path) {
    PluginManager::PluginInfo info;
    start = manager_.HasPluginWithExecutablePath(*path, info) && !info.native;
  }
  if (!start) {
    GLUE_LOG(2, "-- Plugin GUID %s is not a hosted plugin.", ipc::quotedForLog(guid).c_str());
    return;
  }
  startPluginManagerIfNeeded();
}

// ---- observers -----------------------------------------------------------------------

void AgentPluginHost::onDravikDeviceConnected(const plist::Dictionary& userInfo) {
  if (static_cast<std::uint32_t>(userInfo.getInteger("device_id")) != kDialKeyboardModelId) return;
  manager_.EnableDeveloperMode(developerModeSetting());
  manager_.DeviceConnected(kDialKeyboardModelId, true);
}

void AgentPluginHost::onDravikDeviceDisconnected(const plist::Dictionary& userInfo) {
  if (static_cast<std::uint32_t>(userInfo.getInteger("device_id")) != kDialKeyboardModelId) return;
  manager_.DeviceConnected(kDialKeyboardModelId, false);
}

void AgentPluginHost::toolOptionsChanged(const ipc::Notification& notification) {
  const std::string path = notification.userInfo.getString("path");
  if (path.empty()) return;
  manager_.ToolOptionsChanged(path);
}

// ---- plug-ins inside the agent -------------------------------------------------------

const plugin_profile_lists::NativePluginApplication* AgentPluginHost::nativePluginApplicationOf(
    const std::string& applicationPath) const {
  const std::optional<std::string> id =
      context_.bundleIdentifierOf ? context_.bundleIdentifierOf(applicationPath) : std::nullopt;
  const auto* application = id ? nativePluginApplicationForDesktopId(*id) : nullptr;
  return application && application->kind != NativePluginKind::kNone ? application : nullptr;
}

void AgentPluginHost::registerNativePluginIfNeeded(const std::string& applicationPath) {
  const auto* application = nativePluginApplicationOf(applicationPath);
  if (!application) return;
  if (manager_.HasRegisteredPluginWithExecutablePath(applicationPath)) {
    GLUE_LOG(3, "Native plugin: %s is ALREADY registered.", applicationPath.c_str());
    // The current tool option stays within the options the user selected.
    if (application->kind == NativePluginKind::kLightroom) manager_.ToolOptionsChanged(applicationPath);
    return;
  }
  const GUID guid = GUID::FromString(application->guid);
  std::unique_ptr<PluginManager::INativePlugin> plugin = context_.makeNativePlugin(application->kind, guid);
  if (!plugin) return;
  // The host takes the object when it answers true.
  if (manager_.RegisterNativePlugin(guid, applicationPath, plugin.get())) plugin.release();
}

void AgentPluginHost::unregisterPluginIfNeeded(const std::string& applicationPath) {
  if (!manager_.HasRegisteredPluginWithExecutablePath(applicationPath)) {
    GLUE_LOG(3, "plugin: %s is ALREADY unregistered.", applicationPath.c_str());
    return;
  }
  const auto* application = nativePluginApplicationOf(applicationPath);
  if (application && application->kind == NativePluginKind::kBrowser)
    manager_.UnregisterNativePlugin(GUID::FromString(application->guid));
  else
    manager_.EnablePlugin(nonNativePluginGUID(applicationPath), false);
}

GUID AgentPluginHost::nonNativePluginGUID(const std::string& applicationPath) {
  PluginManager::PluginInfo info;
  info.pluginGUID = GUID(GUID::Bytes{});
  manager_.HasPluginWithExecutablePath(applicationPath, info);
  return info.pluginGUID;
}

// ---- records of notices --------------------------------------------------------------

void AgentPluginHost::rememberPluginNotificationAlreadyPresentedFor(const std::string& subject, const std::string& key,
                                                                    bool presented) {
  const plist::Dictionary global = context_.globalSettings();
  plist::Dictionary records;
  if (const plist::Dictionary* stored = global.getDict(kPluginNotificationPresented)) records = *stored;
  plist::Dictionary notice;
  if (const plist::Dictionary* stored = records.getDict(key)) notice = *stored;
  notice.set(subject, presented);
  records.set(key, notice);
  context_.writeGlobalSettings(plist::Dictionary{{kPluginNotificationPresented, records}});
}

void AgentPluginHost::removePluginNotificationRecordFor(const std::string& subject) {
  const plist::Dictionary global = context_.globalSettings();
  const plist::Dictionary* stored = global.getDict(kPluginNotificationPresented);
  if (!stored) return;
  plist::Dictionary records = *stored;
  const plist::Dictionary* install = records.getDict(kInstallNotificationPresented);
  if (!install || !install->contains(subject)) return;
  plist::Dictionary notice = *install;
  notice.remove(subject);
  records.set(kInstallNotificationPresented, notice);
  context_.writeGlobalSettings(plist::Dictionary{{kPluginNotificationPresented, records}});
}

}  // namespace agent
