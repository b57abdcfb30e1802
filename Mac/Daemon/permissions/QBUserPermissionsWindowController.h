#pragma once
// The one window that tells the user which grant the agent still lacks and walks through
// the missing ones in turn: accessibility (the uinput device writable), input monitoring
// (the suite's hidraw nodes readable), the driver extension's approval and the agent's
// place among the programs started at login (its prompt names the agent's user unit). It
// never changes a grant: it finds the state, shows its prompt, opens the help page and
// checks again later. Each prompt's texts come from the agent's string tables in the
// user's language; the window takes the size its content needs. It offers no "Don't ask me
// again": nothing keeps a prompt's refusal, and nothing would bring a refused prompt back.
//
// Main thread only. Every request first waits for the suite's installer to quit (a retry
// every 6 seconds) and puts a prompt up at most once in 30 seconds.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Mac/Common/FoundationAdditions/NSString+Branded.h"
#include "Platform/runloop/RunLoop.h"

class QLabel;
class QPushButton;
class QWidget;

namespace defaults {
class UserDefaults;
}
namespace desktop {
class Launcher;
}
namespace ipc {
class NotificationCenter;
}

namespace corv {
class WholeWordText;
}

namespace agent {

class QBUserPermissionsWindowController {
 public:
  // What the window shows (`prompt`).
  enum Prompt { kPromptAccessibility = 0, kPromptInputMonitoring = 1, kPromptDriverExtension = 2, kPromptLoginItems = 3 };
  // Where the walk through the prompts stands (`promptState`).
  enum PromptState {
    kPromptStateNone = 0,
    kPromptStateAccessibility = 1,
    kPromptStateInputMonitoring = 2,
    kPromptStateDriverExtension = 3,
    kPromptStateLoginItems = 4,
  };
  // Input monitoring: every node readable, one is not, none found.
  enum InputMonitoringState { kInputMonitoringGranted = 0, kInputMonitoringDenied = 1, kInputMonitoringUnknown = 2 };
  // Window levels: the modal-panel level while a prompt is up, the normal one behind others.
  static constexpr int kModalPanelLevel = 8;
  static constexpr int kNormalLevel = 0;
  static constexpr std::chrono::seconds kInstallerRetry{6};
  static constexpr std::chrono::seconds kPromptInterval{30};
  // The width of the window's content; wider where a line cannot wrap.
  static constexpr int kContentWidth = 560;

  static constexpr const char* kDextApprovalRequestedKey = "CorvBrivelDextApprovalRequested";
  static constexpr const char* kLoginItemsShownKey = "CorvBrivelLoginItemsShown";
  static constexpr const char* kLevelChangeNotification = "UserPermissionWindowLevelChange";
  static constexpr const char* kAgentIdentifier = "com.corvane.manager.daemon";
  static constexpr const char* kSettingsHostIdentifier = "com.corvane.Corv-Brivel";

  // The help addresses (settings of the product).
  struct HelpPages {
    std::string permissionHelp;
    std::string permissionHelpJapan;
    std::string driverExtensionHelp;
    std::string supportSite;  // the link of the help line
  };
  // The pages from the settings: "PermissionHelpURL", "PermissionHelpURLJapan",
  // "DriverExtensionHelpURL", "SupportHost"; each unset one on the support hosts
  // ("SupportHost", "SupportHostJapan").
  static HelpPages helpPagesFromUserDefaults(const defaults::UserDefaults& userDefaults);

  // What the window needs of the process; every member is required unless said.
  struct Environment {
    runloop::RunLoop* loop = nullptr;  // timers, and the clock of the time stamps
    std::function<bool()> isAccessibilityApproved;
    std::function<int()> inputMonitoringState;  // InputMonitoringState
    std::function<bool()> isInstallerRunning;
    // The agent's autostart Desktop Entry is switched off for this user.
    std::function<bool()> loginItemsSwitchedOff;
    // The wait of the device features for the accessibility grant.
    std::function<bool()> accessibilityBlocked;
    std::function<void()> handleAccessibilityGrant;
    defaults::UserDefaults* userDefaults = nullptr;
    bool mainBundleIsAgent = true;
    desktop::Launcher* launcher = nullptr;  // xdg-open
    ipc::NotificationCenter* notifications = nullptr;
    // Starts telling `changed` of each application that becomes active (its Desktop Entry
    // id and process id) until the returned token is released.
    std::function<std::shared_ptr<void>(std::function<void(const std::string& identifier, std::uint32_t pid)> changed)>
        observeApplications;
    std::function<std::string()> countryCode;  // of the user's locale, "JP", "US", ...
    std::function<std::string(const std::string& english)> localized;  // optional; brand tokens replaced
    std::string picturesFolder;  // optional: the prompts' pictures, "<name>.png"
    HelpPages helpPages;
  };

  // `domains`: the brand's web domains its English texts are branded with.
  QBUserPermissionsWindowController(Environment environment, corv::BrandDomains domains);
  ~QBUserPermissionsWindowController();
  QBUserPermissionsWindowController(const QBUserPermissionsWindowController&) = delete;
  QBUserPermissionsWindowController& operator=(const QBUserPermissionsWindowController&) = delete;

  // ---- detection ----
  bool isAccessibilityApproved();
  int inputMonitoringState();
  bool requestInputMonitoring();
  void saveInputMonitoringState();
  bool isDextActivationRequested();
  bool isLoginItemsAddedNotRequested();

  // ---- requests: true when a prompt went up, except where said ----
  bool requestApprovalsIfNeeded();
  // True when access is there already; false also when it puts the prompt up.
  bool requestAccessibilityIfNeeded();
  bool requestInputMonitoringIfNeeded();
  bool requestDEXTApprovalIfNeeded();
  bool requestLoginItemsAddedIfNeeded();

  // ---- content: fills the window and stamps the prompt's time ----
  void showAccessibilityPrompt();
  void internalShowInputMonitoringPrompt();
  void showDEXTActivationPrompt();
  void showLoginItemsPrompt();
  void showInputMonitoringPrompt();  // promptState 2, then its content

  // ---- window ----
  void showWindow();
  void onOK();
  void onCancel();
  void linkClicked();
  std::string supportURLString(const std::string& countryCode) const;
  void applicationDidBecomeActive();
  void frontmostApplicationChanged(const std::string& identifier, std::uint32_t pid);

  int prompt() const { return prompt_; }
  int promptState() const { return promptState_; }
  void setPromptState(int state) { promptState_ = state; }
  int savedState() const { return savedState_; }
  bool showingWindow() const { return showingWindow_; }
  bool observingApplications() const { return applicationsToken_ != nullptr; }
  bool installerWaitPending() const;
  int windowLevel() const { return windowLevel_; }

  QWidget* window();  // loaded on first use
  QLabel* messageText() { return window(), messageText_; }
  corv::WholeWordText* informativeText() { return window(), informativeText_; }
  QLabel* imageView() { return window(), imageView_; }
  QLabel* linkText() { return window(), linkText_; }
  QPushButton* okButton() { return window(), okButton_; }
  QPushButton* cancelButton() { return window(), cancelButton_; }

  // One prompt's content: the title, the explanation, the picture and OK's title.
  struct Content;

  // A prompt's picture, "<name>.png" in the pictures folder (the build makes them, the
  // package installs them): what the person does on this system, without words of any
  // language. A terminal with the prompt's command typed where its explanation ends with
  // one, else the device plugged out and back in.
  struct Picture {
    int prompt;
    const char* name;
  };
  static const std::vector<Picture>& pictures();
  // The command the prompt's explanation asks the person to type (its last line), or "".
  static std::string commandToType(int prompt);

 private:
  using Stamp = std::optional<runloop::TimePoint>;

  // Whether the installer runs; if so, the request's retry is set up in 6 seconds.
  bool waitForInstaller(const char* name, bool (QBUserPermissionsWindowController::*request)());
  // Whether the prompt was put up less than 30 seconds ago (logged with `what`).
  bool shownLately(const Stamp& stamp, const char* what) const;
  void fill(const Content& content, Stamp& stamp);
  void fitToContent();  // the window's size for the prompt it holds
  void observeApplications();
  void unObserveApplications();
  void setWindowLevel(int level);
  void closePrompt();  // after OK or Cancel
  void openAddress(const std::string& address);
  std::string text(const char* english) const;

  Environment environment_;
  const corv::BrandDomains domains_;
  int prompt_ = kPromptAccessibility;
  int promptState_ = kPromptStateNone;
  int savedState_ = kInputMonitoringGranted;
  bool showingWindow_ = false;
  bool filled_ = false;  // a prompt's content is in the window
  int windowLevel_ = kNormalLevel;
  runloop::SourceRef timer_;
  std::shared_ptr<void> applicationsToken_;
  Stamp accessibilityTimeStamp_, inputMonitoringTimeStamp_, dextApprovalTimeStamp_, loginItemsApprovalTimeStamp_;

  std::unique_ptr<QWidget> window_;
  QLabel* messageText_ = nullptr;
  corv::WholeWordText* informativeText_ = nullptr;
  QLabel* imageView_ = nullptr;
  QLabel* linkText_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
};

}  // namespace agent
