/*
 * Declares the class that carries foreground changes and enabling requests to the registered
 * plug-ins and the overlay renderer. It keeps no plug-in data itself: it works on the shared host
 * state, and a foreground change ends by telling every registered plug-in whether it is active.
 */
#pragma once
// Which registered plug-in is active (the one serving the foreground application), which
// are enabled, and developer mode. Main thread.

#include <cstdint>
#include <string>

#include "CrossPlatform/plugin_manager/src/GUID.h"
#include "CrossPlatform/plugin_manager/src/OverlayBinding.h"
#include "CrossPlatform/plugin_manager/src/PluginHostState.h"
#include "CrossPlatform/plugin_manager/src/RegisteredPluginList.h"
#include "CrossPlatform/plugin_manager/src/ToolState.h"

class PluginActivation {
 public:
  PluginActivation(PluginHostState& state, OverlayBinding& overlay, ToolState& toolState)
      : state_(state), overlay_(overlay), toolState_(toolState) {}

  void ApplicationDidGoToForeground(const std::string& path, std::uint32_t processId);
  void SendPluginActivationMessages();
  void EnableAllPlugins(bool enable);
  void ProfilesEnabled(bool enabled);
  bool EnablePlugin(const RegisteredPluginList::Ptr& plugin, bool enable);
  bool EnablePlugin(const GUID& pluginGUID, bool enable);
  void EnableDeveloperMode(bool on);
  bool HasRegisteredPluginWithExecutablePath(const std::string& path) const;
  GUID SessionGUIDForPluginGUID(const GUID& pluginGUID) const;

 private:
  // Held by reference and not owned, so all three objects must outlive this one.
  PluginHostState& state_;
  OverlayBinding& overlay_;
  ToolState& toolState_;
};
