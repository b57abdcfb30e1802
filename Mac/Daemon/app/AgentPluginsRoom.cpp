#include "Mac/Daemon/app/AgentPluginsRoom.h"

#include "Mac/Daemon/app/AdobeIllustratorGarbageCollector.h"
#include "Mac/Daemon/app/AgentCore.h"
#include "Mac/Daemon/app/AgentInputRoom.h"
#include "Mac/Daemon/app/AgentServicesRoom.h"
#include "Mac/Daemon/plugins/AgentPluginHostSetup.h"
#include "Mac/Daemon/plugins/BuiltInBrowserPlugins.h"
#include "Platform/desktop/SpawnLauncher.h"

namespace agent {

AgentPluginsRoom::AgentPluginsRoom(AgentCore& core, AgentInputRoom& input, AgentServicesRoom& services)
    : browserPlugins(builtInBrowserPlugins()),
      pluginHost(makeAgentPluginHost(
          services.pluginManager, core.loop, core.apiNotifications, core.userDefaults, core.settings,
          [&events = core.events, &settings = core.settings](const plist::Dictionary& entries) {
            if (!events.pluginGlobalSettingsWritten.post(entries)) settings.updateGlobalSettings(entries);
          },
          input.actionPlatform.clipboard, input.actionInjector, *services.featureServices, core.liveObjects,
          {browserPlugins, injectionPlugins})),
      deviceHost(std::make_shared<AgentPluginDeviceHost>(services.pluginManager, pluginHost)) {
  services.pluginManager.SetIllustratorCollector(std::make_shared<AdobeIllustratorGarbageCollector>(
      core.loop, core.userDefaults, std::make_shared<desktop::SpawnLauncher>(),
      AdobeIllustratorGarbageCollector::kDataFolder));
}

}  // namespace agent
