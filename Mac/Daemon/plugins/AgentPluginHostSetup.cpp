#include "Mac/Daemon/plugins/AgentPluginHostSetup.h"

#include <sdbus-c++/sdbus-c++.h>

#include "Mac/Common/OtherAdditions/DesktopEntryExecutables.h"
#include "Mac/Common/OtherAdditions/NSRunningApplication+Launch.h"
#include "Mac/Common/OtherAdditions/NSWorkspace+LaunchArgs.h"
#include "Mac/Daemon/app/AgentLog.h"
#include "Platform/defaults/UserDefaults.h"

namespace agent {

namespace {

// The bus name the settings window's host holds while it runs.
constexpr const char* kSettingsWindowBusName = "com.corvane.brivel.Host";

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

}  // namespace

std::shared_ptr<AgentPluginHost> makeAgentPluginHost(
    runloop::RunLoop& loop, ipc::NotificationCenter& notifications, defaults::UserDefaults& userDefaults,
    std::function<void(const plist::Dictionary& entries)> writeGlobalSettings) {
  AgentPluginHost::Context context;
  context.loop = &loop;
  context.notifications = &notifications;
  context.manager = &PluginManager::sharedInstance();
  context.installer.plugsetter = userDefaults.stringForKey("PlugsetterPath").value_or(context.installer.plugsetter);
  context.installer.elevation =
      userDefaults.stringForKey("PluginInstallerElevation").value_or(context.installer.elevation);
  context.writeGlobalSettings = std::move(writeGlobalSettings);
  context.settingsWindowRunning = settingsWindowRunning;
  context.launchSettingsWindow = [](const std::vector<std::string>& arguments) {
    return LaunchArgs::launchApplicationWithBundleIDLaunchArgs(kSettingsWindowBundleId, arguments);
  };
  auto executables = std::make_shared<corv::DesktopEntryExecutables>();
  context.bundleIdentifierOf = [executables](const std::string& path) { return executables->applicationId(path); };
  return std::make_shared<AgentPluginHost>(std::move(context));
}

}  // namespace agent
