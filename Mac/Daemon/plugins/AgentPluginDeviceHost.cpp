#include "Mac/Daemon/plugins/AgentPluginDeviceHost.h"

#include "Mac/Daemon/plugins/AgentPluginHost.h"

#include <stdexcept>

namespace agent {

AgentPluginDeviceHost::AgentPluginDeviceHost(PluginManager& manager, std::shared_ptr<AgentPluginHost> host)
    : PluginManagerDeviceQueries(manager), host_(std::move(host)) {
  if (!host_) throw std::invalid_argument("the device objects' plug-in host needs the agent's host");
}

void AgentPluginDeviceHost::rememberPluginNotificationAlreadyPresentedFor(const std::string& subject,
                                                                          const std::string& key, bool presented) {
  host_->rememberPluginNotificationAlreadyPresentedFor(subject, key, presented);
}

void AgentPluginDeviceHost::installPlugins(const plist::Array& plugins) { host_->installPlugins(plugins); }

void AgentPluginDeviceHost::registerNativePluginIfNeeded(const std::string& applicationPath) {
  host_->registerNativePluginIfNeeded(applicationPath);
}

void AgentPluginDeviceHost::unregisterPluginIfNeeded(const std::string& applicationPath) {
  host_->unregisterPluginIfNeeded(applicationPath);
}

}  // namespace agent
