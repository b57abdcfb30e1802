#include "Mac/Daemon/app/AgentStatusItemRoom.h"

#include "Mac/Common/OtherAdditions/PathUtils.h"
#include "Mac/Daemon/Utils/AgentLog.h"
#include "Mac/Daemon/actions/OpenActions.h"
#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/Daemon/app/AgentCore.h"
#include "Mac/Daemon/app/AgentInputRoom.h"
#include "Mac/Daemon/app/AgentOnScreenRoom.h"
#include "Mac/Daemon/app/AgentPermissionsRoom.h"
#include "Mac/Daemon/app/AgentServicesRoom.h"
#include "Mac/Daemon/features/FeatureDeviceServices.h"
#include "Mac/Daemon/travexstatus/NSWorkspace+TravexHelp.h"

namespace agent {

namespace {

QBUITravexStatusItem::Environment statusItemEnvironment(AgentCore& core, AgentInputRoom& input,
                                                        AgentOnScreenRoom& onScreen, AgentServicesRoom& services,
                                                        AgentPermissionsRoom& permissions) {
  const TravexHelp::SupportHosts supportHosts{
      core.userDefaults.stringForKey("SupportHost").value_or(TravexHelp::SupportHosts{}.host),
      core.userDefaults.stringForKey("SupportHostJapan").value_or(TravexHelp::SupportHosts{}.japanHost)};
  QBUITravexStatusItem::Environment environment;
  environment.statusItems = &onScreen.panelItems;
  environment.localized = core.brandedTexts();
  environment.cordedDeviceExists = [liveObjects = core.liveObjects](std::uint32_t modelId, std::uint32_t unitId) {
    return liveObjects->withModelIdUnitIdOnBusType(modelId, unitId, kQBBusUSB) != nullptr;
  };
  environment.travexEnabledFromStatusItem = [&analytics = core.analytics](bool enabled, std::uint32_t modelId,
                                                                          std::uint32_t extendedModelId) {
    analytics.travexEnabledFromStatusItemForProductExtended(enabled, modelId, extendedModelId);
  };
  environment.postDaemonNotification = [deviceServices = services.deviceServices](
                                           int type, std::uint32_t modelId, std::uint32_t unitId,
                                           std::uint32_t extendedModelId, const plist::Dictionary& data) {
    deviceServices->postDaemonNotificationPidUnitIdExtendedModelIdData(type, modelId, unitId, extendedModelId, data);
  };
  environment.launchSettingsWindow = [launcher =
                                          input.actionPlatform.launcher](const std::vector<std::string>& arguments) {
    launchSettingsWindowWithArguments(*launcher, "QBUITravexStatusItem", arguments);
  };
  environment.openTravexHelp = [&helpPageLauncher = permissions.helpPageLauncher, supportHosts](
                                   std::uint32_t modelId, std::uint32_t extendedModelId) {
    TravexHelp::openTravexHelpForDeviceExtended(helpPageLauncher, modelId, extendedModelId, supportHosts);
  };
  environment.iconThemePath = (PathUtils::GetResourcesFolder() / "StatusItem").string();
  environment.log = [](const std::string& line) { APP_LOG(3, "%s", line.c_str()); };
  return environment;
}

}  // namespace

AgentStatusItemRoom::AgentStatusItemRoom(AgentCore& core, AgentInputRoom& input, AgentOnScreenRoom& onScreen,
                                         AgentServicesRoom& services, AgentPermissionsRoom& permissions)
    : travexStatusItem(statusItemEnvironment(core, input, onScreen, services, permissions),
                       services.featureServices->deviceNotifications()) {}

}  // namespace agent
