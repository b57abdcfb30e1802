/*
 * Drives the uninstallation as a chain of run-loop timers, each step arming the next, so that
 * notifications can arrive in between. The chain begins in applicationDidFinishLaunching(), asks
 * the user in handleUninstall(), removes the package in uninstallConfirmed() and ends in
 * handleUninstallComplete(), which quits. Whether the driver was present is read before the
 * removal and handed along as an argument, while the agent's device count is kept in
 * dextDeviceCount_ until the removal is over.
 */
#include "Mac/Uninstaller/UninstallerApplicationDelegate.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <map>

#include "Mac/Common/FoundationAdditions/NSString+Branded.h"
#include "Mac/SetupCommon/SetupLog.h"
#include "Mac/Uninstaller/UninstallHelper.h"
#include "Mac/SetupCommon/PlugsetterTable.h"

namespace setup {
namespace fs = std::filesystem;

namespace {

// Texts whose key is not their English text.
const std::map<std::string, std::string>& englishTexts() {
  static const std::map<std::string, std::string> texts = {
      {"CORV_BRIVEL_NOT_CURRENTLY_INSTALLED_ON_SYSTEM", "%CorvBrand% Brivel is not currently installed on your system."},
      {"PLEASE_RESTART_COMPUTER", "Please restart your computer to complete the removal."},
  };
  return texts;
}

struct AlertTemplate {
  UninstallerAlert alert;
  bool warning;
  std::vector<std::string> buttons;
  const char* messageKey;
  const char* informativeKey;  // nullptr: none
};

// Button order matters: an alert's result is an index into it, and handleUninstall() takes 1 as
// Uninstall. A key missing from englishTexts() is itself the English text. An alert without a row
// here would get an empty AlertText.
const AlertTemplate kAlerts[] = {
    {UninstallerAlert::NotInstalled, false, {"Quit"}, "CORV_BRIVEL_NOT_CURRENTLY_INSTALLED_ON_SYSTEM",
     "Uninstallation is not required."},
    {UninstallerAlert::ConfirmUninstall, true, {"Quit", "Uninstall"},
     "Do you really want to uninstall %CorvBrand% Brivel from your system?", nullptr},
    {UninstallerAlert::SomethingWentWrong, false, {"Quit"}, "Sorry, %CorvBrand% Brivel could not be uninstalled.",
     nullptr},
    {UninstallerAlert::Successful, false, {"Quit"}, "%CorvBrand% Brivel was successfully uninstalled.",
     "PLEASE_RESTART_COMPUTER"},
    {UninstallerAlert::SuccessfulNoReboot, false, {"Quit"}, "%CorvBrand% Brivel was successfully uninstalled.", nullptr},
};

}  // namespace

UninstallerSettings UninstallerSettings::forCurrentUser() {
  UninstallerSettings settings;
  // Null for a user id without an entry; the name then stays empty, which the helper's parser
  // refuses.
  if (const passwd* user = ::getpwuid(::getuid())) {
    settings.userName = user->pw_name;
    settings.home = user->pw_dir;
  }
  // A HOME that is set but empty is passed over, so it cannot wipe out the folder from the user's
  // entry.
  if (const char* home = std::getenv("HOME"); home && *home) settings.home = home;
  settings.locale = corv::Locale::current();
  return settings;
}

UninstallerApplicationDelegate::UninstallerApplicationDelegate(runloop::RunLoop& loop,
                                                               ipc::NotificationCenter& notifications,
                                                               UninstallerSettings settings, corv::BrandDomains domains,
                                                               UninstallerAlerts& alerts, CommandRunner& commands,
                                                               PowerCycleWindow* powerCycle, std::function<void()> quit)
    : loop_(loop),
      notifications_(notifications),
      settings_(std::move(settings)),
      domains_(std::move(domains)),
      alerts_(alerts),
      commands_(commands),
      ctlr_(powerCycle),
      quit_(std::move(quit)) {}

UninstallerApplicationDelegate::~UninstallerApplicationDelegate() {
  // The observer and the timers hold callbacks that capture this; left in place they could run on
  // a destroyed object.
  if (observer_ != ipc::kNoObserver) notifications_.removeObserver(observer_);
  for (auto& timer : timers_) timer->cancel();
}

AlertText UninstallerApplicationDelegate::alertText(UninstallerAlert alert) const {
  auto localized = [&](const char* key) {
    auto english = englishTexts().find(key);
    // The text goes in with %CorvBrand% still in it and comes out branded for the locale: Corvane
    // for en, Corvanu for ja_JP.
    return BrandedString::localizedString(english != englishTexts().end() ? english->second : key, settings_.locale,
                                          domains_);
  };
  for (const AlertTemplate& t : kAlerts) {
    if (t.alert != alert) continue;
    AlertText text{t.warning, {}, localized(t.messageKey), t.informativeKey ? localized(t.informativeKey) : ""};
    for (const std::string& button : t.buttons) text.buttons.push_back(localized(button.c_str()));
    return text;
  }
  return {};
}

int UninstallerApplicationDelegate::showAlert(UninstallerAlert alert) { return alerts_.run(alert, alertText(alert)); }

bool UninstallerApplicationDelegate::daemonInstalled() const {
  std::error_code ec;
  // The error_code form does not throw; a path that cannot be examined counts as absent.
  return fs::exists(settings_.agentBinary, ec);
}

bool UninstallerApplicationDelegate::driverInstalled() const {
  std::error_code ec;
  return fs::exists(settings_.driverPath, ec);
}

void UninstallerApplicationDelegate::applicationDidFinishLaunching() {
  if (!daemonInstalled()) {
    showAlert(UninstallerAlert::NotInstalled);
    quit_();
    return;
  }
  dextDeviceCount_ = 0;
  // Registered before the first step is armed, so an early report is counted too. When the suite
  // is not installed the method has already returned and nothing is registered.
  observer_ = notifications_.addObserver(kDaemonNeedsTimeNotification, loop_,
                                         [this](const ipc::Notification& n) { daemonNeedsTimeNotification(n); });
  timers_.push_back(loop_.addTimer(kStepDelay, [this] { handleWindowSetup(); }));
}

void UninstallerApplicationDelegate::daemonNeedsTimeNotification(const ipc::Notification& notification) {
  // A notification without a count, or with one that is not an integer, leaves the previous count
  // in place. A new count replaces the old one and is not added to it: 2 and then 0 gives 0.
  const plist::Value* count = notification.userInfo.get(kDextDeviceCountKey);
  if (!count) return;
  if (auto value = count->readInteger()) dextDeviceCount_ = static_cast<int>(*value);
}

void UninstallerApplicationDelegate::handleWindowSetup() {
  if (ctlr_) ctlr_->showDevicePowerCycleRequiredNotification();
  timers_.push_back(loop_.addTimer(kStepDelay, [this] { handleUninstall(); }));
}

void UninstallerApplicationDelegate::handleUninstall() {
  // Read before anything is removed, since the driver's file may go with the package and the
  // outcome alert still has to know.
  const bool driverWasInstalled = driverInstalled();
  // Quit gives 0 and counts as a refusal, as does any result other than 1.
  const bool confirmed = showAlert(UninstallerAlert::ConfirmUninstall) == 1;
  if (!confirmed) {
    // With confirmed false no outcome alert follows; the program just quits.
    handleUninstallComplete(false, false, driverWasInstalled);
    return;
  }
  // Announced first: the agent and the analytics objects act on it before the agent is
  // stopped and the files go.
  notifications_.post(kUninstallStartedNotification);
  notifications_.post(kAnalyticsUninstallStartedNotification);
  timers_.push_back(loop_.addTimer(kAnnouncementTime, [this, driverWasInstalled] { uninstallConfirmed(driverWasInstalled); }));
}

void UninstallerApplicationDelegate::uninstallConfirmed(bool driverWasInstalled) {
  constexpr bool confirmed = true;
  const bool result = performUninstall();
  // After a failure, or without a window to show, there is no reason to wait for device reports.
  if (!result || !ctlr_) {
    handleUninstallComplete(confirmed, result, driverWasInstalled);
    return;
  }
  // Time for a pending "QBBrivelDaemonNeedsTime" to arrive.
  timers_.push_back(loop_.addTimer(kNotificationGrace, [this, result, driverWasInstalled] {
    // Both conditions must hold. devicePowerCycleRequired() is false unless a function was set, so
    // by default even two reported devices lead straight to the outcome alert.
    if (dextDeviceCount_ > 0 && devicePowerCycleRequired()) {
      // The outcome alert waits until the window calls back. Its status is ignored, so the
      // sequence ends the same way whatever the window reports.
      ctlr_->showDevicePowerCycleRequiredNotificationOnDone(
          [this, result, driverWasInstalled](int) { handleUninstallComplete(confirmed, result, driverWasInstalled); });
    } else {
      handleUninstallComplete(confirmed, result, driverWasInstalled);
    }
  }));
}

void UninstallerApplicationDelegate::handleUninstallComplete(bool confirmed, bool result, bool driverWasInstalled) {
  if (confirmed) {
    if (!result) {
      showAlert(UninstallerAlert::SomethingWentWrong);
    } else {
      showAlert(driverWasInstalled ? UninstallerAlert::Successful : UninstallerAlert::SuccessfulNoReboot);
    }
  }
  quit_();
}

bool UninstallerApplicationDelegate::performUninstall() {
  // The agent runs from the files about to go: stop it first (it may not be running).
  commands_.run(settings_.stopAgent);
  std::vector<std::string> argv = settings_.elevation;
  argv.push_back(settings_.uninstallHelper.string());
  for (const std::string& argument : uninstallHelperArguments(settings_.userName)) argv.push_back(argument);
  // The package goes first: when pkexec is dismissed (126) or the helper fails, the user's module
  // stays in place.
  if (commands_.run(argv) != 0) return false;
  // Done in this process, as the user, because the module lies in the home folder. The result is
  // dropped: a module left behind does not turn a removed package into a failure.
  unInstallLightroomPlugIn();
  return true;
}

std::optional<fs::path> UninstallerSettings::lightroomModule() const {
  auto table = plugsetter::PlugsetterTable::load(plugsetterTable);
  if (!table) return std::nullopt;
  return home / table->userLightroomModule;
}

bool UninstallerApplicationDelegate::unInstallLightroomPlugIn() {
  const std::optional<fs::path> found = settings_.lightroomModule();
  if (!found) {
    SetupLog::standard().toConsole("no Lightroom module to remove: cannot read " + settings_.plugsetterTable.string());
    return false;
  }
  const fs::path& module = *found;
  std::error_code ec;
  // symlink_status looks at the link itself, so a link whose target is gone still counts as
  // present and is removed. A module that was never there is a success.
  if (!fs::exists(fs::symlink_status(module, ec))) return true;
  // For a link just the link goes, not the folder it points to.
  fs::remove_all(module, ec);
  return !ec;
}

}  // namespace setup
