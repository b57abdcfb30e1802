#include "Mac/Daemon/plugins/AgentPluginDeviceHost.h"

#include "Mac/Daemon/plugins/AgentPluginHost.h"

namespace agent {

void AgentPluginDeviceHost::rememberPluginNotificationAlreadyPresentedFor(const std::string& subject,
                                                                          const std::string& key, bool presented) {
  host_.rememberPluginNotificationAlreadyPresentedFor(subject, key, presented);
}

void AgentPluginDeviceHost::installPlugins(const plist::Array& plugins) { host_.installPlugins(plugins); }

void AgentPluginDeviceHost::registerNativePluginIfNeeded(const std::string& applicationPath) {
  host_.registerNativePluginIfNeeded(applicationPath);
}

void AgentPluginDeviceHost::unregisterPluginIfNeeded(const std::string& applicationPath) {
  host_.unregisterPluginIfNeeded(applicationPath);
}

}  // namespace agent
