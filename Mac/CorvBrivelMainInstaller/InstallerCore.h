#pragma once
// Installs the suite's package with the package manager, then, when it succeeded, writes
// the settings file that goes with the installation: the managed general settings of a
// quiet installation (from the six switches), or the analytics opt-in file of an
// interactive one (from the user's answer). Runs as root: the quiet installer is a root command, the interactive
// installer reaches it through pkexec and the install helper.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Mac/SetupCommon/PackageManager.h"
#include "Mac/SetupCommon/SetupEnvironment.h"
#include "Mac/SetupCommon/SetupLog.h"
#include "Mac/CorvBrivelMainInstaller/SuitePackage.h"
#include "Platform/plist/Value.h"

namespace setup {

// Below the root folder.
inline constexpr const char* kManagedSettingsFile = "etc/corvane/managed/com.corvane.manager.generalsettings.plist";
// The analytics framework's master opt-in file of the suite's analytics group, the one
// the framework reads.
std::filesystem::path analyticsOptInFile();

// The switches of a quiet installation: each turns its feature off; absent, it stays on.
inline constexpr const char* argNameAnalytics = "--analytics";
inline constexpr const char* argNameKestrinAutoStart = "--kestrinautostart";
inline constexpr const char* argNameAutoupdate = "--update";
inline constexpr const char* argNameSSO = "--sso";
inline constexpr const char* argNameTravex = "--travex";
inline constexpr const char* argNameKestrinApp = "--kestrinapp";

inline constexpr const char* analyticsSettingsKey = "analytics";

struct SwitchKey {
  const char* switchName;
  const char* settingsKey;  // its key in the managed general settings
};
// In the order the quiet installation reads them.
inline constexpr SwitchKey kSwitchKeys[] = {
    {argNameAnalytics, "share_analytics_enabled"}, {argNameKestrinAutoStart, "KestrinAutoStart"},
    {argNameAutoupdate, "auto_update_enabled"},    {argNameSSO, "sso_enabled"},
    {argNameTravex, "travex_enabled"},             {argNameKestrinApp, "kestrinapp"},
};

class InstallerCore {
 public:
  enum class SettingsFile { ManagedGeneralSettings, AnalyticsOptIn };
  // The package manager's exit status; -1 when it never started.
  using Completion = std::function<void(int status)>;

  InstallerCore(SettingsFile kind, SetupEnvironment environment, PackageManager& packageManager, SetupLog log);

  // Switch name -> boolean (managed settings), or "analytics" -> boolean (opt-in file;
  // empty when the user was not asked).
  plist::Dictionary& settings() { return settings_; }

  // The package "CorvMgr.deb" in `folder`. A missing package calls the completion with -1
  // and returns false.
  bool install(const std::filesystem::path& folder, Completion onInstallDone);
  // true when the package manager was started: the completion then runs once when it
  // ends. A refused package (see StagedPackage) calls the completion with -1 and returns
  // false; nothing is written then.
  bool installBrivelWithPackage(const std::filesystem::path& package);
  bool installBrivelWithPackage(const std::filesystem::path& package, Completion onInstallDone) {
    onInstallDone_ = std::move(onInstallDone);
    return installBrivelWithPackage(package);
  }

  // The two halves of installBrivelWithPackage: the checked copy of the package (a refusal
  // is logged), then the start of the package manager on it; the settings file is written
  // once the package manager has ended with success, before the completion runs.
  plist::Result<std::shared_ptr<StagedPackage>> checkPackage(const std::filesystem::path& package);
  bool installCheckedPackage(std::shared_ptr<StagedPackage> staged);
  bool installCheckedPackage(std::shared_ptr<StagedPackage> staged, Completion onInstallDone) {
    onInstallDone_ = std::move(onInstallDone);
    return installCheckedPackage(std::move(staged));
  }

  // The managed general settings as XML ("" when they cannot be serialised).
  std::string configStringFromSettings() const;
  // Back to the defaults of an unmanaged installation, when a managed file exists.
  void restoreGlobalSettingsToDefault();

  const SetupEnvironment& environment() const { return environment_; }

 private:
  void writeSettingsFile();
  void fail();

  SettingsFile kind_;
  SetupEnvironment environment_;
  PackageManager& packageManager_;
  SetupLog log_;
  plist::Dictionary settings_;
  Completion onInstallDone_;
};

}  // namespace setup
