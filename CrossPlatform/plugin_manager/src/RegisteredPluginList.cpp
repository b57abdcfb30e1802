#include "CrossPlatform/plugin_manager/src/RegisteredPluginList.h"

#include <algorithm>

#include "CrossPlatform/plugin_manager/src/RegisteredNativePlugin.h"

RegisteredPluginList::Ptr RegisteredPluginList::FindBySessionGUID(const GUID& sessionGUID) const {
  const auto found = std::find_if(plugins_.begin(), plugins_.end(),
                                  [&](const Ptr& plugin) { return plugin->SessionGUID() == sessionGUID; });
  return found == plugins_.end() ? nullptr : *found;
}

RegisteredPluginList::Ptr RegisteredPluginList::FindByPluginGUID(const GUID& pluginGUID) const {
  const auto found = std::find_if(plugins_.begin(), plugins_.end(),
                                  [&](const Ptr& plugin) { return plugin->PluginGUID() == pluginGUID; });
  return found == plugins_.end() ? nullptr : *found;
}

bool RegisteredPluginList::Remove(const Ptr& plugin) {
  const auto found = std::find(plugins_.begin(), plugins_.end(), plugin);
  if (found == plugins_.end()) return false;
  plugins_.erase(found);
  return true;
}

RegisteredPluginList::Ptr RegisteredPluginList::FirstNative() const {
  const auto found = std::find_if(plugins_.begin(), plugins_.end(), [](const Ptr& plugin) {
    return dynamic_cast<const RegisteredNativePlugin*>(plugin.get()) != nullptr;
  });
  return found == plugins_.end() ? nullptr : *found;
}
