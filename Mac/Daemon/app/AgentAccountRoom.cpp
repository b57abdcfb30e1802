#include "Mac/Daemon/app/AgentAccountRoom.h"

#include "Mac/Daemon/app/AgentActionsRoom.h"
#include "Mac/Daemon/app/AgentCore.h"
#include "Mac/Daemon/app/AgentServicesRoom.h"
#include "Mac/Daemon/backup/QBSSOImportFilter.h"
#include "Mac/Daemon/backup/QBSSOSettingsInterface.h"

namespace agent {

AgentAccountRoom::AgentAccountRoom(AgentCore& core, AgentActionsRoom& actions, AgentServicesRoom& services)
    : account({&core.loop, &core.settings, &core.userDefaults, &core.apiNotifications, AgentCore::kBundleVersion,
               QBSSOSettingsInterface::defaultSnapshotFolder(),
               [&registry = actions.actionRegistry](std::int32_t taskId, const plist::Value& data) {
                 return QBSSOImportFilter::registeredImportAction(registry, taskId, data);
               }},
              services.featureServices->deviceNotifications()) {}

AgentAccountRoom::Attachment::Attachment(AgentAccount& account, AccountAgentServices& api,
                                         AgentDeviceManagerAccess& devices, AccountApplicationServices& delegate,
                                         PluginInstaller* plugins)
    : account_(account) {
  account_.attach(api, devices, delegate, plugins);
}

// The account front stops reaching the server and the delegate before they go.
AgentAccountRoom::Attachment::~Attachment() { account_.detach(); }

}  // namespace agent
