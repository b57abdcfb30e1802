#pragma once
// The uninstaller's sequence: check that the suite is installed, confirm, announce the
// uninstallation to the agent and the analytics objects and give them their time, stop the
// user's agent, remove the package through the uninstall helper under pkexec, remove the user's
// Lightroom module, ask for a power cycle when the agent reported devices that need one,
// and end with an alert that tells the outcome.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Mac/Common/FoundationAdditions/Locale.h"
#include "Mac/Common/FoundationAdditions/NSString+Branded.h"
#include "Mac/Uninstaller/UninstallerSeams.h"
#include "Platform/ipc/NotificationCenter.h"
#include "Platform/runloop/RunLoop.h"

namespace setup {

struct UninstallerSettings {
  // Proof that the suite is installed.
  std::filesystem::path agentBinary = "/usr/lib/corvane/CorvMgrDaemon";
  // The user-space driver helper; when present before the removal, the success alert asks
  // for a restart.
  std::filesystem::path driverPath = "/usr/lib/corvane/corv-driverhost";
  std::filesystem::path uninstallHelper = "/usr/libexec/corvane/corvane-uninstall-helper";
  std::vector<std::string> elevation = {"/usr/bin/pkexec"};
  std::vector<std::string> stopAgent = {"/usr/bin/systemctl", "--user", "stop", "corvane-agent.service"};
  std::string userName;
  std::filesystem::path home;
  corv::Locale locale{"en"};

  // The plug-in installer's table, which names the user's Lightroom module.
  std::filesystem::path plugsetterTable = "/etc/corvane/plugsetter.json";

  // The user's Lightroom module, below the home folder where the plug-in installer's
  // table puts it; nullopt when the table cannot be read.
  std::optional<std::filesystem::path> lightroomModule() const;
  // The user name and home folder of the process's user, the locale of its environment.
  static UninstallerSettings forCurrentUser();
};

inline constexpr const char* kDaemonNeedsTimeNotification = "QBBrivelDaemonNeedsTime";
// The uninstallation's announcements once the user confirmed it: the agent's (which then
// lets its devices go, answering with kDaemonNeedsTimeNotification) and the analytics
// objects' of the agent and the settings window (which prepare for it).
inline constexpr const char* kUninstallStartedNotification = "QBBrivelUninstallStarted";
inline constexpr const char* kAnalyticsUninstallStartedNotification = "QBAnalyticsUninstallStarted";
inline constexpr const char* kDextDeviceCountKey = "dextDeviceCount";

class UninstallerApplicationDelegate {
 public:
  static constexpr std::chrono::milliseconds kStepDelay{250};
  static constexpr std::chrono::milliseconds kNotificationGrace{100};
  // The time the announcements' observers are given before the agent is stopped and the
  // files go.
  static constexpr std::chrono::milliseconds kAnnouncementTime{3000};

  // `powerCycle` may be null (no power-cycle window on this system).
  UninstallerApplicationDelegate(runloop::RunLoop& loop, ipc::NotificationCenter& notifications,
                                 UninstallerSettings settings, corv::BrandDomains domains, UninstallerAlerts& alerts,
                                 CommandRunner& commands, PowerCycleWindow* powerCycle, std::function<void()> quit);
  ~UninstallerApplicationDelegate();

  void applicationDidFinishLaunching();

  bool daemonInstalled() const;
  bool driverInstalled() const;
  bool performUninstall();
  bool unInstallLightroomPlugIn();
  // No device of this system's driver needs a power cycle; tests force it.
  bool devicePowerCycleRequired() const { return powerCycleRequired_ ? powerCycleRequired_() : false; }
  void setPowerCycleRequired(std::function<bool()> required) { powerCycleRequired_ = std::move(required); }
  int dextDeviceCount() const { return dextDeviceCount_; }

  // The texts of each alert, branded for the settings' locale.
  AlertText alertText(UninstallerAlert alert) const;

 private:
  void daemonNeedsTimeNotification(const ipc::Notification& notification);
  void handleWindowSetup();
  void handleUninstall();
  // After the announcement's time: the removal and its outcome.
  void uninstallConfirmed(bool driverWasInstalled);
  void handleUninstallComplete(bool confirmed, bool result, bool driverWasInstalled);
  int showAlert(UninstallerAlert alert);

  runloop::RunLoop& loop_;
  ipc::NotificationCenter& notifications_;
  UninstallerSettings settings_;
  const corv::BrandDomains domains_;  // the alerts' texts name them
  UninstallerAlerts& alerts_;
  CommandRunner& commands_;
  PowerCycleWindow* ctlr_;
  std::function<void()> quit_;
  std::function<bool()> powerCycleRequired_;
  int dextDeviceCount_ = 0;
  ipc::ObserverId observer_ = ipc::kNoObserver;
  std::vector<runloop::SourceRef> timers_;
};

}  // namespace setup
