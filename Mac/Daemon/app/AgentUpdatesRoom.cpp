/*
 * Chooses the update client once, while the room is built, and connects the update notices to the
 * desktop. With an executable updater at the configured path, the client gets the core's loop and
 * notifications, the on-screen room's history and the shared notices object; otherwise
 * UnavailableUpdateClient takes its place.
 */
#include "Mac/Daemon/app/AgentUpdatesRoom.h"

#include <unistd.h>

#include "Mac/Daemon/Utils/AgentLog.h"
#include "Mac/Daemon/app/AgentCore.h"
#include "Mac/Daemon/app/AgentOnScreenRoom.h"
#include "Mac/Daemon/app/AgentUpdateClient.h"
#include "Mac/Daemon/app/UnavailableUpdateClient.h"
#include "Mac/Daemon/updates/KPurvekSession.h"

namespace agent {

namespace {

std::shared_ptr<SoftwareUpdateClient> updateClientOf(
    AgentCore& core, AgentOnScreenRoom& onScreen,
    std::shared_ptr<Corvane::KDeviceMgr::UI::Notifications::UINotificationMgr> updateNotices) {
  const std::string updaterPath = core.userDefaults.stringForKey("CorvMgrUpdaterPath")
                                      .value_or(Corvane::KDeviceMgr::KUpdater::KPurvekSession::kInstalledUpdaterPath);
  // Checked only here: updates is const, so an updater installed later is picked up when a new
  // room is built.
  if (::access(updaterPath.c_str(), X_OK) != 0) {
    APP_LOG(1, "no updater is installed at %s: every update request fails", updaterPath.c_str());
    return std::make_shared<UnavailableUpdateClient>(core.notifications);
  }
  Corvane::KDeviceMgr::KUpdater::CSoftwareUpdaterMgr::Services updateServices;
  updateServices.loop = &core.loop;
  updateServices.notifications = &core.notifications;
  updateServices.updaterPath = updaterPath;
  updateServices.notificationHistory = &onScreen.notificationHistory;
  return std::make_shared<AgentUpdateClient>(updateServices, std::move(updateNotices), core.texts);
}

}  // namespace

// updates is initialised from updateNotices, so the header must keep declaring updateNotices
// first: members are initialised in declaration order, whatever this list says.
AgentUpdatesRoom::AgentUpdatesRoom(AgentCore& core, AgentOnScreenRoom& onScreen)
    : updateNotices(std::make_shared<Corvane::KDeviceMgr::UI::Notifications::UINotificationMgr>()),
      updates(updateClientOf(core, onScreen, updateNotices)) {
  updateNotices->SetNotificationCenter(&core.userNotifications);
}

// The update client was handed a share of updateNotices, which may therefore outlive the room;
// clearing the pointer keeps it from reaching the core's userNotifications afterwards.
AgentUpdatesRoom::~AgentUpdatesRoom() { updateNotices->SetNotificationCenter(nullptr); }

}  // namespace agent
