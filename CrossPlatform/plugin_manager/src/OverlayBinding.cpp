/*
 * Passes plug-in registration, unregistration and dismissal on to the overlay renderer, and
 * answers its question about tool options. The methods keep no data of their own: they look
 * plug-ins up in the shared host state and hand the renderer GUIDs as text. Without a renderer the
 * lookups and the touch flag still take effect and only the call to it is left out.
 */
#include "CrossPlatform/plugin_manager/src/OverlayBinding.h"

#include "CrossPlatform/plugin_manager/src/PluginLog.h"

using plugin_log::kPluginManager;

bool OverlayBinding::sendRegisterToOverlayManagerForPluginGUID(const GUID& pluginGUID,
                                                               const std::string& applicationPath,
                                                               const GUID& sessionGUID) {
  const IPlugin::Ptr plugin = state_.FindPlugin(pluginGUID);
  if (!plugin) return false;
  const auto registered = state_.registeredPlugins.FindBySessionGUID(sessionGUID);
  // False comes back only when FindPlugin finds nothing. An unregistered session or an absent
  // renderer skips the call and still gives true.
  if (registered && state_.renderer)
    state_.renderer->pluginRegister(pluginGUID.ToString(), applicationPath, registered->SessionGUID().ToString(),
                                    plugin->ToolsManifestPath(PluginHostState::kDialModelId), false);
  return true;
}

bool OverlayBinding::sendUnregisterToOverlayManagerForPluginGUID(const GUID& pluginGUID) {
  const auto registered = state_.registeredPlugins.FindByPluginGUID(pluginGUID);
  if (registered && state_.renderer)
    state_.renderer->pluginUnregister(pluginGUID.ToString(), registered->SessionGUID().ToString());
  return true;
}

void OverlayBinding::sendDismissalToOverlayManager() {
  // A dismissal during a touch is remembered in the shared state; outside a touch the flag is left
  // as it was.
  if (state_.vantorTouching) state_.overlayDismissed = true;
  // The lookup uses the foreground process and path as they stand now, so a caller that switches
  // applications must dismiss before it stores the new ones.
  const auto plugin = state_.registeredPlugins.FindByProcessIdentifierOrExecutablePath(state_.foregroundProcessId,
                                                                                       state_.foregroundPath);
  if (!plugin) {
    // With no plug-in for the foreground application, the global GUID serves as both plug-in and
    // session.
    const std::string global = PluginHostState::GlobalPluginGUID().ToString();
    PLUGIN_LOG(kPluginManager, 3, "hideOverlay (pluginGUID = %s - global)", global.c_str());
    if (state_.renderer) state_.renderer->hideOverlay(global, global);
    return;
  }
  const std::string guid = plugin->PluginGUID().ToString();
  PLUGIN_LOG(kPluginManager, 3, "hideOverlay (pluginGUID = %s)", guid.c_str());
  if (state_.renderer) state_.renderer->hideOverlay(guid, plugin->SessionGUID().ToString());
}

std::vector<IVaridivoCallback::ToolOptionEnabled> OverlayBinding::ToolOptionsEnabledArray(
    const std::string&, const std::string& applicationPath, const std::string& toolName) {
  std::vector<IVaridivoCallback::ToolOptionEnabled> options;
  if (std::this_thread::get_id() != state_.mainThread) {
    PLUGIN_LOG(kPluginManager, 0, "Tool options of %s asked off the main thread: none given.", toolName.c_str());
    return options;
  }
  if (!state_.eventHandler) return options;
  for (const auto& entry : state_.eventHandler->ToolOptionsEnabledArray(state_.lastDialModelId, state_.lastDialUnitId,
                                                                        applicationPath, toolName))
    options.emplace_back(entry.optionName, entry.enabled);
  return options;
}
