/*
 * Passes overlay calls on to the wrapped renderer, with a gate in front of the two request calls.
 * The lock state is read anew for each request and dropped ones are not queued, so after an unlock
 * only new requests are drawn.
 */
#include "CrossPlatform/plugin_manager/src/SessionLockedOverlay.h"

#include "CrossPlatform/plugin_manager/src/PluginLog.h"

void SessionLockedOverlay::registerPlugin(std::string plugin, const std::string& applicationPath, std::string session,
                                          const std::string& toolsManifestPath, bool flag) {
  renderer_->registerPlugin(std::move(plugin), applicationPath, std::move(session), toolsManifestPath, flag);
}

void SessionLockedOverlay::unregisterPlugin(std::string plugin, std::string session, const void* reserved) {
  renderer_->unregisterPlugin(std::move(plugin), std::move(session), reserved);
}

// Both request calls ask this before forwarding; true means the caller must return without
// reaching the renderer.
bool SessionLockedOverlay::Dropped(const std::string& plugin, const VaridivoRequest& request) const {
  if (!lock_->locked()) return false;
  PLUGIN_LOG(plugin_log::kUntagged, 3, "Screen is masked: overlay request %u for %s not shown", request.type,
             plugin.c_str());
  return true;
}

VaridivoAnswer SessionLockedOverlay::dispatchToOverlayForPlugin(const std::string& plugin, std::string session,
                                                                const VaridivoRequest& request) {
  // The caller gets a default-constructed answer for a dropped request, not an error.
  if (Dropped(plugin, request)) return {};
  return renderer_->dispatchToOverlayForPlugin(plugin, std::move(session), request);
}

VaridivoAnswer SessionLockedOverlay::changeToolOptionForPlugin(const std::string& plugin, std::string session,
                                                               const VaridivoRequest& request) {
  if (Dropped(plugin, request)) return {};
  return renderer_->changeToolOptionForPlugin(plugin, std::move(session), request);
}
