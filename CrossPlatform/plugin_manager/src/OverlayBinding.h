#pragma once
// The host's side of the overlay renderer: which plug-ins it knows, whose overlay is
// dismissed, and the user's tool options it asks for. Main thread.

#include <string>
#include <vector>

#include "CrossPlatform/plugin_manager/src/GUID.h"
#include "CrossPlatform/plugin_manager/src/IVaridivoCallback.h"
#include "CrossPlatform/plugin_manager/src/PluginHostState.h"

class OverlayBinding {
 public:
  explicit OverlayBinding(PluginHostState& state) : state_(state) {}

  bool sendRegisterToOverlayManagerForPluginGUID(const GUID& pluginGUID, const std::string& applicationPath,
                                                 const GUID& sessionGUID);
  bool sendUnregisterToOverlayManagerForPluginGUID(const GUID& pluginGUID);
  void sendDismissalToOverlayManager();
  // Answered on the main thread only: the device settings behind it are the main thread's.
  std::vector<IVaridivoCallback::ToolOptionEnabled> ToolOptionsEnabledArray(const std::string& firstText,
                                                                            const std::string& applicationPath,
                                                                            const std::string& toolName);

 private:
  PluginHostState& state_;
};
