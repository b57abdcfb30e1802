#pragma once
// What a restore asks of the plug-in host: install the plug-ins its profiles need. Each
// entry of the list carries "pluginGUID" (the GUID's text), "whitelisted" and optionally
// "modelId"; the installer answers once per plug-in with the distributed notification of the
// given name, user information "PlugInGuid" (the GUID's text) and "PlugsetterResult" (0 for
// success).

#include <string>

#include "Platform/plist/Value.h"

namespace agent {

class PluginInstaller {
 public:
  virtual ~PluginInstaller() = default;
  virtual void installPluginsWithNotificationName(const plist::Array& plugins, const std::string& notificationName) = 0;
  // Starts the plug-in host when it is needed and not running.
  virtual void startPluginManagerIfNeeded() = 0;
};

}  // namespace agent
