#pragma once
// The agent's plug-in host as the running agent has it: the host facade it is handed, the
// installed plug-in folders (the root-owned one from the user default
// "InstalledPluginsFolder" where set: its key must still be root's; the build's own packages
// for an agent run from its build tree), the installer and its
// elevation from the user defaults ("PlugsetterPath", "PluginInstallerElevation"; the
// installed Plugsetter and pkexec when unset), the settings window found on the session bus and launched by its desktop entry,
// applications known by the desktop entries that start them.

#include <functional>
#include <memory>
#include <string>

#include "Mac/Daemon/plugins/AgentPluginHost.h"

namespace defaults {
class UserDefaults;
}
class QBFeatureServices;
class LiveDeviceObjects;

namespace agent {

// Brings the running settings window forward with its windows, as a second start of it
// does: its host's HandOver with no arguments, on the session bus (`address` empty) or
// the bus at `address`, to the unique name of the host's owner once the bus says it runs
// as this user. False, logged, when no window took it or the owner is another user's (not
// called then).
bool activateSettingsWindow(const std::string& address = {});

// The agent's plug-in host over `manager` (which outlives it); its browser plug-ins check
// the selection on `clipboard` and read the user's idle time from `featureServices`; its
// keys go through `keys` and it follows the devices on the centre of `featureServices`
// (both outlive it too); it serves the devices among `devices` (not null); its own browser
// and injection plug-ins are made from `classes`.
std::shared_ptr<AgentPluginHost> makeAgentPluginHost(
    PluginManager& manager, runloop::RunLoop& loop, ipc::NotificationCenter& notifications,
    defaults::UserDefaults& userDefaults, QBSettingsManager& settings,
    std::function<void(const plist::Dictionary& entries)> writeGlobalSettings,
    std::shared_ptr<clipboard::Clipboard> clipboard, ActionInjector& keys, QBFeatureServices& featureServices,
    std::shared_ptr<LiveDeviceObjects> devices, NativePluginClasses classes);

}  // namespace agent
