/*
 * Runs the agent's life: an ordered list of launch steps, an ordered list of termination steps,
 * and the reactions to what happens between them, such as session and power events, update
 * results, logging sessions, account answers and clicks on notices. The work itself is done by the
 * neighbours, the daemon API and the settings; the code here decides order and conditions.
 * Observers and timers are removed or cancelled by the destructor, while account replies, which
 * may come later than that, first check that alive_ still exists. Automatic update checks form a
 * chain in which one check schedules the next.
 */
#include "Mac/Daemon/app/YMApplicationDelegate.h"

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <ctime>
#include <exception>
#include <random>
#include <stdexcept>
#include <string>

#include "Mac/Common/FoundationAdditions/NSData+VoZAdditions.h"
#include "Mac/Common/OtherAdditions/ComputerIdentifier.h"
#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Common/Settings/SettingsKeys.h"
#include "Mac/Daemon/devices/AgentDeviceManagerAccess.h"
#include "Mac/Daemon/Utils/AgentLog.h"
#include "Mac/Common/OtherAdditions/AgentNotifications.h"
#include "Mac/Daemon/app/QBDaemonAPI.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/desktop/UserNotifications.h"
#include "Platform/power/SessionEvents.h"

namespace agent {

namespace {

using namespace std::chrono_literals;

constexpr const char* kUpdatesCheckDelay = "com.corvane.tarsel.updatesCheckDelay";
constexpr const char* kUpdatesCheckDelay2 = "com.corvane.tarsel.updatesCheckDelay2";
constexpr std::int64_t kDefaultFirstCheckMinutes = 10;
// 10080 minutes are seven days. Both defaults apply when the matching user default is absent or
// not positive.
constexpr std::int64_t kDefaultNextCheckMinutes = 10080;
constexpr const char* kVerifiedCountKey = "sso.daemon.numOfChecksForVerifiedUser";
constexpr const char* kVerifiedAtKey = "sso.daemon.verifiedAt";
constexpr double kSecondsBetweenVerificationChecks = 86400;
// This number appears in log texts only. The code that ends the checks compares the stored count
// with 6, so a stored 7 is the first to stop them; a new limit has to be set in both places.
constexpr int kMaxVerificationChecks = 7;

// Seconds since 2001-01-01 of the system clock (dates in settings are stored so).
double nowSinceReferenceDate() {
  using namespace std::chrono;
  // 978307200 is the number of seconds from the start of 1970, where the system clock counts from,
  // to the start of 2001.
  return duration<double>(system_clock::now().time_since_epoch()).count() - 978307200.0;
}

}  // namespace

YMApplicationDelegate::YMApplicationDelegate(Context context, QBDaemonAPI& api)
    : context_(std::move(context)), api_(api) {
  // A caller may supply its own clock. It must count seconds from 1970, because logging sessions
  // compare it with mktime results; nowSinceReferenceDate counts from 2001 and must not be mixed
  // with it.
  if (!context_.now)
    context_.now = [] {
      return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    };
  api_.setDelegate(this);
  std::random_device seed;
  // Two 32-bit draws make one 64-bit id for this run. The notices built here carry it, and
  // handleUserNotification uses it to pass over notices that another run left on the screen.
  noticeSenderId_ = (std::uint64_t(seed()) << 32) | seed();
  noticeHandlerId_ = context_.userNotifications.addActivationHandler(
      [this](const desktop::UserNotice& n, int type, const std::string&) { handleUserNotification(n, type); });
  // The account notices this process posts to itself.
  observe(kNotificationSSOSignOut, [](YMApplicationDelegate& self, const ipc::Notification&) { self.signOut(); });
  observe(kNotificationSSOShowUserNotification,
          [](YMApplicationDelegate& self, const ipc::Notification&) { self.showSSOLoginNotification(); });
}

YMApplicationDelegate::~YMApplicationDelegate() {
  *alive_ = false;
  // The activation handler, the observers, the timers and the API hold a pointer to this object,
  // so they have to let go of it before its members are destroyed.
  context_.userNotifications.removeActivationHandler(noticeHandlerId_);
  for (auto& [name, id] : observers_) context_.notifications.removeObserver(id);
  if (timerForSessionActivation_) timerForSessionActivation_->cancel();
  if (timerForCheckForUpdates_) timerForCheckForUpdates_->cancel();
  if (timerLoggingTimeout_) timerLoggingTimeout_->cancel();
  api_.setDelegate(nullptr);
}

const char* YMApplicationDelegate::versionString() { return kAgentVersionString; }

int YMApplicationDelegate::gestureLogLevel(std::int64_t userDefault) {
  // Stored levels are ten too high, which leaves 0 free to mean that none was chosen: 0 gives 3,
  // 10 gives 0 and 12 gives 2.
  return userDefault == 0 ? 3 : int(userDefault - 10);
}

void YMApplicationDelegate::observe(const char* name, NotificationHandler handler) {
  // The first handler for a name stays. A second call with the same name is ignored, so a repeated
  // step does not lead to a notification being handled twice.
  if (observers_.count(name)) return;
  observers_[name] = context_.notifications.addObserver(
      name, context_.loop, [this, handler](const ipc::Notification& notification) { handler(*this, notification); });
}

void YMApplicationDelegate::stopObserving(const std::vector<std::string>& names) {
  for (const auto& name : names) {
    auto it = observers_.find(name);
    // Names that were never observed are skipped, so termination can pass its full list even if
    // the launch stopped halfway. The two account observers are not in that list and stay until
    // the destructor.
    if (it == observers_.end()) continue;
    context_.notifications.removeObserver(it->second);
    observers_.erase(it);
  }
}

plist::Dictionary YMApplicationDelegate::globalSettings() { return api_.getDeviceSettingsUnitId(0xFFFF, 0xFFFF); }

void YMApplicationDelegate::storeGlobal(const plist::Dictionary& values) {
  // Takes the whole global record, lays the new values over it and hands the whole back, so keys
  // that the caller does not name go along unchanged.
  plist::Dictionary global = globalSettings();
  for (const auto& entry : values) global.set(entry.key, entry.value);
  api_.setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF, global);
}

// ---------------------------------------------------------------------------------------
// Launch

void YMApplicationDelegate::applicationDidFinishLaunching() {
  for (auto& step : launchSteps()) {
    // The name is logged before the step runs, so a log that breaks off during the launch ends
    // with the step that was under way.
    agentLog("Application", 3, "launch: %s", step.name);
    step.run();
  }
}

std::vector<YMApplicationDelegate::Step> YMApplicationDelegate::launchSteps() {
  // Building the list runs nothing; the steps run in the order given when the caller walks through
  // it. They refer to the neighbours inside context_, so the list must not outlive this object.
  Neighbours& n = context_.neighbours;
  // Shared by several steps and empty until "host id for the update client" fills it. Steps that
  // read it, such as the developer mode, the global switches and the update schedule, have to come
  // after that one. It is a snapshot, so settings written later in the launch do not show in it.
  auto global = std::make_shared<plist::Dictionary>();
  return {
      {"log start", [] { APP_LOG(2, "applicationDidFinishLaunching"); }},
      {"save input monitoring state", [&n] { n.notices->saveInputMonitoringState(); }},
      {"analytics after silent install", [this] { checkAnalyticsAfterSilentInstall(); }},
      {"analytics start",
       [&n] {
         n.analytics->onAppStarted();
         n.analytics->startListeningForDistributedDaemonNotifications();
       }},
      {"unmute microphone", [&n] { n.actions->verifyandUnmute(); }},
      // The kernel extension of the other system is never installed here: nothing to remove.
      {"remove old kernel extension", [] {}},
      {"init plug-in host", [&n] { n.plugins->initPluginManager(); }},
      {"observe updater, plug-in, device and uninstall notifications",
       [this, &n] {
         // Update results reach the agent by this handler and by the bus. The handler leads to
         // updaterResult, which acts on them; the bus observer below does not act on what it gets.
         n.updates->setResultHandler([this](const plist::Dictionary& info) { updaterResult(info); });
         observe(kNotificationUpdater,
                 [](YMApplicationDelegate& self, const ipc::Notification& note) { self.corvaneUpdateNotification(note); });
         observe(kNotificationPluginInstall, [](YMApplicationDelegate& self, const ipc::Notification& note) {
           self.context_.neighbours.plugins->pluginInstallerNotificationFromBus(note.userInfo);
         });
         observe(kNotificationDeviceNotification,
                 [](YMApplicationDelegate& self, const ipc::Notification& note) { self.daemonNotificationHandler(note); });
         // Uninstallation prepares the driver extension, which this system does not have.
         observe(kNotificationUninstallStarted,
                 [](YMApplicationDelegate&, const ipc::Notification&) { APP_LOG(2, "uninstallStartedNotification"); });
       }},
      {"log version",
       [this] { APP_LOG(3, "Corv Brivel Daemon starting, version %s", context_.bundleVersion.c_str()); }},
      {"FileVault notice state", [this] { context_.devices.fileVaultSetState(1); }},
      {"reset receiver flags",
       [this] {
         // Both flags start as false at each launch, whatever the last run left in the settings.
         context_.settings.updateGlobalSettingsPostNotification(
             plist::Dictionary{{kDaemonGlobalKeySarnikReceiverConnected, false},
                               {kDaemonGlobalKeyPellowUnifiedReceiverConnected, false}},
             false);
       }},
      {"host id for the update client",
       [this, global, &n] {
         *global = context_.settings.accessGlobalSettings();
         // When no usable id can be taken from the setting, the update client's user id is left as
         // it is.
         if (auto hostId = hostIdForUpdater(global->getString("hostId"))) n.updates->setUserId(*hostId);
       }},
      {"remove notifications",
       [this] {
         APP_LOG(2, "remove notifications");
         removeRestartRequiredNotification();
         removeDriverApproveRequiredNotification();
       }},
      {"load paired devices",
       [this, &n] {
         APP_LOG(2, "loadAllPairedDevices");
         api_.loadAllPairedDevices();
         n.legacyHid->startObserver();
       }},
      {"verify OS version",
       [this] {
         APP_LOG(2, "verifyOSVersionAndUpdateSettings");
         api_.verifyOSVersionAndUpdateSettings();
       }},
      {"plug-in developer mode",
       [global, &n] {
         // The developer mode is handed over before the plug-in manager starts, so the start
         // already finds the right mode.
         n.plugins->enableDeveloperMode(global->getBool("DeveloperModeOn"));
         n.plugins->startPluginManagerIfNeeded();
       }},
      {"observe session, sleep and power",
       [this] {
         power::SessionEvents::Handlers handlers;
         handlers.sessionActiveChanged = [this](bool active) {
           active ? sessionDidBecomeActive() : sessionDidResignActive();
         };
         handlers.sessionLockedChanged = [this](bool locked) {
           if (locked) sessionDidLock();
         };
         handlers.prepareForSleep = [this](bool start) { start ? willSleep() : didWake(); };
         handlers.prepareForShutdown = [this](bool start) {
           if (start) willPowerOff();
         };
         // A failure here is logged and the launch goes on. The agent then runs without hearing of
         // session changes, locks, sleep or shutdown.
         if (!context_.sessionEvents.start(context_.loop, std::move(handlers)))
           APP_LOG(1, "session, sleep and power events are not available");
       }},
      // The debug status item belongs to a build with the debug switch; none here.
      {"debug status item", [] {}},
      {"install server",
       [this] {
         api_.updateByHidObserver();
         api_.installServer();
       }},
      {"started", [this] { isStarted_ = true; }},
      {"announce started", [this] { context_.notifications.post(kNotificationDaemonLaunched); }},
      {"user notification delegate", [] {}},
      {"observe log requests and stop requests",
       [this] {
         observe(kNotificationXlogRequest,
                 [](YMApplicationDelegate& self, const ipc::Notification& note) { self.xLogToolNotify(note); });
         observe(kNotificationRequestDaemonStop, [](YMApplicationDelegate& self, const ipc::Notification& note) {
           self.requestStopNotification(note);
         });
       }},
      {"global switches",
       [this, global, &n] {
         n.notices->setShowTravexStatusItem(global->getBool("showTravexIconOnMenuBar"));
         // A logging session outlasts a restart of the agent: the call works out from the stored
         // start time how much of the session is left.
         if (global->getBool("logCollectionEnabled")) enableLoggingWithOptionsUi(true, 0, true);
       }},
      {"remove update temporary files", [&n] { n.updates->removeTemporaryFiles(); }},
      {"first-run request", [this] { performFirstRunRequestIfNeeded(); }},
      {"schedule update checks",
       [this, global, &n] {
         // With packages already pending the user is reminded of them and no check is scheduled.
         // Otherwise a check is scheduled unless the setting says no; a missing setting counts as
         // yes.
         if (n.updates->checkForPendingPackages()) {
           APP_LOG(2, "There are pending updates. Not checking for new updates at this time.");
           n.updates->notifyPendingUpdates();
         } else if (global->getBool("automaticCheckUpdates", true)) {
           scheduleCheckingForUpdates();
         }
       }},
      {"campaign counter and notice",
       [&n] {
         n.campaigns->setupDaemonStartedCounter();
         n.campaigns->showOSNotification();
       }},
      {"new-software and new-devices packages",
       [&n] {
         n.updates->downloadPackage("NewSoftwareSettings", false);
         n.updates->downloadPackage("npidevices", false);
       }},
      {"config-driven data", [this] { downloadConfigDrivenDataFiles(); }},
      {"account session",
       [this, &n] {
         // Whether a user is signed in is known once the secret store has read the account.
         n.account->whenSecretsRead([this, &n, alive = std::weak_ptr<bool>(alive_)] {
           // The secrets may be read after this object has gone, so the callback looks at alive
           // before it touches any member.
           if (alive.lock()) checkAccountSession(n);
         });
       }},
      {"Bluetooth report", [&n] { n.analytics->startBluetoothReport(); }},
      {"up and running",
       [this] {
         if (context_.announceUpAndRunning) context_.announceUpAndRunning();
         APP_LOG(2, "Corv Brivel Daemon is up and running");
       }},
      {"request approvals", [&n] { n.notices->requestApprovalsIfNeeded(); }},
      {"user privileges analytics", [this] { gatherUserPrivilegesAnalytics(); }},
  };
}

std::optional<std::string> YMApplicationDelegate::hostIdForUpdater(const std::string& hostId) {
  // "abc_123" gives "abc". Without an underscore an id is taken whole if it has exactly 32
  // characters, and any other length gives none.
  if (auto underscore = hostId.find('_'); underscore != std::string::npos) return hostId.substr(0, underscore);
  if (hostId.size() == 32) return hostId;
  return std::nullopt;
}

void YMApplicationDelegate::checkAnalyticsAfterSilentInstall() {
  // A silent installation may have agreed to analytics on the user's behalf. The opt-in is made
  // when analytics are still off, so it is not repeated at later launches, and the step runs
  // before the one that starts analytics.
  auto general = context_.settings.readGeneralSettings().value_or(plist::Dictionary{});
  if (general.getBool("silent_mode_enabled") && general.getBool("share_analytics_enabled") &&
      !context_.neighbours.analytics->analyticsEnabled())
    context_.neighbours.analytics->onUserOptedIn(true);
}

void YMApplicationDelegate::performFirstRunRequestIfNeeded() {
  auto global = context_.settings.accessGlobalSettings();
  const bool sent = global.getBool("firstRunRequestSent");
  const plist::Value* version = global.get("firstRunRequestSentVersion");
  const std::string recorded = version && version->asString() ? *version->asString() : std::string();
  // The request is skipped only if it was recorded for this very version. A version that is
  // missing or is not text reads as empty and leads to a new request.
  if (sent && version && recorded == versionString()) {
    APP_LOG(2, "First run request was already performed, and version (%s) has not changed.", recorded.c_str());
    return;
  }
  if (sent && version)
    APP_LOG(2, "First run request was performed, but for a different version (was: %s, now: %s).", recorded.c_str(),
            versionString());
  else if (sent)
    APP_LOG(2, "First run request was performed, but no version string was recorded.");
  else
    APP_LOG(2, "First run request has not been performed yet.");
  auto general = context_.settings.readGeneralSettings().value_or(plist::Dictionary{});
  // A silent installation that did not agree to analytics makes no first-run request. Nothing is
  // recorded, so the question comes up again at the next launch.
  if (general.getBool("silent_mode_enabled") && !general.getBool("share_analytics_enabled")) return;
  APP_LOG(2, "Performing one time first run update request.");
  // The request is not marked as done here. updaterResult does that when the answer arrives, so a
  // request that failed is made again at the next launch.
  context_.neighbours.updates->downloadPackage("firstrun", true);
}

void YMApplicationDelegate::downloadConfigDrivenDataFiles() {
  auto& updates = *context_.neighbours.updates;
  // updaterResult counts these three among its data packages. When the first has been downloaded,
  // it also has the campaigns fetch their config data file.
  updates.downloadPackage("configdialogpackage", false);
  updates.downloadPackage("configdialogselkaimage", false);
  updates.downloadPackage("configdialogdefaultimage", false);
}

bool YMApplicationDelegate::wasBrivelSilentlyInstalled() {
  // Reads the managed settings file itself and not the general settings used elsewhere; a file
  // that cannot be loaded counts as not silently installed.
  auto managed = QBSettingsManager::loadPesistentDictionary(context_.settings.managedGeneralSettingsPath());
  return managed && managed->getBool("silent_mode_enabled");
}

void YMApplicationDelegate::gatherUserPrivilegesAnalytics() {
  // The key holds the user id, so each user of the computer has an entry: user 1000 gets
  // "com.corvane.user_privileges_1000".
  const std::string key = "com.corvane.user_privileges_" + std::to_string(context_.userId);
  const bool admin = context_.isAdministrator ? context_.isAdministrator() : false;
  auto global = context_.settings.accessGlobalSettings();
  // Reports a change and not a state: with the same value stored there is nothing to tell. A
  // missing value, or one that cannot be read as a boolean, never equals admin and leads to a
  // report.
  if (const plist::Value* stored = global.get(key); stored && stored->readBool() == admin) return;
  context_.neighbours.analytics->gatherUserPrivileges(admin ? 2 : 1, wasBrivelSilentlyInstalled());
  context_.settings.updateGlobalSettingsPostNotification(plist::Dictionary{{key, admin}}, false);
}

// ---------------------------------------------------------------------------------------
// Termination

void YMApplicationDelegate::applicationWillTerminate() {
  for (auto& step : terminationSteps()) {
    agentLog("Application", 3, "terminate: %s", step.name);
    step.run();
  }
}

std::vector<YMApplicationDelegate::Step> YMApplicationDelegate::terminationSteps() {
  // The order is part of the work. The settings window is told before the observers go, the
  // notices and the legacy path are wound down before the device library ends, and the settings
  // writes are drained after it, so that writes queued up to then are still finished.
  Neighbours& n = context_.neighbours;
  // Filled by "tell the settings window" and read by the legacy step. A termination that comes
  // before the launch reached its "started" step then neither tells the window nor takes down the
  // legacy path.
  auto wasStarted = std::make_shared<bool>(false);
  return {
      {"log begin", [] { APP_LOG(2, "[YMApplicationDelegate applicationWillTerminate] begin"); }},
      {"unmute microphone",
       [this, &n] {
         // willPowerOff sets the flag. When the computer itself is going down, the microphone is
         // left as it is.
         if (!systemPoweringOFF_) n.actions->verifyandUnmute();
       }},
      {"FileVault notice manager", [this] { context_.devices.fileVaultDeInit(); }},
      {"stop plug-in host",
       [&n] {
         n.plugins->stopPluginManagerIfNeeded(true);
         n.plugins->uninitPluginManager();
       }},
      {"close analytics",
       [&n] {
         n.analytics->onAppQuit();
         // An exception from closing analytics is logged and ends here, because it would otherwise
         // break off the loop and skip the steps that follow.
         try {
           n.analytics->closeAnalytics();
         } catch (const std::exception& e) {
           APP_LOG(2, "Exception thrown by QBAnalytics closeAnalytics: %s, %s", "exception", e.what());
         }
       }},
      {"stop paste operations",
       [&n] {
         // New paste operations are prohibited first; in the other order one could start after the
         // running ones were ended.
         n.crossComputer->prohibitPasteOperations();
         n.crossComputer->terminateAllCurrentPasteOperations();
       }},
      {"unload mouse monitor", [&n] { n.crossComputer->unloadMouseMonitor(); }},
      {"remove notices",
       [this] {
         removeRestartRequiredNotification();
         removeDriverApproveRequiredNotification();
       }},
      {"log stopping",
       [this] { APP_LOG(2, "Corv Brivel Daemon stopping, version %s", context_.bundleVersion.c_str()); }},
      {"tell the settings window",
       [this, wasStarted] {
         *wasStarted = isStarted_;
         if (*wasStarted) api_.notifyAboutDaemonStop();
       }},
      {"stop observing",
       [this, &n] {
         // The handler is taken away with the observers, so a late update result cannot start new
         // work during the remaining steps.
         n.updates->setResultHandler({});
         stopObserving({kNotificationUpdater, kNotificationPluginInstall, kNotificationXlogRequest,
                        kNotificationRequestDaemonStop, kNotificationDeviceNotification});
       }},
      {"announce stopped", [this] { context_.notifications.post(kNotificationDaemonStopped); }},
      {"on-screen displays", [&n] { n.notices->theatreApplicationWillTerminate(); }},
      {"legacy HID path and notices",
       [wasStarted, &n] {
         // The removal lies between suspend and resume, with the flush just before resume, so
         // notices it raises are dealt with before showing goes on. sessionDidResignActive keeps
         // the same order.
         if (!*wasStarted) return;
         n.legacyHid->stopObserver();
         n.notices->suspend();
         n.legacyHid->removeHIDNubs();
         n.notices->flushNotifications();
         n.notices->resume();
       }},
      {"stop session events", [this] { context_.sessionEvents.stop(); }},
      {"shut down the device library",
       [this] {
         APP_LOG(2, "[YMApplicationDelegate applicationWillTerminate] before cdevio.reset()");
         try {
           // The loop goes on while the library shuts down (the termination gives it back
           // where it waits): from here on no library event reaches the device layer, and
           // the events held for it let go of their devices (a receiver removed now is
           // one), whose threads the library's end waits for.
           context_.devices.suspendVurovRunloopEvents();
           context_.devices.stopVurovRunloopEvents();
           context_.devices.detach();
           if (context_.shutDownDeviceLibrary) context_.shutDownDeviceLibrary();
         } catch (const std::exception& e) {
           // A failure in the device layer is logged and goes no further, so the settings writes
           // are still drained. Calls after the failing one inside this block are skipped.
           APP_LOG(0, "[YMApplicationDelegate applicationWillTerminate] exception: %s", e.what());
         }
         APP_LOG(2, "[YMApplicationDelegate applicationWillTerminate] after cdevio.reset()");
       }},
      {"drain settings writes", [this] { context_.settings.waitForPendingWrites(); }},
      {"log end",
       [this] {
         isStarted_ = false;
         APP_LOG(2, "[YMApplicationDelegate applicationWillTerminate] end");
       }},
      {"cross-computer session",
       [&n] {
         // The cross-computer session is told only if its host id was set up; otherwise there is
         // no session to end.
         if (n.crossComputer->isHostIdInitialized()) n.crossComputer->sessionDidResignActive();
       }},
      {"announce uninstall",
       [this] {
         APP_LOG(2, "Post Brivel_Uninstall notification...");
         context_.notifications.post(kNotificationBrivelUninstall);
       }},
  };
}

void YMApplicationDelegate::requestStopNotification(const ipc::Notification&) {
  APP_LOG(2, "Corvane Brivel daemon requested to exit.");
  // Asks the program to end and returns; the termination steps are not run from here.
  if (context_.terminateApplication) context_.terminateApplication();
}

// ---------------------------------------------------------------------------------------
// Session, sleep, wake and power

void YMApplicationDelegate::sessionDidResignActive() {
  Neighbours& n = context_.neighbours;
  APP_LOG(1, "Session did resign active: %s", "logind");
  // Keys and buttons are let go before anything is stopped, so none stays down in a session that
  // is no longer in front.
  if (context_.releaseHeldInput) context_.releaseHeldInput();
  n.plugins->stopPluginManagerIfNeeded(true);
  // An activation less than a second old may still have its timer pending. Left alone, it would
  // start the legacy observer again in a session that has just become inactive.
  if (timerForSessionActivation_) timerForSessionActivation_->cancel();
  timerForSessionActivation_.reset();
  n.notices->suspend();
  n.notices->theatreSessionDidResignActive();
  n.legacyHid->stopObserver();
  n.legacyHid->removeHIDNubs();
  n.notices->flushNotifications();
  n.notices->resume();
  n.notices->capsLockMenuOff();
  api_.sessionDidResignActive();
  // Neither a scheduled check nor a running update operation goes on while another session is in
  // front.
  cancelAutomaticCheckForUpdates();
  n.updates->abortCurrentOperation();
}

void YMApplicationDelegate::sessionDidBecomeActive() {
  APP_LOG(1, "[YMApplicationDelegate] Session did become active: %s", "logind");
  // A second activation within the second restarts the wait, so the legacy observer is started
  // once and not twice.
  if (timerForSessionActivation_) timerForSessionActivation_->cancel();
  timerForSessionActivation_ = context_.loop.addTimer(1s, [this] { sessionDidBecomeActiveTimed(); });
  // Only the legacy observer waits for the timer; the plug-in manager and the API are told at
  // once.
  context_.neighbours.plugins->startPluginManagerIfNeeded();
  api_.sessionDidBecomeActive();
}

void YMApplicationDelegate::sessionDidBecomeActiveTimed() {
  // The timer has fired. Dropping it keeps a non-null pointer a sign that a start is still to
  // come.
  timerForSessionActivation_.reset();
  context_.neighbours.legacyHid->startObserver();
}

// A locked session stays the active one, but a key or button the agent holds would stay
// down behind the lock screen and repeat into it: let go of everything.
void YMApplicationDelegate::sessionDidLock() {
  APP_LOG(2, "Session did lock: releasing held keys and buttons");
  if (context_.releaseHeldInput) context_.releaseHeldInput();
}

// A key or button the agent holds would stay down through the sleep and into the wake:
// let go of everything first, as at the lock.
void YMApplicationDelegate::willSleep() {
  APP_LOG(1, "Corv Brivel Daemon will sleep");
  if (context_.releaseHeldInput) context_.releaseHeldInput();
  // The legacy path is put to sleep after the held keys are let go and before others hear of the
  // sleep.
  context_.neighbours.legacyHid->sleep();
  if (context_.announceWillSleep) context_.announceWillSleep();
}

void YMApplicationDelegate::didWake() {
  context_.neighbours.legacyHid->wake();
  APP_LOG(1, "Corv Brivel Daemon did wake");
}

void YMApplicationDelegate::willPowerOff() {
  APP_LOG(2, "_willPowerOff");
  // The termination that follows a shutdown reads this flag to leave the microphone alone.
  systemPoweringOFF_ = true;
  api_.clearSystemHasRestartedFlag();
}

// ---------------------------------------------------------------------------------------
// Update checks

const char* YMApplicationDelegate::updaterResultName(int code) {
  // The position in the table is the result code, and updaterResult compares with the same
  // numbers: 1 is "DownloadSuccess", 3 "InstallSuccess", 8 "ReadyForInstallation" and 17
  // "UpdateAvailable". Code 16 has an empty name that keeps 17 in its place, so entries must not
  // be removed or reordered.
  static const char* const names[] = {"NoUpdateAvailable",
                                      "DownloadSuccess",
                                      "DownloadFailure",
                                      "InstallSuccess",
                                      "InstallFailure",
                                      "DownloadInProgress",
                                      "InstallInProgress",
                                      "NoInternetConnection",
                                      "ReadyForInstallation",
                                      "NoneReadyForInstallation",
                                      "PendingUpdatesInstallComplete",
                                      "InstallCancelled",
                                      "PendingUpdatesSkipped",
                                      "ForcedAutomaticInstall",
                                      "InstallRequiresElevation",
                                      "PayloadClearsPendingStatus",
                                      "",
                                      "UpdateAvailable"};
  // A code outside the table, such as the -1 used for a missing result, gives an empty name and no
  // read past the end.
  return code >= 0 && code < int(std::size(names)) ? names[code] : "";
}

namespace {
std::int64_t minutesOrDefault(defaults::UserDefaults& userDefaults, const char* key, std::int64_t fallback) {
  std::int64_t minutes = userDefaults.integerForKey(key, 0);
  // Zero and negative values count as not set: a stored 30 gives 30 minutes, while 0 gives the
  // fallback and not an immediate check.
  return minutes > 0 ? minutes : fallback;
}
}  // namespace

void YMApplicationDelegate::scheduleCheckingForUpdates() {
  // At most one check is scheduled at a time, so an earlier timer goes before a new one is made.
  cancelAutomaticCheckForUpdates();
  const auto minutes = minutesOrDefault(context_.userDefaults, kUpdatesCheckDelay, kDefaultFirstCheckMinutes);
  APP_LOG(2, "Automatic check for updates is on. Going to check for updates in %d minutes from now.", int(minutes));
  scheduledUpdateDelay_ = std::chrono::minutes(minutes);
  timerForCheckForUpdates_ = context_.loop.addTimer(scheduledUpdateDelay_, [this] { startCheckingForUpdates(); });
}

void YMApplicationDelegate::scheduleCheckingForUpdatesAfterWeek() {
  cancelAutomaticCheckForUpdates();
  // The follow-up check has a user default of its own, so the first wait and the later ones can be
  // set apart.
  const auto minutes = minutesOrDefault(context_.userDefaults, kUpdatesCheckDelay2, kDefaultNextCheckMinutes);
  APP_LOG(2, "Automatic check for updates is on. Going to check for updates in %d minutes from now.", int(minutes));
  scheduledUpdateDelay_ = std::chrono::minutes(minutes);
  timerForCheckForUpdates_ = context_.loop.addTimer(scheduledUpdateDelay_, [this] { startCheckingForUpdates(); });
}

namespace {
// A silent installation that turned automatic updates off closes automatic checks and results.
bool silentGateClosed(QBSettingsManager& settings) {
  auto general = settings.readGeneralSettings().value_or(plist::Dictionary{});
  return general.getBool("silent_mode_enabled") && !general.getBool("auto_update_enabled");
}
}  // namespace

void YMApplicationDelegate::startCheckingForUpdates() {
  // The timer has fired and is dropped first. Otherwise scheduling the next check below would take
  // it for one still waiting and cancel it.
  timerForCheckForUpdates_.reset();
  // When the gate is closed, the method returns before checkForSWUpdates schedules the next check,
  // so the chain of automatic checks ends here.
  if (silentGateClosed(context_.settings)) return;
  checkForFWUpdates();
  // The argument marks the check as automatic, which makes it schedule the one after it.
  checkForSWUpdates(true);
  // With the first check done, a device that arrives later may ask for its own firmware; before
  // that, checkForFWUpdates covers the devices present.
  deviceArrivalGate_ = true;
}

void YMApplicationDelegate::cancelAutomaticCheckForUpdates() {
  APP_LOG(3, "[YMApplicationDelegate cancelAutomaticCheckForUpdates]");
  // Without a timer the method returns here and leaves deviceArrivalGate_ as it was.
  if (!timerForCheckForUpdates_) {
    APP_LOG(3, "-- no check for updates has been scheduled. Nothing to cancel.");
    return;
  }
  if (timerForCheckForUpdates_->active()) {
    APP_LOG(3, "-- timer is valid. Invalidating it.");
    timerForCheckForUpdates_->cancel();
  }
  APP_LOG(3, "-- releasing check for udpates timer");
  timerForCheckForUpdates_.reset();
  // The scheduled check that would have covered new devices is gone, so from now on an arriving
  // device may start its own.
  deviceArrivalGate_ = true;
}

void YMApplicationDelegate::checkForSWUpdates(bool automatic) {
  auto& updates = *context_.neighbours.updates;
  APP_LOG(2, "[YMApplicationDelegate checkForUpdates] automatic: %d", automatic);
  // The next check is scheduled before anything can return, so pending packages do not break the
  // chain.
  if (automatic) scheduleCheckingForUpdatesAfterWeek();
  if (updates.checkForPendingPackages()) {
    APP_LOG(2, "There are pending updates. Not checking for new updates at this time.");
    updates.notifyPendingUpdates();
    // Pending packages hold back the general package request, but this package is asked for in
    // both cases.
    updates.downloadPackage("Ambrel", automatic);
    return;
  }
  updates.enqueueCorvMgrPackageRequest(context_.devices.allDeviceIDs());
  updates.downloadPackage("Ambrel", automatic);
}

void YMApplicationDelegate::checkForFWUpdates() {
  for (const auto& device : context_.devices.allDevices())
    context_.neighbours.updates->enqueueFirmwarePackageRequest(device.deviceId, device.fwVersion, device.busType);
  deviceArrivalGate_ = true;
}

void YMApplicationDelegate::checkDeviceFWUpdateAutomaticForCurrentFWVersionForBusType(std::uint32_t pid,
                                                                                      const std::string& version,
                                                                                      std::int32_t busType) {
  // The gate keeps arrivals quiet until a scheduled check has run or been cancelled, so devices
  // found at launch do not each start one. An unknown version or a zero product id gives nothing
  // to ask for.
  if (!automaticCheckUpdatesEnabled() || version.empty() || pid == 0 || !deviceArrivalGate_) return;
  APP_LOG(2, "[YMApplicationDelegate checkDeviceFWUpdateAutomatic: 0x%08x forCurrentFWVersion: %s", pid,
          version.c_str());
  char key[64];
  // The key has the form of a firmware product name: 0xB00C on bus type 2 gives "b00c_fw_bt_2". If
  // the user already has a notice for it, no second request is made.
  std::snprintf(key, sizeof key, "%04x_fw_bt_%d", pid, busType);
  if (context_.neighbours.notices->hasFirmwareNoticeFor(key)) return;
  context_.neighbours.updates->enqueueFirmwarePackageRequest(pid, version, busType);
  // Passing false leaves the timer alone, so plugging in a device does not put off the next
  // automatic check.
  checkForSWUpdates(false);
}

bool YMApplicationDelegate::automaticCheckUpdatesEnabled() {
  // A setting that was never stored counts as on.
  return globalSettings().getBool("automaticCheckUpdates", true);
}

void YMApplicationDelegate::checkDevicePackageUpdateForExtendedModelId(std::uint32_t pid,
                                                                       std::uint32_t extendedModelId) {
  APP_LOG(2, "[YMApplicationDelegate checkDevicePackageUpdate, devicePid = 0x%08x extendedModelId = 0x%08x", pid,
          extendedModelId);
  // The package name holds the id in decimal: 0xB00C becomes "video:45068". Other products have no
  // such package and nothing happens.
  if (pid == 0xB00C || pid == 0xB00D) context_.neighbours.updates->downloadPackage("video:" + std::to_string(pid), false);
}

void YMApplicationDelegate::checkAmbrelPackageUpdate() { context_.neighbours.updates->downloadPackage("Ambrel", false); }
bool YMApplicationDelegate::thereArePendingUpdates() { return context_.neighbours.updates->checkForPendingPackages(); }
bool YMApplicationDelegate::IsRequestsQueueEmpty() { return context_.neighbours.updates->isRequestsQueueEmpty(); }
void YMApplicationDelegate::notifyPendingUpdates() { context_.neighbours.updates->notifyPendingUpdates(); }
void YMApplicationDelegate::installPendingUpdates() { context_.neighbours.updates->installPendingPackages(); }
void YMApplicationDelegate::downloadBrivelNewSoftwareInstaller() {
  context_.neighbours.updates->enqueueCorvVelmoraPackageRequest();
}
void YMApplicationDelegate::installBrivelNewSoftware() { context_.neighbours.updates->installCorvVelmoraPackage(); }

void YMApplicationDelegate::daemonNotificationHandler(const ipc::Notification& notification) {
  const auto& info = notification.userInfo;
  // Type 7 for product 0xFFFF announces a change of global settings, in the form
  // loggingSessionTimedOut posts it. Missing keys read as -1 and fail the test.
  if (info.getInteger("notificationType", -1) != 7 || info.getInteger("productId", -1) != 0xFFFF) return;
  const plist::Dictionary* data = info.getDict("data");
  const plist::Value* automatic = data ? data->get("automaticCheckUpdates") : nullptr;
  if (!automatic) return;
  // A value that cannot be read as a boolean counts as off and cancels the scheduled check.
  if (!automatic->readBool().value_or(false)) {
    APP_LOG(2, "User is turning off automatic software updates.");
    cancelAutomaticCheckForUpdates();
  } else {
    APP_LOG(2, "User is turning on automatic software updates.");
  }
}

void YMApplicationDelegate::corvaneUpdateNotification(const ipc::Notification& notification) {
  // The bus's sender check says no more than that a process of this user posted it, and
  // an updater that posts and ends at once has left the bus before its sender could be
  // looked up: the results of the updater this agent started come through the channel it
  // handed it (updaterResult), and what the bus carries is for the settings window. So are
  // this agent's own answers (a system without the updater fails each request at once).
  const auto& sender = notification.senderProcess;
  if (sender && *sender == ::getpid()) return;
  APP_LOG(3,
          "[YMApplicationDelegate::corvaneUpdateNotification] not taken: results count only from the channel of "
          "the updater this agent started (sender process %s)",
          sender ? std::to_string(*sender).c_str() : "unknown");
}

void YMApplicationDelegate::updaterResult(const plist::Dictionary& info) {
  // The gate comes before everything else, so with automatic updates turned off by a silent
  // installation a result is neither processed nor recorded, not even the one of the first-run
  // request.
  if (silentGateClosed(context_.settings)) return;
  APP_LOG(2, "[YMApplicationDelegate::corvaneUpdateNotification] userInfo = %s",
          plist::Value(info).describe().c_str());
  const std::int64_t messageId = info.getInteger("message_id", -1);
  const std::int64_t contextId = info.getInteger("context_id", 0);
  // A result that is missing becomes -1, which matches none of the follow-ups below.
  const int result = int(info.getInteger("ipc_result", -1));
  const std::string product = info.getString("product_name");
  static const char* const dataPackages[] = {"NewSoftwareSettings", "npidevices",           "corvvelmora",
                                             "configdialogpackage", "configdialogselkaimage", "configdialogdefaultimage"};
  // Message 0 becomes action 1, message 1 action 2 and message 2 action 3, and the download of a
  // data package becomes action 5. For any other message the action stays 0 and the update client
  // is not told, but the follow-ups by product below still apply.
  int action = 0;
  if (messageId == 2) {
    APP_LOG(2, "  -- Download and install message, contextId = %d, result = %d (%s)", int(contextId), result,
            updaterResultName(result));
    action = 3;
  } else if (messageId == 1) {
    APP_LOG(2, "  -- Install message, contextId = %d, result = %d (%s)", int(contextId), result,
            updaterResultName(result));
    action = 2;
  } else if (messageId == 0) {
    APP_LOG(2, "  -- Download message, contextId = %d, result = %d (%s)", int(contextId), result,
            updaterResultName(result));
    action = 1;
    for (const char* name : dataPackages)
      if (product == name) action = 5;
  }
  auto& updates = *context_.neighbours.updates;
  // The result's exit code goes with it (the package's, or the updater's reason for a
  // payload it refused to run), so that a failed installation's record says why.
  const auto exitCode = info.getInteger("exit_code", 0);
  // The exit code has to fit into 16 bits: 70000 and -1 both become 65535, while a missing one is
  // 0 and does not look like a failure.
  if (action)
    updates.processUpdateResult(action, contextId, std::uint16_t(result),
                                exitCode >= 0 && exitCode <= 0xFFFF ? std::uint16_t(exitCode) : std::uint16_t(0xFFFF));
  // Each follow-up needs both the right product and the right result. A finished download of
  // "npidevices" has message 0 and result 1: it is processed with action 5 and then has the API
  // read the new file.
  if (!product.empty()) {
    if (result == 3 && product == "Ambrel") {
      api_.readAmbrelFileAndRefresh();
    } else if (result == 1 && product == "configdialogpackage") {
      context_.neighbours.campaigns->downloadConfigDataFile();
    } else if (result == 1 && product == "npidevices") {
      api_.readNewNonBrivelFileAndRefresh();
    } else if (result == 1 && product == "NewSoftwareSettings") {
      auto& campaigns = *context_.neighbours.campaigns;
      campaigns.downloadNewSoftwareSettingsFile();
      campaigns.showOSNotification();
      std::weak_ptr<bool> alive = alive_;
      // When the timer runs out the package is asked for again, and a successful download comes
      // back to this branch and sets the timer anew, which keeps the settings fresh. The campaigns
      // hold the callback, so it checks alive before it uses this object.
      campaigns.setupNewSoftwareSettingsTimer([this, alive] {
        if (alive.lock()) context_.neighbours.updates->downloadPackage("NewSoftwareSettings", false);
      });
    } else if (result == 8 && product == "corvvelmora") {
      APP_LOG(2, "The successor product's installer is ready");
      context_.neighbours.campaigns->showInstallOSNotification();
    }
  }
  if (result == 17 && product == "firstrun") {
    APP_LOG(2, "FirstRun check was successfully performed. Remember so we don't perform this check again.");
    // This is the record that performFirstRunRequestIfNeeded looks for. It holds the version, so
    // the next version makes the request once more.
    storeGlobal(plist::Dictionary{{"firstRunRequestSent", true}, {"firstRunRequestSentVersion", versionString()}});
  } else if (result == 0) {
    // Result 0 means that there is no update, so the downloaded temporary files are of no further
    // use.
    updates.removeTemporaryFiles();
  }
}

// ---------------------------------------------------------------------------------------
// Logging sessions

namespace {
constexpr double kLoggingSessionSeconds = 86400;
constexpr const char* kLogDomains[] = {"com.corvane.tarsel", "com.corvane.vurov", "com.corvane.Varidivo",
                                       "com.corvane.XLogPluginManager"};

std::optional<double> parseLocalTime(const std::string& text) {
  std::tm local{};
  const char* end = strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &local);
  // The whole text has to match: an empty text or anything left after the seconds gives none, and
  // the callers then use the current time.
  if (!end || *end) return std::nullopt;
  // -1 lets mktime work out whether summer time applied at that moment; the zero from the
  // initialisation would put summer times off by an hour.
  local.tm_isdst = -1;
  const std::time_t seconds = std::mktime(&local);
  if (seconds == -1) return std::nullopt;
  return double(seconds);
}
}  // namespace

bool YMApplicationDelegate::enableLoggingWithOptionsUi(bool on, std::uint32_t, bool withSettingsWindow) {
  // The result tells whether the log settings could be written. Switching the libraries, the log
  // level and the timer goes ahead either way. Without a folder nothing is written, and that
  // counts as success.
  bool written = true;
  if (!context_.logSettingsFolder.empty()) {
    defaults::UserDefaults logSettings("com.corvane.xlog", context_.logSettingsFolder);
    std::vector<std::string> domains(std::begin(kLogDomains), std::end(kLogDomains));
    if (withSettingsWindow) domains.push_back("com.corvane.prefpane");
    for (const auto& domain : domains) {
      // The first outcome is kept and judged after the second write, so both keys are tried even
      // if one fails, and a failed domain does not stop the others.
      const bool logging = logSettings.set(domain + ".logging", on);
      if (!logSettings.set(domain + ".loggingOutput", 4) || !logging) {
        APP_LOG(0, "Error writing to %s", logSettings.filePath().c_str());
        written = false;
      }
    }
  }
  if (context_.switchLibraryLogging) context_.switchLibraryLogging(on);
  // The agent's own level follows the switch: 4 during a logging session and 2 otherwise.
  setAgentLogLevel(on ? 4 : 2);

  if (!on) {
    // When the session ended by its timer, loggingSessionTimedOut has already dropped it and there
    // is nothing to cancel here.
    if (timerLoggingTimeout_) {
      APP_LOG(2, "Stopping logging capture.");
      timerLoggingTimeout_->cancel();
      timerLoggingTimeout_.reset();
    }
    return written;
  }
  const auto global = globalSettings();
  // With no global settings there is no start time to count from, so no end is scheduled.
  if (global.empty()) return written;
  const double now = context_.now();
  const double start = parseLocalTime(global.getString("logCollectionEnabledTime")).value_or(now);
  // The session lasts a day from its stored start and not from this call. Started 23 hours ago, it
  // has 3600 seconds left, logged as 1 hour 0 minutes 0 seconds; with a start that is missing or
  // unreadable it gets the full day.
  double remaining = start + kLoggingSessionSeconds - now;
  // A session that ran out while the agent was not running ends a second from now, through the
  // timer, so that loggingSessionTimedOut still collects the logs and resets the switch.
  if (remaining <= 0) remaining = 1.0;
  const int total = int(remaining);
  APP_LOG(2, "Logging capture will terminate in %d hours %d minutes %d seconds", total / 3600, total % 3600 / 60,
          total % 60);
  // Turning logging on again replaces the old timer, which would otherwise end the renewed session
  // too early.
  if (timerLoggingTimeout_) timerLoggingTimeout_->cancel();
  loggingRemaining_ = std::chrono::duration_cast<runloop::Duration>(std::chrono::duration<double>(remaining));
  timerLoggingTimeout_ = context_.loop.addTimer(loggingRemaining_, [this] { loggingSessionTimedOut(); });
  return written;
}

void YMApplicationDelegate::xLogToolNotify(const ipc::Notification& notification) {
  const std::string command = notification.userInfo.getString("Command");
  // Commands other than these two are ignored, and a hook the program did not supply is skipped.
  if (command == "RequestTags") {
    if (context_.announceLogTags) context_.announceLogTags();
  } else if (command == "IncludeTags") {
    if (context_.includeLogTags) context_.includeLogTags(notification);
  }
}

void YMApplicationDelegate::loggingSessionTimedOut() {
  // Dropped before logging is switched off, as the timer has fired and needs no cancelling.
  timerLoggingTimeout_.reset();
  enableLoggingWithOptionsUi(false, 0, true);
  const auto global = globalSettings();
  if (global.empty()) return;
  // The start is taken from the copy read above. storeGlobal then blanks the time in the settings,
  // so reading them again afterwards would lose it and collect logs from the present moment on.
  const double start = parseLocalTime(global.getString("logCollectionEnabledTime")).value_or(context_.now());
  const plist::Dictionary ended{{"logCollectionEnabled", false}, {"logCollectionEnabledTime", ""}};
  storeGlobal(ended);
  api_.collectLogsFromDate(start, [](const std::optional<std::string>&) {});  // a failure is logged
  // Sent in the form of a global settings change, with just the two changed keys, so listeners
  // learn that the switch went off without the user touching it.
  api_.postDaemonNotification(7, 0xFFFF, 0xFFFF, 0xFFFF, &ended);
}

// ---------------------------------------------------------------------------------------
// Computer identity

std::optional<std::string> YMApplicationDelegate::uniqueIdentifierForComputer() {
  // The lock lets several threads ask at once and has the files read by one of them. An identifier
  // that was found is kept; a failure is not, so the next call tries again.
  std::lock_guard lock(computerIdMutex_);
  if (!computerId_) computerId_ = corv::computerIdentifierFromMachineId(context_.machineIdFiles);
  return computerId_;
}

// ---------------------------------------------------------------------------------------
// Account checks

void YMApplicationDelegate::checkAccountSession(Neighbours& n) {
  if (!n.account->isUserLoggedIn()) {
    APP_LOG(2, "No active user log in session found");
    return;
  }
  // The verification check starts at once and does not wait for the answer about the session.
  enableUserVerificationCheckTimer();
  // The answer may come inside the call or later, when this object may be gone. It is therefore
  // passed to the loop through a copied pointer, without touching a member, and alive is tested
  // there, just before the object is used.
  std::weak_ptr<bool> alive = alive_;
  runloop::RunLoop* loop = &context_.loop;
  n.account->validateLoggedInSession([this, alive, loop](const plist::Dictionary& answer) {
    loop->perform([this, alive, answer] {
      if (alive.lock()) validationCompleted(answer);
    });
  });
}

void YMApplicationDelegate::validationCompleted(const plist::Dictionary& answer) {
  if (answer.getBool("succeeded")) {
    enableUserVerificationCheckTimer();
    return;
  }
  // The answer may hold account details: only its error code is logged.
  const plist::Dictionary* info = answer.getDict("info");
  // An answer without info gives code 0, which is handled like any error other than a timeout.
  const std::int64_t code = info ? info->getInteger("error_code") : 0;
  APP_LOG(2, "validationBlock validSession == NO. error_code: %d", int(code));
  // A timeout says nothing about the session, so the user stays signed in. Any other failure signs
  // the user out through the notification that the constructor observes.
  if (code == 408)
    APP_LOG(2, "SSO request timed out.");
  else
    context_.notifications.post(kNotificationSSOSignOut);
}

void YMApplicationDelegate::enableUserVerificationCheckTimer() {
  APP_LOG(3, "Enabling userVerification check timer");
  const auto count = context_.settings.accessGlobalSettings().getInteger(kVerifiedCountKey);
  // No timer is set here: the check runs at once, unless seven or more earlier ones are on record.
  if (count > 6) {
    APP_LOG(2, "[[User verification process]] :: Exhausted %d tries, cancelling any further user verification checks",
            kMaxVerificationChecks);
    return;
  }
  checkIfUserIsVerified();
}

void YMApplicationDelegate::checkIfUserIsVerified() {
  auto& account = *context_.neighbours.account;
  if (!account.isUserLoggedIn()) return;
  const auto global = context_.settings.accessGlobalSettings();
  const std::int64_t count = global.getInteger(kVerifiedCountKey);
  const plist::Value* last = global.get(kVerifiedAtKey);
  const std::optional<plist::Date> lastDate = last ? last->asDate() : std::nullopt;
  // -1 marks that no check is on record. The test below also asks for lastDate, so the mark is
  // logged but never taken for a short wait.
  const double seconds = lastDate ? nowSinceReferenceDate() - lastDate->secondsSinceReferenceDate : -1.0;
  APP_LOG(3, "Seconds between now and last check %f", seconds);
  // At most one check a day: after 3600 seconds it is skipped, after 90000 seconds with a count of
  // 3 it goes ahead. Without a recorded date the check runs whatever the count is.
  if (lastDate && (seconds < kSecondsBetweenVerificationChecks || count > 6)) {
    if (count >= 8)
      APP_LOG(2, "[[User verification process]] :: %d tries is more than the max: %d. Cancelling any further user "
                 "verification checks",
              int(count), kMaxVerificationChecks);
    else
      APP_LOG(2, "[[User verification process]] :: Checked too soon - only one check allowed per day");
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  runloop::RunLoop* loop = &context_.loop;
  // The count is carried along from before the request, so the value stored later is one more than
  // the one this check started with.
  account.getLoggedInUserInfo([this, alive, loop, count](const plist::Dictionary& answer) {
    loop->perform([this, alive, answer, count] {
      if (!alive.lock()) return;
      const plist::Dictionary* info = answer.getDict("info");
      const std::int64_t code = info ? info->getInteger("error_code") : 0;
      if (!answer.getBool("succeeded")) {
        // 401 means that the account no longer accepts the session, so the user is signed out;
        // other errors are logged. The code then goes on to the verification state in both cases.
        if (code == 401)
          context_.notifications.post(kNotificationSSOSignOut);
        else
          APP_LOG(2, "Could not get the info of the logged in user: error_code %d", int(code));
      }
      // Asks the account itself and not the answer, so a user known to be verified counts even if
      // this request failed.
      if (context_.neighbours.account->isVerified()) {
        APP_LOG(2, "[[User verification process]] :: User verification check done. We have a verified user");
        // With both keys gone, a later check starts with a count of zero and no waiting time.
        context_.settings.removeGlobalSettingsForkey(kVerifiedCountKey);
        context_.settings.removeGlobalSettingsForkey(kVerifiedAtKey);
      } else if (code == 408) {
        // A timeout is not counted: count and date stay as they were, so it uses up none of the
        // tries and the next check need not wait a day.
        APP_LOG(2, "SSO request timed out.");
      } else {
        // Stores the higher count together with the time, in seconds since 2001 like the value it
        // is compared with at the next check.
        context_.settings.updateGlobalSettingsPostNotification(
            plist::Dictionary{{kVerifiedCountKey, count + 1}, {kVerifiedAtKey, plist::Date{nowSinceReferenceDate()}}},
            false);
        APP_LOG(2, "[[User verification process]] :: Logged in user is not yet a verified one, will check again in %d "
                   "secs",
                int(kSecondsBetweenVerificationChecks));
      }
    });
  });
}

void YMApplicationDelegate::signOut() {
  std::weak_ptr<bool> alive = alive_;
  runloop::RunLoop* loop = &context_.loop;
  context_.neighbours.account->signOutFromLoggedInSession([this, alive, loop](const plist::Dictionary& answer) {
    loop->perform([this, alive, answer] {
      if (!alive.lock()) return;
      const bool succeeded = answer.getBool("succeeded");
      APP_LOG(2, "signedOut: %d", succeeded);
      if (succeeded) {
        // The request to sign in again comes three seconds after the sign-out, through the
        // notification that leads to showSSOLoginNotification. The object may go in that time, so
        // alive is tested a second time.
        context_.loop.addTimer(3s, [this, alive] {
          if (alive.lock()) context_.notifications.post(kNotificationSSOShowUserNotification);
        });
      } else {
        const plist::Dictionary* info = answer.getDict("info");
        if (info && info->getInteger("error_code") == 408)
          APP_LOG(2, "SSO request timed out.");
        else
          APP_LOG(2, "Could not signout from current logged in but invalidated session");
      }
    });
  });
}

// ---------------------------------------------------------------------------------------
// Notices

desktop::UserNotice YMApplicationDelegate::notice(const std::string& kind, const char* title, const char* text,
                                                  const char* action, const char* other, bool urgent) const {
  desktop::UserNotice n;
  n.title = title;
  n.informativeText = text;
  n.actionButtonTitle = action ? action : "";
  n.otherButtonTitle = other ? other : "";
  n.urgent = urgent;
  // The three entries are how a notice is recognised later: the tag and the kind by
  // isNotificationOfKind, the id of this run by handleUserNotification.
  n.userInfo.set("NotificationSender", kNotificationSenderTag);
  n.userInfo.set("YMApplicationDelegate", noticeSenderId_);
  n.userInfo.set("NotificationName", kind);
  return n;
}

bool YMApplicationDelegate::isNotificationOfKind(const desktop::UserNotice& n, const std::string& kind) const {
  const std::string sender = n.userInfo.getString("NotificationSender");
  const std::string name = n.userInfo.getString("NotificationName");
  APP_LOG(3, "Checking user notification: %s sender: %s, is it %s", name.c_str(), sender.c_str(), kind.c_str());
  // The run's id is not compared here, so the removal of delivered notices also finds those that
  // an earlier run left behind.
  if (sender != kNotificationSenderTag || name != kind) return false;
  APP_LOG(3, "Notification matches");
  return true;
}

void YMApplicationDelegate::removeDelivered(const std::string& kind) {
  for (const auto& [id, n] : context_.userNotifications.delivered())
    if (isNotificationOfKind(n, kind)) context_.userNotifications.remove(id);
}

void YMApplicationDelegate::showSSOLoginNotification() {
  // The flag lies in the global settings and so holds across restarts of the agent, unlike the
  // flags of the two notices below, which last for one run.
  if (globalSettings().getBool("SSOLoginNotificationPresented")) {
    APP_LOG(2, "[showSSOLoginNotification] - we already presented a 'login' notification. Not showing another one.");
    return;
  }
  // A notice from earlier that is still on the screen is taken away first, so the user does not
  // see two of them.
  removeDelivered("SSOLoginRequiredNotification");
  context_.userNotifications.deliver(notice("SSOLoginRequiredNotification", "Sign in required",
                                            "Sign in again to keep your settings backed up.", "Log in", "Close",
                                            false));
  storeGlobal(plist::Dictionary{{"SSOLoginNotificationPresented", true}});
}

void YMApplicationDelegate::showRestartRequiredNotification() {
  if (restartRequiredNotificationPresented_) {
    APP_LOG(2, "[YMApplicationDelegate showRestartRequiredNotification] - we have already presented this notification "
               "before. Not showing another one.");
    return;
  }
  context_.userNotifications.deliver(notice("showRestartRequiredNotification", "Restart required",
                                            "Restart the computer to finish setting up your devices.", "Restart now",
                                            nullptr, true));
  // Kept in memory only, so the notice can come up again after the agent has been restarted.
  restartRequiredNotificationPresented_ = true;
}

void YMApplicationDelegate::showDriverHostNotRunningNotification() {
  if (driverHostNotificationPresented_) {
    APP_LOG(2, "[showDriverHostNotRunningNotification] - already presented in this run. Not showing another one.");
    return;
  }
  // The null action gives this notice an empty action title; it informs the user and offers
  // nothing but "Close".
  context_.userNotifications.deliver(notice("showDriverHostNotRunningNotification", "Driver host not running",
                                            "The Corvane driver host is not running, so older Bluetooth devices "
                                            "cannot be set up. Start it, then connect the device again.",
                                            nullptr, "Close", true));
  driverHostNotificationPresented_ = true;
}

void YMApplicationDelegate::handleUserNotification(const desktop::UserNotice& n, int activationType) {
  APP_LOG(3, "YMApplicationDelegate::handleUserNotification:fromCenter:shownAsAlert");
  const plist::Value* owner = n.userInfo.get("YMApplicationDelegate");
  // A notice without the id, or with that of another run, is none of this object's business and
  // its click is ignored.
  if (!owner || owner->asUInt64() != noticeSenderId_) return;
  if (isNotificationOfKind(n, "usbChargingTravexDisabled")) return;
  if (isNotificationOfKind(n, "showRestartRequiredNotification")) {
    // Done for any kind of activation, not just the button: once the user has reacted, the flag
    // has served its purpose.
    api_.clearSystemHasRestartedFlag();
    // Restarting the computer is the user's own step on this system: the notice only asks.
    return;
  }
  // Needs a click on the action button; closing the notice or clicking elsewhere on it installs
  // nothing.
  if (isNotificationOfKind(n, "newPluginNotification") && activationType == desktop::kActivationActionButtonClicked) {
    api_.requestInstallPlugins();
    return;
  }
  if (isNotificationOfKind(n, "SSOLoginRequiredNotification") &&
      activationType == desktop::kActivationActionButtonClicked)
    launchUIWithSSOLoginView();
}

void YMApplicationDelegate::launchUIWithSSOLoginView() {
  // A program that supplies no launcher is treated like a launcher that fails: the failure is
  // logged and the sign-in is dropped.
  if (!context_.launchSettingsWindow || !context_.launchSettingsWindow({"--loginView"}))
    APP_LOG(1, "the settings window could not be started");
}

void YMApplicationDelegate::removeRestartRequiredNotification() {
  for (const auto& [id, n] : context_.userNotifications.delivered()) {
    if (!isNotificationOfKind(n, "showRestartRequiredNotification")) continue;
    APP_LOG(2, "[removeRestartRequiredNotification] - removing existing notification.");
    context_.userNotifications.remove(id);
    // The flag is cleared together with the notice, and only when one was found, which is why this
    // loop does not use removeDelivered.
    api_.clearSystemHasRestartedFlag();
  }
}

void YMApplicationDelegate::removeDriverApproveRequiredNotification() {
  APP_LOG(3, "[removeDriverApproveRequiredNotification]");
  // Reset even if there is no notice to remove, so each launch and each termination passes through
  // with the approval no longer marked as under way.
  userPerformingDriverApproval_ = false;
  removeDelivered("showDriverApproveRequiredNotification");
}

}  // namespace agent
