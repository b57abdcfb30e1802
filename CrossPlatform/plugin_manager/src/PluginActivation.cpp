// Which registered plug-in is active (the one serving the foreground application), which
// are enabled, and developer mode.

#include "CrossPlatform/plugin_manager/src/CAdobeIllustratorGarbageCollector.h"
#include "CrossPlatform/plugin_manager/src/PluginLog.h"
#include "CrossPlatform/plugin_manager/src/PluginManagerImpl.h"

using plugin_log::kPluginManager;

namespace {

const char* enabledText(bool enabled) { return enabled ? "ENABLED" : "DISABLE"; }

}  // namespace

void PluginManager::PluginManagerImpl::ApplicationDidGoToForeground(const std::string& path,
                                                                    std::uint32_t processId) {
  const std::string previousPath = foregroundPath_;
  sendDismissalToOverlayManager();
  PLUGIN_LOG(kPluginManager, 3, "===> Application did go to foreground: %s process ID: 0x%08x", path.c_str(),
             processId);
  foregroundPath_ = path;
  foregroundProcessId_ = processId;

  bool illustratorFound = false;
  if (const auto plugin = registeredPlugins_.FindByProcessIdentifierOrExecutablePath(processId, path)) {
    PLUGIN_LOG(kPluginManager, 3, "     Plugin GUID of current foreground application is: %s",
               plugin->PluginGUID().ToString().c_str());
    if (plugin->PluginGUID() == IllustratorPluginGUID()) {
      illustratorFound = true;
      PLUGIN_LOG(kPluginManager, 3, "     Adobe Illustrator was found.");
      CAdobeIllustratorGarbageCollector::PerformGarbageCollection(plugin->ExecutablePath());
      CAdobeIllustratorGarbageCollector::StartGarbageCollectionTimer();
    }
  } else {
    PLUGIN_LOG(kPluginManager, 3, "     No plugin found for current foreground application.");
  }
  if (!illustratorFound) {
    PLUGIN_LOG(kPluginManager, 3, "     Adobe Illustrator was not found.");
    CAdobeIllustratorGarbageCollector::StopGarbageCollectionTimer();
  }

  if (path != previousPath) {
    const auto plugin = registeredPlugins_.FindByProcessIdentifierOrExecutablePath(foregroundProcessId_,
                                                                                  foregroundPath_);
    if (plugin && plugin->PluginGUID() == LightroomPluginGUID())
      sendRegisterToOverlayManagerForPluginGUID(plugin->PluginGUID(), path, plugin->SessionGUID());
  }
  SendPluginActivationMessages();
}

void PluginManager::PluginManagerImpl::SendPluginActivationMessages() {
  PLUGIN_LOG(kPluginManager, 3, "SendPluginActivationMessages()");
  // A copy: a native plug-in told of its state may change the list.
  const std::vector<RegisteredPluginList::Ptr> plugins = registeredPlugins_.entries();
  for (const auto& plugin : plugins) {
    PLUGIN_LOG(kPluginManager, 3, "-- plugin: %s", plugin->ExecutablePath().c_str());
    PLUGIN_LOG(kPluginManager, 3, "-- session guid: %s", plugin->SessionGUID().ToString().c_str());
    const bool active = plugin->ExecutablePath() == foregroundPath_;
    if (renderer_) {
      if (active) {
        renderer_->pluginActivate(plugin->PluginGUID().ToString(), plugin->SessionGUID().ToString(),
                                  foregroundProcessId_);
      } else {
        renderer_->pluginDeactivate(plugin->PluginGUID().ToString(), plugin->SessionGUID().ToString());
      }
    }
    plugin->Activate(active, foregroundProcessId_);
  }
}

bool PluginManager::PluginManagerImpl::EnablePlugin(const RegisteredPluginList::Ptr& plugin, bool enable) {
  if (plugin->isEnabled() == enable) {
    PLUGIN_LOG(kPluginManager, 2, "===> Enable plugin - was: %s requested: %s. No change.",
               enabledText(plugin->isEnabled()), enabledText(enable));
    return false;
  }
  plugin->Enable(enable);
  plugin->SendEnableMessage();
  if (enable) {
    PLUGIN_LOG(kPluginManager, 2, "===> Enabling plugin: %s", plugin->ExecutablePath().c_str());
    sendRegisterToOverlayManagerForPluginGUID(plugin->PluginGUID(), plugin->ExecutablePath(), plugin->SessionGUID());
    const std::string tool = plugin->CurrentToolId();
    PLUGIN_LOG(kPluginManager, 2, "     -- the current tool id is: %s", tool.c_str());
    PLUGIN_LOG(kPluginManager, 2, "     -- the current tool option is: %s", plugin->CurrentToolOption(tool).c_str());
    ToolChanged(plugin->PluginGUID(), tool);
  } else {
    PLUGIN_LOG(kPluginManager, 2, "===> Disabling plugin: %s", plugin->ExecutablePath().c_str());
  }
  return false;
}

bool PluginManager::PluginManagerImpl::EnablePlugin(const GUID& pluginGUID, bool enable) {
  if (const auto plugin = registeredPlugins_.FindByPluginGUID(pluginGUID)) EnablePlugin(plugin, enable);
  return false;
}

void PluginManager::PluginManagerImpl::EnableAllPlugins(bool enable) {
  PLUGIN_LOG(kPluginManager, 3, "EnableAllPlugins(%s)", enable ? "enabled" : "disabled");
  const std::vector<RegisteredPluginList::Ptr> plugins = registeredPlugins_.entries();
  for (const auto& plugin : plugins) {
    PLUGIN_LOG(kPluginManager, 3, "-- plugin: %s", plugin->ExecutablePath().c_str());
    PLUGIN_LOG(kPluginManager, 3, "-- session guid: %s", plugin->SessionGUID().ToString().c_str());
    EnablePlugin(plugin, enable);
  }
}

void PluginManager::PluginManagerImpl::ProfilesEnabled(bool enabled) { EnableAllPlugins(enabled); }

void PluginManager::PluginManagerImpl::EnableDeveloperMode(bool on) {
  PLUGIN_LOG(kPluginManager, 3, "Developer mode %s", on ? "Enabled" : "Disabled");
  std::vector<GUID> unsigned_;
  for (const IPlugin::Ptr& plugin : GetPluginList())
    if (!plugin->isWhiteListed()) unsigned_.push_back(plugin->PluginGUID());
  developerMode_ = on;
  for (const GUID& guid : unsigned_)
    if (const auto registered = registeredPlugins_.FindByPluginGUID(guid)) EnablePlugin(registered, on);
}

void PluginManager::PluginManagerImpl::DeviceConnected(std::uint32_t modelId, bool connected) {
  PLUGIN_LOG(kPluginManager, 2, "Model 0x%08x %s", modelId, connected ? "Connected" : "Disconnected");
  if (connected) {
    ratchetModeSent_ = false;
  } else {
    sendDismissalToOverlayManager();
  }
}

bool PluginManager::PluginManagerImpl::HasRegisteredPluginWithExecutablePath(const std::string& path) const {
  return registeredPlugins_.FindByExecutablePath(path) != nullptr;
}

GUID PluginManager::PluginManagerImpl::SessionGUIDForPluginGUID(const GUID& pluginGUID) const {
  const auto plugin = registeredPlugins_.FindByPluginGUID(pluginGUID);
  return plugin ? plugin->SessionGUID() : GUID::Empty();
}
