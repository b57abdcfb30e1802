#include "Mac/Daemon/app/AgentSettingsInterfaceRoom.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "Mac/Common/OtherAdditions/PathUtils.h"
#include "Mac/Daemon/Utils/AgentLog.h"
#include "Mac/Daemon/app/AgentAccountRoom.h"
#include "Mac/Daemon/app/AgentActionsRoom.h"
#include "Mac/Daemon/app/AgentAnalyticsRoom.h"
#include "Mac/Daemon/app/AgentCampaignsRoom.h"
#include "Mac/Daemon/app/AgentCore.h"
#include "Mac/Daemon/app/AgentCrossComputerRoom.h"
#include "Mac/Daemon/app/AgentDevicesRoom.h"
#include "Mac/Daemon/app/AgentOnScreenRoom.h"
#include "Mac/Daemon/app/AgentPermissionsRoom.h"
#include "Mac/Daemon/app/AgentPluginsRoom.h"
#include "Mac/Daemon/app/AgentServicesRoom.h"
#include "Mac/Daemon/app/AgentStatusItemRoom.h"
#include "Mac/Daemon/app/AgentUpdatesRoom.h"
#include "Platform/ipc/SenderCheck.h"

namespace agent {

namespace {

std::filesystem::path homeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid())) return pw->pw_dir;
  return "/";
}

std::shared_ptr<AgentNoticeServices> noticesOf(const AgentSettingsInterfaceRoom::Rooms& rooms) {
  auto notices = std::make_shared<AgentNoticeServices>(
      rooms.onScreen.noticeCenter, rooms.onScreen.notificationHistory, rooms.services.accessibility,
      [&keysLockStatusMenu = rooms.onScreen.keysLockStatusMenu] { keysLockStatusMenu.setCapsLock(false); });
  notices->setPermissions(&rooms.permissions.permissions);
  notices->setTravexStatusItem(&rooms.statusItem.travexStatusItem.item());
  return notices;
}

Neighbours neighboursOf(const AgentSettingsInterfaceRoom::Rooms& rooms, std::shared_ptr<AgentNoticeServices> notices) {
  return Neighbours{
      .updates = rooms.updates.updates,
      .plugins = rooms.plugins.pluginHost,
      .analytics = rooms.analytics.agentAnalytics,
      .account = rooms.account.account.backend(),
      .legacyHid = rooms.devices.legacyHidPath,
      .notices = std::move(notices),
      .campaigns = rooms.campaigns.campaignServices(),
      .actions = rooms.actions.actionServices,
      .crossComputer = std::shared_ptr<agent::CrossComputer>(&rooms.crossComputer.host, [](agent::CrossComputer*) {})};
}

QBDaemonAPI::Context apiContextOf(const AgentSettingsInterfaceRoom::Rooms& rooms, const Neighbours& neighbours) {
  AgentCore& core = rooms.core;
  runloop::RunLoop& loop = core.loop;
  ipc::NotificationCenter& apiNotifications = core.apiNotifications;
  QBSettingsManager& settings = core.settings;
  defaults::UserDefaults& userDefaults = core.userDefaults;
  const std::unique_ptr<AgentDeviceManager>& devices = rooms.devices.devices;
  AgentEvents& agentEvents = core.events;
  QBDaemonAPI::Context apiContext(loop, apiNotifications, settings, userDefaults, *devices, agentEvents, neighbours);
  apiContext.bundleVersion = AgentCore::kBundleVersion;
  apiContext.homeFolder = homeFolder();
  apiContext.applicationSupportFolder = PathUtils::GetApplicationSupportFolder();
  apiContext.logsFolder = PathUtils::GetLogsFolder();
  apiContext.desktopFolder = PathUtils::GetDesktopFolder();
  apiContext.resourcesFolder = PathUtils::GetResourcesFolder();
  apiContext.osVersionLegacy = core.osVersionLegacy();
  apiContext.pairedBluetooth = &rooms.analytics.pairedBluetooth;
  apiContext.makerVendorId = AgentCore::kMakerVendorId;
  return apiContext;
}

}  // namespace

AgentSettingsInterfaceRoom::AgentSettingsInterfaceRoom(const Rooms& rooms)
    : notices_(noticesOf(rooms)),
      neighbours(neighboursOf(rooms, notices_)),
      api(apiContextOf(rooms, neighbours)),  // subscribes to the events, attaches the device manager
      libraryLog(std::make_unique<LibraryDeviceLog>(rooms.core.deviceLibrary)),
      server(api, *rooms.core.connection, geteuid(),
             std::make_unique<ipc::BusSenderCheck>(*rooms.core.connection, rooms.core.rearm), rooms.core.rearm),
      crossComputer_(rooms.crossComputer) {
  rooms.crossComputer.host.setShowStatusItem(
      [notices = notices_](bool show) { notices->setShowTravexStatusItem(show); });
  api.setServerInstaller([this, &core = rooms.core] {
    try {
      server.install();
      core.driver.rearm();
      return true;
    } catch (const sdbus::Error& e) {
      APP_LOG(0, "Daemon [installServer] %s", e.what());
      return false;
    }
  });
}

// The notices may outlive the room (the delegate holds them): they reach the window and
// the status item no more.
AgentSettingsInterfaceRoom::~AgentSettingsInterfaceRoom() {
  crossComputer_.host.setShowStatusItem(nullptr);
  notices_->setTravexStatusItem(nullptr);
  notices_->setPermissions(nullptr);
}

}  // namespace agent
