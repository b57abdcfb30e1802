#include "Mac/Daemon/plugins/AgentPluginHostSetup.h"

#include <sdbus-c++/sdbus-c++.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>

#include "Platform/desktop/DesktopEntryExecutables.h"
#include "Mac/Common/OtherAdditions/NSRunningApplication+Launch.h"
#include "Mac/Common/OtherAdditions/NSWorkspace+LaunchArgs.h"
#include "Mac/Common/OtherAdditions/PathUtils.h"
#include "Mac/Daemon/Utils/AgentLog.h"
#include "Mac/Daemon/features/QBFeatureServices.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/ipc/NameOwner.h"
#include "Platform/ipc/UserInfoCodec.h"

namespace agent {

namespace {

// The bus name the settings window's host holds while it runs (also its interface), and
// its object.
constexpr const char* kSettingsWindowBusName = "com.corvane.brivel.Host";
constexpr const char* kSettingsWindowObjectPath = "/com/corvane/brivel/Host";
constexpr auto kSettingsWindowCallTimeout = std::chrono::seconds(5);

bool settingsWindowRunning() {
  try {
    // A connection of its own: the agent's is driven by its loop.
    auto connection = sdbus::createSessionBusConnection();
    Launch::SessionBusApplications applications(*connection);
    return applications.isRunning(kSettingsWindowBusName);
  } catch (const sdbus::Error& e) {
    agentLog(kPluginHostLogTag, 1, "-- whether the settings window runs is not known: %s", e.what());
    return false;
  }
}

// The installed packages (the global package among them): root's folder, or, for an agent
// run from its build tree, the packages the build put beside it in its resources.
std::string installedPluginsFolder() {
  const std::filesystem::path resources = PathUtils::GetResourcesFolder();
  std::error_code error;
  if (!resources.empty() && resources.filename() == "Resources" &&
      std::filesystem::is_directory(resources / "Plugins", error))
    return (resources / "Plugins").string();
  return PluginFolders::kInstalledPluginsFolder;
}

}  // namespace

bool activateSettingsWindow(const std::string& address) {
  try {
    auto connection =
        address.empty() ? sdbus::createSessionBusConnection() : sdbus::createSessionBusConnectionWithAddress(address);
    const std::optional<ipc::NameOwner> owner = ipc::ownerOfName(*connection, kSettingsWindowBusName);
    if (!owner) {
      agentLog(kPluginHostLogTag, 1, "-- the settings window was not brought forward: %s has no owner",
               kSettingsWindowBusName);
      return false;
    }
    // Another user's program may hold the name on a bus other users reach: it is not told
    // that this user's agent wants its window.
    if (owner->uid != ::geteuid()) {
      agentLog(kPluginHostLogTag, 1,
               "-- the owner %s of %s runs as user %u, not as this user: the settings window was not brought forward",
               owner->uniqueName.c_str(), kSettingsWindowBusName, static_cast<unsigned>(owner->uid));
      return false;
    }
    // The owner checked, not whoever holds the name by the time the call arrives.
    auto proxy = sdbus::createProxy(*connection, owner->uniqueName, kSettingsWindowObjectPath);
    auto call = proxy->createMethodCall(kSettingsWindowBusName, "HandOver");
    ipc::UserInfoCodec::writeVariant(call, plist::Value(plist::Array{}));
    proxy->callMethod(call, std::chrono::duration_cast<std::chrono::microseconds>(kSettingsWindowCallTimeout).count());
    return true;
  } catch (const sdbus::Error& e) {
    agentLog(kPluginHostLogTag, 1, "-- the settings window was not brought forward: %s", e.what());
    return false;
  }
}

std::shared_ptr<AgentPluginHost> makeAgentPluginHost(
    PluginManager& manager, runloop::RunLoop& loop, ipc::NotificationCenter& notifications,
    defaults::UserDefaults& userDefaults, QBSettingsManager& settings,
    std::function<void(const plist::Dictionary& entries)> writeGlobalSettings,
    std::shared_ptr<clipboard::Clipboard> clipboard, ActionInjector& keys, QBFeatureServices& featureServices,
    std::shared_ptr<LiveDeviceObjects> devices, NativePluginClasses classes) {
  AgentPluginHost::Context context;
  context.devices = std::move(devices);
  context.loop = &loop;
  context.nativePluginServices = BrowserPluginServices::system(
      loop, std::move(clipboard), [&featureServices] { return featureServices.secondsIdle(); });
  context.notifications = &notifications;
  context.manager = &manager;
  context.folders.plugins = userDefaults.stringForKey("InstalledPluginsFolder").value_or(installedPluginsFolder());
  context.installer.plugsetter = userDefaults.stringForKey("PlugsetterPath").value_or(context.installer.plugsetter);
  context.installer.elevation =
      userDefaults.stringForKey("PluginInstallerElevation").value_or(context.installer.elevation);
  context.writeGlobalSettings = std::move(writeGlobalSettings);
  context.settingsWindowRunning = settingsWindowRunning;
  context.activateSettingsWindow = [] { return activateSettingsWindow(); };
  context.launchSettingsWindow = [](const std::vector<std::string>& arguments) {
    return LaunchArgs::launchApplicationWithBundleIDLaunchArgs(kSettingsWindowBundleId, arguments);
  };
  auto executables = std::make_shared<corv::DesktopEntryExecutables>();
  context.bundleIdentifierOf = [executables](const std::string& path) { return executables->applicationId(path); };
  return std::make_shared<AgentPluginHost>(std::move(context), settings, keys, featureServices.deviceNotifications(),
                                           classes);
}

}  // namespace agent
