#include "Mac/Daemon/app/AgentPermissionsRoom.h"

#include "Mac/Common/FoundationAdditions/Locale.h"
#include "Mac/Common/OtherAdditions/PathUtils.h"
#include "Mac/Daemon/app/AgentCore.h"
#include "Mac/Daemon/app/AgentServicesRoom.h"
#include "Mac/Daemon/permissions/PermissionChecks.h"

namespace agent {

namespace {

QBUserPermissionsWindowController::Environment permissionsEnvironment(AgentCore& core, AgentServicesRoom& services,
                                                                      hid::HidrawBackend& permissionNodes,
                                                                      desktop::Launcher& helpPageLauncher) {
  QBUserPermissionsWindowController::Environment environment;
  environment.loop = &core.loop;
  environment.isAccessibilityApproved = [accessibility = services.accessibility] {
    return accessibility->isAccessibilityApproved();
  };
  environment.inputMonitoringState = [&permissionNodes] {
    return inputMonitoringStateOfDevices(permissionNodes.enumerate(), static_cast<std::uint16_t>(CORV_VENDOR_ID));
  };
  environment.isInstallerRunning = [featureServices = services.featureServices] {
    return featureServices->isInstallerRunning();
  };
  environment.loginItemsSwitchedOff = [] { return autostartEntrySwitchedOff(userAutostartFolder()); };
  environment.accessibilityBlocked = [accessibility = services.accessibility] {
    return accessibility->accessibilityBlocked();
  };
  environment.handleAccessibilityGrant = [accessibility = services.accessibility] {
    accessibility->handleAccessibilityGrant();
  };
  environment.userDefaults = &core.userDefaults;
  environment.launcher = &helpPageLauncher;
  environment.notifications = &core.apiNotifications;
  environment.observeApplications = [foreground = services.foreground](
                                        std::function<void(const std::string&, std::uint32_t)> changed) {
    foreground->start();
    return foreground->addApplicationObserver([changed = std::move(changed)](const ForegroundApplication& application) {
      changed(application.bundleIdentifier, application.processIdentifier);
    });
  };
  environment.countryCode = [] {
    const std::string locale = corv::Locale::current().identifier();
    const auto underscore = locale.find('_');
    return underscore == std::string::npos ? std::string() : locale.substr(underscore + 1);
  };
  environment.localized = core.brandedTexts();
  environment.picturesFolder = (PathUtils::GetResourcesFolder() / "Permissions").string();
  environment.helpPages = QBUserPermissionsWindowController::helpPagesFromUserDefaults(core.userDefaults);
  return environment;
}

}  // namespace

AgentPermissionsRoom::AgentPermissionsRoom(AgentCore& core, AgentServicesRoom& services)
    : permissions(permissionsEnvironment(core, services, permissionNodes, helpPageLauncher), core.brandDomains),
      services_(services) {
  QBAccessibilityPermission::Services accessibilityServices;
  accessibilityServices.requestShown = [&settings = core.settings](std::uint32_t pid,
                                                                   std::uint32_t unitId) -> std::optional<bool> {
    const auto unit = settings.accessSettingsByDevicePidUnitId(pid, unitId);
    if (!unit || !unit->contains(QBAccessibilityPermission::kDaemonKeyAccessibilityRequestShown)) return std::nullopt;
    return unit->getBool(QBAccessibilityPermission::kDaemonKeyAccessibilityRequestShown);
  };
  accessibilityServices.recordRequestShown = [&settings = core.settings](std::uint32_t pid, std::uint32_t unitId) {
    settings.updateSettingsByDevicePidUnitIdPreferences(
        pid, unitId, plist::Dictionary{{QBAccessibilityPermission::kDaemonKeyAccessibilityRequestShown, true}});
  };
  accessibilityServices.requestAccessibilityIfNeeded = [this] { permissions.requestAccessibilityIfNeeded(); };
  services.accessibility->setServices(std::move(accessibilityServices));
}

// The requests refer to the store and the window, which go with the room or after it.
AgentPermissionsRoom::~AgentPermissionsRoom() { services_.accessibility->setServices({}); }

}  // namespace agent
