/*
 * Builds the successor product's device manager and the campaign managers, and ties them to each
 * other and to the agent's device manager. The two sides need each other: the campaigns ask the
 * successor's manager about its software and devices, and that manager tells the campaigns when
 * its installed state changes. The constructor solves this by making the successor's manager
 * first, with a reference to a campaign pointer that is still empty, and filling that pointer
 * last. Requests and state changes leave as posts to the agent's events.
 */
#include "Mac/Daemon/app/AgentCampaignsRoom.h"

#include <filesystem>

#include "CrossPlatform/plugin_manager/src/PluginFolders.h"
#include "Mac/Common/OtherAdditions/AgentNotifications.h"
#include "Mac/Common/OtherAdditions/PathUtils.h"
#include "Mac/Daemon/app/AgentCore.h"
#include "Mac/Daemon/app/AgentEvents.h"
#include "Mac/Daemon/app/OpenWithDesktop.h"
#include "Mac/Daemon/devices/AgentDeviceManager.h"

namespace agent {

namespace {

// The successor's own settings, beside the agent's.
std::filesystem::path velmoraSettingsFolder() { return PathUtils::GetUserApplicationSupportFolder() / "CorvVelmora"; }

// The campaign managers over the desktop's notices, the Updates folder, the agent's texts
// and its device objects (those of devices the successor product handles are left out).
std::shared_ptr<AgentCampaignServices> makeAgentCampaignServices(runloop::RunLoop& loop, QBSettingsManager& settings,
                                                                 const device_strings::Lookup& texts,
                                                                 desktop::UserNotifications& userNotifications,
                                                                 ipc::NotificationCenter& notifications,
                                                                 AgentDeviceManagerAccess& devices,
                                                                 QBVelmoraDeviceManager& velmora, AgentEvents& events,
                                                                 const corv::BrandDomains& brandDomains) {
  // Each of the three environments gets a CampaignGlobalSettings of its own, all over the one
  // settings manager.
  QBNewSoftwareManager::Environment software{CampaignGlobalSettings(settings), brandDomains};
  software.notifications = &userNotifications;
  software.loop = &loop;
  software.openURL = openWithDesktop;
  // This callback and the install one below do no work themselves: they post an event and return.
  software.downloadInstaller = [&events] { events.newSoftwareDownloadRequested.post(); };
  software.installSoftware = [&events] { events.newSoftwareInstallRequested.post(); };
  software.localized = texts;
  QBCampaignNotificationShowManager::Environment campaign{CampaignGlobalSettings(settings)};
  campaign.loop = &loop;
  campaign.updatesFolder = PathUtils::GetUpdatesFolder();
  // The list is gathered anew at each call, so it follows devices that come and go. Null entries,
  // devices not connected and those the successor supports are passed over. Duplicates stay: two
  // connected devices of one model put its id in the list twice.
  campaign.devicesModelIds = [&devices] {
    std::vector<std::uint32_t> modelIds;
    for (const auto& device : devices.devices())
      if (device && device->isConnected() && !device->isVelmorSupport()) modelIds.push_back(device->modelId());
    return modelIds;
  };
  campaign.velmoraSoftwareInstalled = [&velmora] { return velmora.isVelmoraSoftwareInstalled(); };
  campaign.postInstallStateNotification = [&notifications] { notifications.post(kNewSoftwareInstallNotification); };
  QBConfigDrivenNotificationDataManager::Environment noticeData{CampaignGlobalSettings(settings)};
  noticeData.updatesFolder = PathUtils::GetUpdatesFolder();
  // Must come before software is moved from in the return statement below; after the move its
  // localized field could no longer be relied on.
  noticeData.localized = software.localized;
  // Ownership is nested: the show manager takes over the new-software manager, and the services
  // object takes over the show manager and the notice data manager. The environments are moved, so
  // none of them may be used after this.
  return std::make_shared<AgentCampaignServices>(
      std::make_unique<QBCampaignNotificationShowManager>(std::move(campaign),
                                                          std::make_unique<QBNewSoftwareManager>(std::move(software))),
      std::make_unique<QBConfigDrivenNotificationDataManager>(std::move(noticeData)),
      [&velmora] { return velmora.devicesInVelmoraList(); });
}


// The successor product's device manager over the library and the agent's device manager.
QBVelmoraDeviceManager::Environment velmoraEnvironment(runloop::RunLoop& loop, ipc::NotificationCenter& notifications,
                                                       defaults::UserDefaults& userDefaults,
                                                       AgentDeviceManager& devices, vurov::CVurov& deviceLibrary) {
  QBVelmoraDeviceManager::Environment environment;
  environment.facade = &deviceLibrary;
  // Asks the device manager at each call instead of keeping a pointer taken now, so a manager that
  // is made or replaced later is the one returned.
  environment.deviceIoManager = [&devices] { return devices.manager(); };
  environment.notifications = &notifications;
  environment.loop = &loop;
  environment.userDefaults = &userDefaults;
  // The defaults can name another desktop entry; without that key the built-in id is used.
  environment.bundle.desktopEntryId =
      userDefaults.stringForKey("VelmoraDeviceManagerDesktopEntry").value_or("com.corvane.CorvVelmora.desktop");
  environment.bundle.machineDataDirectories = VelmoraBundleLocator::machineDataDirectoriesFromEnvironment();
  environment.publicKey = std::filesystem::path(PluginFolders::kInstalledPluginsFolder) / "public.pem";
  // The same folder the room gives crossSupportedDevices, so both managers are pointed at one
  // place. Change it through velmoraSettingsFolder() to keep them together.
  environment.settingsFolder = velmoraSettingsFolder();
  return environment;
}


// Takes the campaign pointer by reference because it is still empty when this runs. A copy would
// stay empty for good, and the campaigns would never hear of an install.
QBVelmoraDeviceManager::Environment velmoraEnvironmentOf(AgentCore& core, AgentDeviceManager& devices,
                                                         std::shared_ptr<AgentCampaignServices>& campaignServices) {
  auto environment = velmoraEnvironment(core.loop, core.notifications, core.userDefaults, devices, core.deviceLibrary);
  environment.installedStateChanged = [&events = core.events, &campaignServices](bool installed) {
    // Until the constructor's last statement has filled the pointer, a change skips the campaigns
    // but still goes out as an event. For example, installed = true reported during the
    // constructor reaches the event's listeners alone.
    if (campaignServices) campaignServices->campaignManager().velmoraInstallStateChangedNotification(installed);
    events.successorInstallStateChanged.post(installed);
  };
  return environment;
}

}  // namespace

// campaignServices_ is left out of the list and starts empty. It must stay declared before
// velmoraDevices, whose environment refers to it.
AgentCampaignsRoom::AgentCampaignsRoom(AgentCore& core, AgentDeviceManager& devices)
    : devices_(devices),
      crossSupportedDevices(velmoraSettingsFolder()),
      velmoraDevices(velmoraEnvironmentOf(core, devices, campaignServices_)) {
  // Done before the device manager is given velmoraDevices, so that it has its list of
  // cross-supported devices by the time it can be called.
  velmoraDevices.setupCrossSupportDeviceManager(&crossSupportedDevices);
  devices_.setVelmoraDeviceManager(&velmoraDevices);
  campaignServices_ =
      makeAgentCampaignServices(core.loop, core.settings, core.texts, core.userNotifications, core.notifications,
                                devices_, velmoraDevices, core.events, core.brandDomains);
}

// The device manager outlives the successor's: it asks nothing of it once the room ends.
AgentCampaignsRoom::~AgentCampaignsRoom() { devices_.setVelmoraDeviceManager(nullptr); }

}  // namespace agent
