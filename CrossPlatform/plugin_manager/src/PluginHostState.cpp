#include "CrossPlatform/plugin_manager/src/PluginHostState.h"

#include <stdexcept>

PluginHostState::PluginHostState(host_clock::Clock hostClock) : clock(std::move(hostClock)) {
  if (!clock) throw std::invalid_argument("the plug-in host needs a clock");
}

const GUID& PluginHostState::GlobalPluginGUID() {
  static const GUID guid = GUID::FromString("95a7c72d-86dd-4e81-90f5-7e7c9cb2c472");
  return guid;
}

const GUID& PluginHostState::IllustratorPluginGUID() {
  static const GUID guid = GUID::FromString("74350dfc-af50-4c6d-a794-713241725690");
  return guid;
}

const GUID& PluginHostState::LightroomPluginGUID() {
  static const GUID guid = GUID::FromString("e9710460-cf66-49a2-80ed-5ee8a1b267e5");
  return guid;
}

IPlugin::Ptr PluginHostState::FindPlugin(const GUID& pluginGUID) const {
  std::lock_guard lock(pluginsMutex);
  const auto found = plugins.FindByPluginGUID(pluginGUID);
  return found == plugins.end() ? nullptr : *found;
}

IPlugin::Ptr PluginHostState::FindGlobalPlugin() const {
  std::lock_guard lock(pluginsMutex);
  const auto found = plugins.FindByPluginName(kGlobalPluginName);
  return found == plugins.end() ? nullptr : *found;
}

PluginList PluginHostState::GetPluginList() const {
  std::lock_guard lock(pluginsMutex);
  return plugins;
}

RegisteredPluginList::Ptr PluginHostState::FindPluginForForegroundApplication() const {
  auto registered = registeredPlugins.FindByProcessIdentifierOrExecutablePath(foregroundProcessId, foregroundPath);
  if (!registered || developerMode) return registered;
  // A reload may have found the package changed since its registration.
  const IPlugin::Ptr package = FindPlugin(registered->PluginGUID());
  if (package && !package->isWhiteListed()) return nullptr;
  return registered;
}
