#include "Mac/Daemon/app/AgentCrossComputerRoom.h"

#include "CrossPlatform/travex/lib/core_cpp/LogEngine.h"
#include "Mac/Common/OtherAdditions/PathUtils.h"
#include "Mac/Common/Settings/SettingsKeys.h"
#include "Mac/Daemon/app/AgentCore.h"
#include "Mac/Daemon/app/AgentServicesRoom.h"
#include "Mac/Daemon/travex/StoredTravexConfigurations.h"

namespace agent {

namespace {

TravexAgentHost::Options hostOptions(const std::string& hostId) {
  TravexAgentHost::Options options;
  options.hostId = hostId;
  options.log = corvane::LogEngine::Instance();
  options.secretsFile = PathUtils::GetApplicationSupportFolder() / "TravexCredentials";
  if (!PathUtils::GetApplicationSupportFolder().empty())
    options.peerStateFolder = PathUtils::GetApplicationSupportFolder() / "TravexPeerLayer";
  return options;
}

}  // namespace

AgentCrossComputerRoom::AgentCrossComputerRoom(AgentCore& core, AgentServicesRoom& services)
    : hostId(core.settings.accessGlobalSettings().getString(kDaemonGlobalKeyHostId)),
      host(hostOptions(hostId), corvane::travex::SystemMilliseconds, core.loop, core.userDefaults,
           services.featureServices->deviceNotifications()),
      travexServices(std::make_shared<QBPDeviceServices>(&core.notifications)) {
  if (travex_stored::anyStoredTravexConfiguration(
          core.settings._build_full_file_path(kDaemonGlobalSettingsKey).parent_path()))
    host.startPeerLayer();
}

}  // namespace agent
