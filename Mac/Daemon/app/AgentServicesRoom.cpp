#include "Mac/Daemon/app/AgentServicesRoom.h"

#include <cstdlib>

#include "CrossPlatform/plugin_manager/src/HostClock.h"
#include "Mac/Daemon/app/AgentCore.h"
#include "Mac/Daemon/plugins/PluginManagerServerQueries.h"

namespace agent {

namespace {

std::shared_ptr<QBAccessibilityPermission> uinputPermission(runloop::RunLoop& loop) {
  const char* injectLog = std::getenv("CORV_INJECT_LOG");
  return std::make_shared<QBAccessibilityPermission>(loop, "/dev/uinput", injectLog && *injectLog);
}

}  // namespace

AgentServicesRoom::AgentServicesRoom(AgentCore& core)
    : pluginManager{host_clock::MonotonicMilliseconds, core.loop},
      accessibility(uinputPermission(core.loop)),
      featureServices(std::make_shared<AgentFeatureServices>(
          core.loop, core.userDefaults, accessibility, core.texts, core.analytics,
          std::make_shared<PluginManagerServerQueries>(pluginManager))),
      deviceServices(std::make_shared<AgentDeviceServices>(core.fileVault)),
      foreground(std::make_shared<QBForegroundApplicationDetector>()) {}

}  // namespace agent
