#pragma once
// The plug-in host: the agent's side of the host's facade, and the device objects' view of
// it, a wire of theirs; the view holds the host, so that both live as long as the last
// device object. Its notice records go through the settings interface while it listens,
// else straight to the store. Illustrator's cleanup, which the host asks for while
// Illustrator's plug-in is in front, is the host's from the start.
// May call: the agent's core, its input and services rooms, and the plug-in host.

#include <memory>

#include "Mac/Daemon/plugins/AgentPluginDeviceHost.h"
#include "Mac/Daemon/plugins/AgentPluginHost.h"
#include "Mac/Daemon/plugins/BrowserPluginImplementationFactory.h"
#include "Mac/Daemon/plugins/InjectionPluginImplementationFactory.h"

namespace agent {

class AgentCore;
class AgentInputRoom;
class AgentServicesRoom;

class AgentPluginsRoom {
 public:
  // The core and the rooms outlive this one.
  AgentPluginsRoom(AgentCore& core, AgentInputRoom& input, AgentServicesRoom& services);
  AgentPluginsRoom(const AgentPluginsRoom&) = delete;
  AgentPluginsRoom& operator=(const AgentPluginsRoom&) = delete;

  // The classes of the agent's own plug-ins: the built-in browser plug-ins, and the
  // injection plug-ins' table, which no class of the agent's registers in.
  const BrowserPluginImplementationFactory browserPlugins;
  const InjectionPluginImplementationFactory injectionPlugins;
  const std::shared_ptr<AgentPluginHost> pluginHost;
  const std::shared_ptr<AgentPluginDeviceHost> deviceHost;
};

}  // namespace agent
