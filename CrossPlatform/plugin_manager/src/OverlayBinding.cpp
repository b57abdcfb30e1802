// The host's side of the overlay renderer: which plug-ins it knows, whose overlay is
// dismissed, and the user's tool options it asks for.

#include "CrossPlatform/plugin_manager/src/PluginLog.h"
#include "CrossPlatform/plugin_manager/src/PluginManagerImpl.h"

using plugin_log::kPluginManager;

bool PluginManager::PluginManagerImpl::sendRegisterToOverlayManagerForPluginGUID(const GUID& pluginGUID,
                                                                                const std::string& applicationPath,
                                                                                const GUID& sessionGUID) {
  const IPlugin::Ptr plugin = FindPlugin(pluginGUID);
  if (!plugin) return false;
  const auto registered = registeredPlugins_.FindBySessionGUID(sessionGUID);
  if (registered && renderer_)
    renderer_->pluginRegister(pluginGUID.ToString(), applicationPath, registered->SessionGUID().ToString(),
                              plugin->ToolsManifestPath(kDialModelId), false);
  return true;
}

bool PluginManager::PluginManagerImpl::sendUnregisterToOverlayManagerForPluginGUID(const GUID& pluginGUID) {
  const auto registered = registeredPlugins_.FindByPluginGUID(pluginGUID);
  if (registered && renderer_) renderer_->pluginUnregister(pluginGUID.ToString(), registered->SessionGUID().ToString());
  return true;
}

void PluginManager::PluginManagerImpl::sendDismissalToOverlayManager() {
  if (vantorTouching_) overlayDismissed_ = true;
  const auto plugin = registeredPlugins_.FindByProcessIdentifierOrExecutablePath(foregroundProcessId_, foregroundPath_);
  if (!plugin) {
    const std::string global = GlobalPluginGUID().ToString();
    PLUGIN_LOG(kPluginManager, 3, "hideOverlay (pluginGUID = %s - global)", global.c_str());
    if (renderer_) renderer_->hideOverlay(global, global);
    return;
  }
  const std::string guid = plugin->PluginGUID().ToString();
  PLUGIN_LOG(kPluginManager, 3, "hideOverlay (pluginGUID = %s)", guid.c_str());
  if (renderer_) renderer_->hideOverlay(guid, plugin->SessionGUID().ToString());
}

std::vector<IVaridivoCallback::ToolOptionEnabled> PluginManager::PluginManagerImpl::ToolOptionsEnabledArray(
    const std::string&, const std::string& applicationPath, const std::string& toolName) {
  std::vector<ToolOptionEnabled> options;
  if (std::this_thread::get_id() != mainThread_) {
    PLUGIN_LOG(kPluginManager, 0, "Tool options of %s asked off the main thread: none given.", toolName.c_str());
    return options;
  }
  if (!eventHandler_) return options;
  for (const auto& entry : eventHandler_->ToolOptionsEnabledArray(lastDialModelId_, lastDialUnitId_, applicationPath,
                                                                 toolName))
    options.emplace_back(entry.optionName, entry.enabled);
  return options;
}
