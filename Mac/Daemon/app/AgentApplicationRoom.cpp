/*
 * Joins the application delegate to the rest of the agent and carries out the agent's termination.
 * A context of callbacks is built from the rooms first, and the delegate is made from it; the
 * constructor then attaches the feature services and, as its last step, gives the core the
 * termination steps. The destructor takes back the termination before it detaches the features.
 * Most of the callbacks hold references into the rooms, so the rooms must outlive the delegate.
 */
#include "Mac/Daemon/app/AgentApplicationRoom.h"

#include <systemd/sd-daemon.h>
#include <unistd.h>

#include "CrossPlatform/vurov/Source/CVurov.h"
#include "CrossPlatform/xlog/src/XLogTagProtocol.h"
#include "Mac/Common/OtherAdditions/AgentNotifications.h"
#include "Mac/Daemon/actions/OpenActions.h"
#include "Mac/Daemon/analytics/mac_helpers.h"
#include "Mac/Daemon/app/AgentCore.h"
#include "Mac/Daemon/app/AgentDevicesRoom.h"
#include "Mac/Daemon/app/AgentInputRoom.h"
#include "Mac/Daemon/app/AgentOnScreenRoom.h"
#include "Mac/Daemon/app/AgentServicesRoom.h"
#include "Mac/Daemon/app/AgentSettingsInterfaceRoom.h"
#include "Mac/Daemon/devices/DeviceSetupPasses.h"
#include "Platform/desktop/LeftHandedSetting.h"
#include "Platform/pointer/QtScreens.h"

namespace agent {

namespace {

// Runs while the delegate is being made, so it may use the rooms but nothing of the application
// room itself.
YMApplicationDelegate::Context delegateContextOf(const AgentApplicationRoom::Rooms& rooms) {
  AgentCore& core = rooms.core;
  YMApplicationDelegate::Context context(core.loop, core.apiNotifications, core.settings, core.userDefaults,
                                         *rooms.devices.devices, rooms.devices.sessionEvents, core.userNotifications,
                                         rooms.settingsInterface.neighbours);
  context.launchSettingsWindow = [launcher =
                                      rooms.input.actionPlatform.launcher](const std::vector<std::string>& arguments) {
    return launchSettingsWindowWithArguments(*launcher, "Application", arguments);
  };
  context.bundleVersion = AgentCore::kBundleVersion;
  context.userId = getuid();
  // An administrator is named in the member list of the administrators' group.
  context.isAdministrator = [&userDefaults = core.userDefaults] {
    // The group name is looked up at each call, so a changed default counts from the next question
    // on; with none set, the default group is used.
    return mac_helpers::isMacSystemCurrentUserAdmin(
        userDefaults.stringForKey("AdministratorsGroup").value_or(mac_helpers::kDefaultAdministratorsGroup));
  };
  context.switchLibraryLogging = [](bool on) { vurov::EnableLogging(on); };
  context.announceLogTags = [&notifications = core.notifications] { vurov::notifyLogTags(notifications); };
  context.includeLogTags = [](const ipc::Notification& n) { vurov::processIncludeLogTagsOSX(n); };
  context.logSettingsFolder = defaults::UserDefaults::defaultFolder();
  context.announceUpAndRunning = [&darwin = core.darwin] {
    darwin.post(kDarwinNotificationUpAndRunning);
    // Tells systemd that the service is ready; when the agent was not started by a service manager
    // that listens for it, the call does nothing.
    sd_notify(0, "READY=1");
  };
  // The log is held by reference so that the reset empties the settings interface room's own
  // member. It is let go before the library's shutdown runs.
  context.shutDownDeviceLibrary = [&libraryLog = rooms.settingsInterface.libraryLog,
                                   &deviceLibraryShutdown = core.deviceLibraryShutdown] {
    libraryLog.reset();
    deviceLibraryShutdown.run();
  };
  context.releaseHeldInput = [&output = rooms.input.output] { output->releaseAll(); };
  context.announceWillSleep = [&features = *rooms.services.featureServices] { features.postWillSleep(); };
  // Goes by way of the core, as the room's terminate() is handed over only at the end of the
  // room's constructor, after this context is made.
  context.terminateApplication = [&core] { core.requestTermination(); };
  return context;
}

}  // namespace

// The delegate comes first because the account attachment takes it; as members end in reverse, the
// attachment is gone before the delegate is.
AgentApplicationRoom::AgentApplicationRoom(const Rooms& rooms)
    : delegate(delegateContextOf(rooms), rooms.settingsInterface.api),
      accountAttachment_(rooms.account.account, rooms.core.events, *rooms.devices.devices, delegate,
                         rooms.settingsInterface.neighbours.plugins.get()),
      usageCache_(corv::QBAnalyticEventCache::agentFile()),
      rooms_(rooms) {
  // The feature implementations' and the microphone's notices and on-screen states go
  // through the dispatcher.
  AgentFeatureServices& featureServices = *rooms.services.featureServices;
  // The last argument is the delegate's address as a 64-bit number. The delegate is a member of a
  // room that can't be copied or moved, so the number holds for the room's whole life.
  featureServices.attach(rooms.onScreen.theatre, rooms.core.userNotifications,
                         static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&delegate)));
  featureServices.setUsageCache(&usageCache_);
  // The weak pointer keeps this callback from holding the legacy path alive. With no path, or one
  // that has ended, the answer is false; otherwise lock() keeps the path there until capsLockOn()
  // returns.
  featureServices.setLegacyCapsLock([legacy = std::weak_ptr<AgentLegacyHidPath>(rooms.devices.legacyHidPath)] {
    const auto path = legacy.lock();
    return path && path->capsLockOn();
  });
  // The screens from the X server, or on Wayland from the compositor's outputs through Qt.
  featureServices.setScreens(pointing::sessionScreens());
  featureServices.setLeftHandedSetting(LeftHandedSetting::createDesktop(rooms.core.loop));
  rooms.core.setTermination([this] { terminate(); });
}

AgentApplicationRoom::~AgentApplicationRoom() {
  // The termination callback holds this room's pointer, so it is cleared first, before any member
  // it uses ends.
  rooms_.core.setTermination(nullptr);
  rooms_.services.featureServices->detach();
}

void AgentApplicationRoom::terminate() {
  // Sent when termination is asked for, ahead of the pass, so systemd knows of the stop even while
  // the pass waits for the device library.
  sd_notify(0, "STOPPING=1");
  termination_.of("the agent's termination", rooms_.core.loop).requestPass([this] {
    // The order matters: the delegate winds down while the loop still serves, then held keys and
    // buttons are let go, and the loop stops last. Stopping it earlier would end the serving that
    // the delegate's waits rely on.
    delegate.applicationWillTerminate();
    rooms_.input.output->releaseAll();
    rooms_.core.loop.stop();
  });
}

}  // namespace agent
