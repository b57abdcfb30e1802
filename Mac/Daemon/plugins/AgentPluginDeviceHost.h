#pragma once
// The plug-in host as the device objects reach it (their feature services' pluginHost()):
// their questions answered by the host's facade, and what they ask the agent's side to do
// (install plug-ins, register or give up the plug-ins inside the agent for their profiles,
// record a notice) handed to the agent's plug-in host.

#include "Mac/Daemon/plugins/PluginManagerDeviceQueries.h"

namespace agent {

class AgentPluginHost;

class AgentPluginDeviceHost : public PluginManagerDeviceQueries {
 public:
  AgentPluginDeviceHost(PluginManager& manager, AgentPluginHost& host)
      : PluginManagerDeviceQueries(manager), host_(host) {}

  void rememberPluginNotificationAlreadyPresentedFor(const std::string& subject, const std::string& key,
                                                     bool presented) override;
  void installPlugins(const plist::Array& plugins) override;
  void registerNativePluginIfNeeded(const std::string& applicationPath) override;
  void unregisterPluginIfNeeded(const std::string& applicationPath) override;

 private:
  AgentPluginHost& host_;
};

}  // namespace agent
