#pragma once
// The agent's application delegate: it runs the launch sequence that brings the agent's
// parts up, the termination sequence that takes them down in a fixed order, follows the
// user session, sleep and power-off, schedules the automatic update checks and routes the
// updater's results, and keeps the account checks. One instance per process; everything
// runs on the main loop's thread.
//
// The launch and termination sequences are ordered tables of named steps (launchSteps(),
// terminationSteps()); each step logs its name at debug level, so a trace reads as the
// sequence.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "Mac/Common/OtherAdditions/ComputerIdentifier.h"
#include "Mac/Daemon/account/AccountApplicationServices.h"
#include "Mac/Daemon/app/AgentSharedParts.h"
#include "Mac/Daemon/app/Neighbours.h"
#include "Platform/ipc/NotificationCenter.h"
#include "Platform/plist/Value.h"
#include "Platform/runloop/RunLoop.h"

class QBSettingsManager;
namespace defaults {
class UserDefaults;
}
namespace power {
class SessionEvents;
}
namespace desktop {
class UserNotifications;
struct UserNotice;
}

namespace agent {

class QBDaemonAPI;
class AgentDeviceManagerAccess;

class YMApplicationDelegate : public AccountApplicationServices {
 public:
  // The parts the delegate always works with are handed when the context is made; the
  // rest may be filled in after.
  struct Context : AgentSharedParts {
    Context(runloop::RunLoop& loop, ipc::NotificationCenter& notifications, QBSettingsManager& settings,
            defaults::UserDefaults& userDefaults, AgentDeviceManagerAccess& devices,
            power::SessionEvents& sessionEvents, desktop::UserNotifications& userNotifications, Neighbours neighbours)
        : AgentSharedParts{loop, notifications, settings, userDefaults, devices},
          sessionEvents(sessionEvents),
          userNotifications(userNotifications),
          neighbours(std::move(neighbours)) {}
    power::SessionEvents& sessionEvents;
    desktop::UserNotifications& userNotifications;
    // Starts the settings window with these arguments; false when it cannot be started.
    std::function<bool(const std::vector<std::string>&)> launchSettingsWindow;
    Neighbours neighbours;
    std::string bundleVersion;
    // Posts the Darwin-style "up and running" name and tells a listening service manager.
    std::function<void()> announceUpAndRunning;
    // Shuts the device library's facade down (waits for the device manager).
    std::function<void()> shutDownDeviceLibrary;
    // Lets go of every key and button the agent's synthetic input holds (the session
    // stops being the active one, or locks: nothing may stay pressed behind a lock screen).
    std::function<void()> releaseHeldInput;
    // Tells the device features that watch the computer's sleep (their will-sleep
    // observers) that it is about to sleep.
    std::function<void()> announceWillSleep;
    // Asks the application to terminate: the termination sequence runs, then the loop ends.
    std::function<void()> terminateApplication;
    // Whether the current user is an administrator; the current user id.
    std::function<bool()> isAdministrator;
    std::uint32_t userId = 0;
    // Switches the file logging of the log instances in this process (the device library's).
    std::function<void(bool on)> switchLibraryLogging;
    // A log viewer's requests to the log instances of this process: announce their tags,
    // and apply an "IncludeTags" request.
    std::function<void()> announceLogTags;
    std::function<void(const ipc::Notification&)> includeLogTags;
    // The log settings file's folder ($HOME/.config/corvane); empty: nothing is written.
    std::filesystem::path logSettingsFolder;
    // Seconds since 1970 (tests give their own clock).
    std::function<double()> now;
    // Files naming this computer, tried in order (the systemd and D-Bus machine ids).
    std::vector<std::filesystem::path> machineIdFiles = corv::defaultMachineIdFiles();
  };

  struct Step {
    const char* name;
    std::function<void()> run;
  };

  YMApplicationDelegate(Context context, QBDaemonAPI& api);
  ~YMApplicationDelegate();
  YMApplicationDelegate(const YMApplicationDelegate&) = delete;
  YMApplicationDelegate& operator=(const YMApplicationDelegate&) = delete;

  // -- Launch (runs once) and termination
  void applicationDidFinishLaunching();
  void applicationWillTerminate();
  std::vector<Step> launchSteps();
  std::vector<Step> terminationSteps();
  void requestStopNotification(const ipc::Notification& notification);

  bool isStarted() const { return isStarted_; }
  static const char* versionString();
  // The touch gesture engine's log level from the user default
  // "com.corvane.trackpad.Loglevel": its value minus 10, or 3 when it is 0 or absent.
  static int gestureLogLevel(std::int64_t userDefault);

  // -- Session, sleep, wake and power
  void sessionDidResignActive();
  void sessionDidBecomeActive();
  void sessionDidBecomeActiveTimed();
  void sessionDidLock();
  void willSleep();
  void didWake();
  void willPowerOff();
  bool systemPoweringOff() const { return systemPoweringOFF_; }

  // -- Update checks and results
  void scheduleCheckingForUpdates();
  void scheduleCheckingForUpdatesAfterWeek();
  void startCheckingForUpdates();
  void cancelAutomaticCheckForUpdates();
  void checkForSWUpdates(bool automatic);
  void checkForFWUpdates();
  void checkDeviceFWUpdateAutomaticForCurrentFWVersionForBusType(std::uint32_t pid, const std::string& version,
                                                                 std::int32_t busType);
  bool automaticCheckUpdatesEnabled();
  void checkDevicePackageUpdateForExtendedModelId(std::uint32_t pid, std::uint32_t extendedModelId);
  void checkAmbrelPackageUpdate();
  bool thereArePendingUpdates();
  bool IsRequestsQueueEmpty();
  void notifyPendingUpdates();
  void installPendingUpdates();
  void downloadBrivelNewSoftwareInstaller();
  void installBrivelNewSoftware();
  // The updater's result notification on the bus: taken from no process (the results of
  // the updater this agent started come through its own channel, updaterResult).
  void corvaneUpdateNotification(const ipc::Notification& notification);
  // A result of the updater this agent started, as it sent it through the channel the
  // agent handed it.
  void updaterResult(const plist::Dictionary& info);
  void daemonNotificationHandler(const ipc::Notification& notification);
  bool updateCheckScheduled() const { return static_cast<bool>(timerForCheckForUpdates_); }
  runloop::Duration scheduledUpdateDelay() const { return scheduledUpdateDelay_; }
  bool deviceArrivalGateOpen() const { return deviceArrivalGate_; }
  static const char* updaterResultName(int code);

  // -- Launch steps of their own
  void checkAnalyticsAfterSilentInstall();
  void performFirstRunRequestIfNeeded();
  void downloadConfigDrivenDataFiles();
  void gatherUserPrivilegesAnalytics();
  bool wasBrivelSilentlyInstalled();
  // The host id part handed to the update client (launch step 12), or nullopt.
  static std::optional<std::string> hostIdForUpdater(const std::string& hostId);

  // -- Logging sessions: at most a day of file logging, then the logs are collected
  // false when the log settings could not be written (the switch holds in memory).
  bool enableLoggingWithOptionsUi(bool on, std::uint32_t options, bool withSettingsWindow);
  void loggingSessionTimedOut();
  void xLogToolNotify(const ipc::Notification& notification);
  bool loggingSessionRunning() const { return static_cast<bool>(timerLoggingTimeout_); }
  runloop::Duration loggingSessionRemaining() const { return loggingRemaining_; }

  // -- The computer's anonymous identifier for account backups: 32 lower-case hexadecimal
  // digits, the MD5 digest of the machine id; nullopt when there is none (asked again next
  // time). Safe from any thread.
  std::optional<std::string> uniqueIdentifierForComputer() override;

  // -- Account checks
  void enableUserVerificationCheckTimer() override;
  void checkIfUserIsVerified();
  // The launch's check of a signed-in user's session, once the account is known.
  void checkAccountSession(Neighbours& n);
  void validationCompleted(const plist::Dictionary& answer);
  void signOut();

  // -- Notices (the restart notice is shown at most once per run)
  static constexpr const char* kNotificationSenderTag = "com.corvane.brivel.daemon.user.notification";
  void showSSOLoginNotification();
  void showRestartRequiredNotification();
  bool isNotificationOfKind(const desktop::UserNotice& notice, const std::string& kind) const;
  void handleUserNotification(const desktop::UserNotice& notice, int activationType);
  void launchUIWithSSOLoginView();
  std::uint64_t noticeSenderId() const { return noticeSenderId_; }
  void removeRestartRequiredNotification();
  void removeDriverApproveRequiredNotification();
  bool wasSystemRestartNotificationPresented() const { return restartRequiredNotificationPresented_; }
  // The driver extension is macOS's: on this system it is never needed.
  void installDriver() {}
  // The driver host does not serve a legacy device that needs it: shown once per run.
  void showDriverHostNotRunningNotification();
  bool wasDriverHostNotificationPresented() const { return driverHostNotificationPresented_; }

 private:
  using NotificationHandler = void (*)(YMApplicationDelegate&, const ipc::Notification&);
  void observe(const char* name, NotificationHandler handler);
  void stopObserving(const std::vector<std::string>& names);
  plist::Dictionary globalSettings();
  desktop::UserNotice notice(const std::string& kind, const char* title, const char* text, const char* action,
                             const char* other, bool urgent) const;
  void removeDelivered(const std::string& kind);
  void storeGlobal(const plist::Dictionary& values);

  Context context_;
  QBDaemonAPI& api_;
  bool isStarted_ = false;
  bool systemPoweringOFF_ = false;
  bool restartRequiredNotificationPresented_ = false;
  bool driverHostNotificationPresented_ = false;
  bool userPerformingDriverApproval_ = false;
  bool deviceArrivalGate_ = false;
  // Identifies this delegate's notices: clicks on another run's notices are ignored.
  std::uint64_t noticeSenderId_ = 0;
  int noticeHandlerId_ = 0;
  runloop::SourceRef timerForSessionActivation_;
  runloop::SourceRef timerForCheckForUpdates_;
  runloop::Duration scheduledUpdateDelay_{};
  runloop::SourceRef timerLoggingTimeout_;
  runloop::Duration loggingRemaining_{};
  std::map<std::string, ipc::ObserverId> observers_;
  // Lives as long as the delegate; account replies arriving later check it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::mutex computerIdMutex_;
  std::optional<std::string> computerId_;
};

}  // namespace agent
