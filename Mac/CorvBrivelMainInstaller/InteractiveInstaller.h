#pragma once
// The interactive installation: one window showing a sequence of slides (Intro, Welcome,
// Analytics, Progress, Success). It runs as the user; the progress slide hands the root
// work to the install helper through pkexec and follows its exit status.

#include <sys/types.h>

#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/desktop/DesktopEntry.h"
#include "Mac/SetupCommon/PackageManager.h"
#include "Mac/SetupCommon/SetupLog.h"
#include "Platform/runloop/RunLoop.h"

namespace desktop {
class Launcher;
}
namespace ipc {
class NotificationCenter;
}

namespace setup {

// The maker's web domains: settings of the product.
struct InstallerDomains {
  std::string main = "corvane.com";
  std::string japan = "corvane.co.jp";
};

struct InteractiveSettings {
  std::string localeIdentifier = "en";  // the installer's first argument
  InstallerDomains domains;
  std::filesystem::path home;
  std::filesystem::path package;  // CorvMgr.deb beside the installer
  std::filesystem::path helper;   // corvane-install-helper where the package installs it
  uid_t helperOwner = 0;          // whom the helper must belong to (root; a test's own user)
  std::vector<std::string> elevation = {"/usr/bin/pkexec"};
  corv::DesktopEntryDirectories desktopDirectories = corv::DesktopEntryDirectories::fromEnvironment();

  // The user's global settings file, which tells whether developer mode is on.
  std::filesystem::path userGlobalSettings() const {
    return home / ".config/corvane/com.corvane.manager.setting.ffff.plist";
  }
};

class FailureNotice {
 public:
  virtual ~FailureNotice() = default;
  virtual void showFailureNotice(const std::string& message) = 0;
};

// What the slides and the window reach outside themselves.
struct InstallerServices {
  runloop::RunLoop& loop;
  desktop::Launcher& launcher;
  PackageManager& elevation;  // runs the elevated helper and reports its exit status
  FailureNotice& failureNotice;
  ipc::NotificationCenter& notifications;
  SetupLog log;
  std::function<void()> terminate;  // ends the application
};

inline constexpr const char* introViewNameKey = "Intro";
inline constexpr const char* welcomeViewNameKey = "Welcome";
inline constexpr const char* analyticsViewNameKey = "Analytics";
inline constexpr const char* progressViewNameKey = "Progress";
inline constexpr const char* successViewNameKey = "Success";
// Where an installation that could not start ends: what the user can do instead.
inline constexpr const char* notInstalledViewNameKey = "NotInstalled";
inline constexpr const char* finishedNameKey = "Finished";
inline constexpr const char* kSettingsWindowDesktopId = "com.corvane.Corv-Brivel";
inline constexpr const char* kUpAndRunningNotification = "com.corvane.manager.QBDaemonUpAndRunning";
// The upgrade's announcement to the analytics objects of the agent and the settings window
// (which prepare for it), posted as the helper that replaces the installed suite starts.
inline constexpr const char* kAnalyticsUpgradeStartedNotification = "QBAnalyticsUpgradeStarted";

// The interactive core: the user's analytics answer and the start of the helper.
class Core {
 public:
  using Completion = std::function<void(int status)>;
  Core(const InteractiveSettings& settings, InstallerServices& services) : settings_(settings), services_(services) {}

  // nullopt until the user answered the analytics question.
  std::optional<bool> analytics;
  // false (and no completion) when the package is missing, the helper is not installed
  // (root's, writable by nobody else) or cannot start; whatToDo() then says why and what
  // the user can do instead. The helper is the installed suite's: what it installs is an
  // upgrade, announced as it starts.
  bool install(Completion onInstallDone);
  const std::string& whatToDo() const { return whatToDo_; }
  // The command that installs from the handout as root instead, the user's answer carried:
  // the quiet installation shares analytics unless "--analytics" says no, so every answer
  // but a yes (a no, or none asked) carries it.
  std::vector<std::string> quietInstallationCommand() const;
  // Whether the helper is a regular file of its owner that neither group nor others may write.
  static bool isTrustedHelper(const std::filesystem::path& helper, uid_t owner);
  // The argument vector install() starts.
  std::vector<std::string> helperCommand() const;

 private:
  bool refuse(const std::string& why);

  const InteractiveSettings& settings_;
  InstallerServices& services_;
  std::string whatToDo_;
};

// Brand and domain tokens of a text for the locale's region.
std::string updateStringForRegion(const std::string& text, bool japanRegion, const InstallerDomains& domains);
// Whether a link of the Analytics and Success slides may open: http or https, on a host
// that is one of the maker's domains or below one.
bool isMakersAddress(const std::string& address, const InstallerDomains& domains);

class Slide;

class BVIInstallerWindowController : public QWidget {
 public:
  BVIInstallerWindowController(InteractiveSettings settings, InstallerServices& services);
  ~BVIInstallerWindowController() override;

  void windowDidLoad();
  void loadSlideWithName(const std::string& name);
  Slide* currentSlide() const { return currentSlide_.get(); }
  Core& core() { return core_; }
  const InteractiveSettings& settings() const { return settings_; }
  InstallerServices& services() { return services_; }

  // The slides' actions.
  void installBrivel();
  void cancelInstallation();
  void onwardAndUpward();
  // A quit request: now, or when the running installation ends.
  void requestQuit();
  bool quitPending() const { return quitPending_; }
  // The progress slide reports the end of the installation.
  void installationEnded();
  bool hasCloseButton() const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::unique_ptr<Slide> makeSlide(const std::string& name);

  InteractiveSettings settings_;
  InstallerServices& services_;
  Core core_;
  std::unique_ptr<Slide> currentSlide_;
  bool quitPending_ = false;
  runloop::SourceRef terminateTimer_;
};

}  // namespace setup
