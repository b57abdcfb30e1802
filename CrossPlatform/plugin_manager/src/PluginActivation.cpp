/*
 * Reacts to a foreground change by dismissing the old overlay, storing the new application in the
 * shared host state and telling the registered plug-ins which of them is active. Enabling is
 * separate from that: requests for one plug-in, for all or for developer mode end in the same
 * EnablePlugin overload, which changes the state, sends the message and, on enabling, registers
 * with the overlay and reports the current tool. Activation compares against the stored foreground
 * path, so that path has to be updated before the messages go out.
 */
#include "CrossPlatform/plugin_manager/src/PluginActivation.h"

#include "CrossPlatform/plugin_manager/src/PluginLog.h"

using plugin_log::kPluginManager;

namespace {

const char* enabledText(bool enabled) { return enabled ? "ENABLED" : "DISABLE"; }

}  // namespace

void PluginActivation::ApplicationDidGoToForeground(const std::string& path, std::uint32_t processId) {
  // Copied before the overwrite below, to tell a real change of application from a repeated
  // notice.
  const std::string previousPath = state_.foregroundPath;
  // Must run before the new path and process id are stored: the dismissal finds the plug-in of the
  // application being left through those fields.
  overlay_.sendDismissalToOverlayManager();
  PLUGIN_LOG(kPluginManager, 3, "===> Application did go to foreground: %s process ID: 0x%08x", path.c_str(),
             processId);
  state_.foregroundPath = path;
  state_.foregroundProcessId = processId;

  bool illustratorFound = false;
  if (const auto plugin = state_.registeredPlugins.FindByProcessIdentifierOrExecutablePath(processId, path)) {
    PLUGIN_LOG(kPluginManager, 3, "     Plugin GUID of current foreground application is: %s",
               plugin->PluginGUID().ToString().c_str());
    if (plugin->PluginGUID() == PluginHostState::IllustratorPluginGUID()) {
      illustratorFound = true;
      PLUGIN_LOG(kPluginManager, 3, "     Adobe Illustrator was found.");
      // One collection is asked for at once and the timer is started; any other foreground
      // application, with a plug-in or without, stops the timer below.
      state_.illustratorCleanup.PerformGarbageCollection(plugin->ExecutablePath());
      state_.illustratorCleanup.StartGarbageCollectionTimer();
    }
  } else {
    PLUGIN_LOG(kPluginManager, 3, "     No plugin found for current foreground application.");
  }
  if (!illustratorFound) {
    PLUGIN_LOG(kPluginManager, 3, "     Adobe Illustrator was not found.");
    state_.illustratorCleanup.StopGarbageCollectionTimer();
  }

  // Only a changed path registers Lightroom again, with the path that has just come to the front.
  // The same path reported twice skips this, but the activation messages go out either way.
  if (path != previousPath) {
    const auto plugin = state_.registeredPlugins.FindByProcessIdentifierOrExecutablePath(state_.foregroundProcessId,
                                                                                         state_.foregroundPath);
    if (plugin && plugin->PluginGUID() == PluginHostState::LightroomPluginGUID())
      overlay_.sendRegisterToOverlayManagerForPluginGUID(plugin->PluginGUID(), path, plugin->SessionGUID());
  }
  SendPluginActivationMessages();
}

void PluginActivation::SendPluginActivationMessages() {
  PLUGIN_LOG(kPluginManager, 3, "SendPluginActivationMessages()");
  // A copy: a native plug-in told of its state may change the list.
  const std::vector<RegisteredPluginList::Ptr> plugins = state_.registeredPlugins.entries();
  for (const auto& plugin : plugins) {
    PLUGIN_LOG(kPluginManager, 3, "-- plugin: %s", plugin->ExecutablePath().c_str());
    PLUGIN_LOG(kPluginManager, 3, "-- session guid: %s", plugin->SessionGUID().ToString().c_str());
    // Active means an exact match of executable paths; the process id is only passed along.
    // Plug-ins that share the foreground path are all active, and a path that matches none
    // deactivates them all.
    const bool active = plugin->ExecutablePath() == state_.foregroundPath;
    if (state_.renderer) {
      if (active) {
        state_.renderer->pluginActivate(plugin->PluginGUID().ToString(), plugin->SessionGUID().ToString(),
                                        state_.foregroundProcessId);
      } else {
        state_.renderer->pluginDeactivate(plugin->PluginGUID().ToString(), plugin->SessionGUID().ToString());
      }
    }
    plugin->Activate(active, state_.foregroundProcessId);
  }
}

bool PluginActivation::EnablePlugin(const RegisteredPluginList::Ptr& plugin, bool enable) {
  // Asking for the state a plug-in already has stops here, so repeated requests cause no second
  // message or overlay registration.
  if (plugin->isEnabled() == enable) {
    PLUGIN_LOG(kPluginManager, 2, "===> Enable plugin - was: %s requested: %s. No change.",
               enabledText(plugin->isEnabled()), enabledText(enable));
    return false;
  }
  // SendEnableMessage is given no value, so the new state is set first.
  plugin->Enable(enable);
  plugin->SendEnableMessage();
  if (enable) {
    PLUGIN_LOG(kPluginManager, 2, "===> Enabling plugin: %s", plugin->ExecutablePath().c_str());
    overlay_.sendRegisterToOverlayManagerForPluginGUID(plugin->PluginGUID(), plugin->ExecutablePath(),
                                                       plugin->SessionGUID());
    const std::string tool = plugin->CurrentToolId();
    PLUGIN_LOG(kPluginManager, 2, "     -- the current tool id is: %s", tool.c_str());
    PLUGIN_LOG(kPluginManager, 2, "     -- the current tool option is: %s", plugin->CurrentToolOption(tool).c_str());
    toolState_.ToolChanged(plugin->PluginGUID(), tool);
  } else {
    PLUGIN_LOG(kPluginManager, 2, "===> Disabling plugin: %s", plugin->ExecutablePath().c_str());
  }
  return false;
}

bool PluginActivation::EnablePlugin(const GUID& pluginGUID, bool enable) {
  if (const auto plugin = state_.registeredPlugins.FindByPluginGUID(pluginGUID)) EnablePlugin(plugin, enable);
  return false;
}

void PluginActivation::EnableAllPlugins(bool enable) {
  PLUGIN_LOG(kPluginManager, 3, "EnableAllPlugins(%s)", enable ? "enabled" : "disabled");
  const std::vector<RegisteredPluginList::Ptr> plugins = state_.registeredPlugins.entries();
  for (const auto& plugin : plugins) {
    PLUGIN_LOG(kPluginManager, 3, "-- plugin: %s", plugin->ExecutablePath().c_str());
    PLUGIN_LOG(kPluginManager, 3, "-- session guid: %s", plugin->SessionGUID().ToString().c_str());
    EnablePlugin(plugin, enable);
  }
}

void PluginActivation::ProfilesEnabled(bool enabled) { EnableAllPlugins(enabled); }

void PluginActivation::EnableDeveloperMode(bool on) {
  PLUGIN_LOG(kPluginManager, 3, "Developer mode %s", on ? "Enabled" : "Disabled");
  // The GUIDs of packages that are not whitelisted are gathered first, then the flag is set, then
  // those of them that are registered are enabled or disabled to match it. Whitelisted plug-ins
  // keep their state.
  std::vector<GUID> unsigned_;
  for (const IPlugin::Ptr& plugin : state_.GetPluginList())
    if (!plugin->isWhiteListed()) unsigned_.push_back(plugin->PluginGUID());
  state_.developerMode = on;
  for (const GUID& guid : unsigned_)
    if (const auto registered = state_.registeredPlugins.FindByPluginGUID(guid)) EnablePlugin(registered, on);
}

bool PluginActivation::HasRegisteredPluginWithExecutablePath(const std::string& path) const {
  return state_.registeredPlugins.FindByExecutablePath(path) != nullptr;
}

GUID PluginActivation::SessionGUIDForPluginGUID(const GUID& pluginGUID) const {
  const auto plugin = state_.registeredPlugins.FindByPluginGUID(pluginGUID);
  // An empty GUID stands for no registered plug-in.
  return plugin ? plugin->SessionGUID() : GUID::Empty();
}
