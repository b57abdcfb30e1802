#pragma once
// The plug-in host as the device objects reach it (a wire of theirs, DeviceObjectWiring):
// their questions answered by the host's facade, and what they ask the agent's side to do
// (install plug-ins, register or give up the plug-ins inside the agent for their profiles,
// record a notice) handed to the agent's plug-in host.

#include <memory>

#include "Mac/Daemon/plugins/PluginManagerDeviceQueries.h"

namespace agent {

class AgentPluginHost;

// It holds the agent's host, so that the host lives as long as the device objects that ask.
class AgentPluginDeviceHost : public PluginManagerDeviceQueries {
 public:
  // `host` is not null (std::invalid_argument); `manager` outlives the device objects.
  AgentPluginDeviceHost(PluginManager& manager, std::shared_ptr<AgentPluginHost> host);

  void rememberPluginNotificationAlreadyPresentedFor(const std::string& subject, const std::string& key,
                                                     bool presented) override;
  void installPlugins(const plist::Array& plugins) override;
  void registerNativePluginIfNeeded(const std::string& applicationPath) override;
  void unregisterPluginIfNeeded(const std::string& applicationPath) override;

 private:
  std::shared_ptr<AgentPluginHost> host_;
};

}  // namespace agent
