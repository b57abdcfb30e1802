/*
 * Checks a package, starts the package manager on the staged copy and, after a successful end,
 * writes the settings file for this kind of installation. Control comes back through the callback
 * handed to the package manager, which uses this object, so the object must outlive a running
 * installation. The settings have to be filled in before the package manager ends, since the file
 * is built from them at that point. Failures before the start reach the completion as -1.
 */
#include "Mac/CorvBrivelMainInstaller/InstallerCore.h"

#include "CORVAnalytics/CORVAnalyticsSettings.h"
#include "Mac/CorvBrivelMainInstaller/RootFiles.h"
#include "Platform/plist/File.h"
#include "Platform/plist/PropertyList.h"

namespace setup {
namespace fs = std::filesystem;

namespace {

// Leaves out the program itself: {"/bin/tool", "install", "--yes"} gives ("install", "--yes").
std::string describeArguments(const std::vector<std::string>& argv) {
  std::string text = "(";
  for (size_t i = 1; i < argv.size(); ++i) text += (i > 1 ? ", \"" : "\"") + argv[i] + "\"";
  return text + ")";
}

// This is a view without a copy, so the string must outlive its use.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

// The leading slash is removed because joining a root folder with an absolute path would discard
// the root.
fs::path analyticsOptInFile() {
  corv::CORVAnalyticsSettings framework;
  framework.groupId = corv::CORVAnalyticsBuildGroupID();
  return corv::CORVAnalyticsMasterOptInPath(framework)->relative_path();
}

InstallerCore::InstallerCore(SettingsFile kind, SetupEnvironment environment, PackageManager& packageManager,
                             SetupLog log)
    : kind_(kind), environment_(std::move(environment)), packageManager_(packageManager), log_(std::move(log)) {}

bool InstallerCore::install(const fs::path& folder, Completion onInstallDone) {
  onInstallDone_ = std::move(onInstallDone);
  const fs::path package = folder / kSuitePackageFileName;
  std::error_code ec;
  // With the error code, a path that cannot be examined counts as a missing package instead of
  // throwing.
  if (!fs::is_regular_file(package, ec)) {
    log_.toSystem("CorvBrivel Installer: no package at " + package.string());
    fail();
    return false;
  }
  return installBrivelWithPackage(package);
}

void InstallerCore::fail() {
  if (onInstallDone_) onInstallDone_(-1);
}

bool InstallerCore::installBrivelWithPackage(const fs::path& package) {
  auto staged = checkPackage(package);
  // A refusal has already been logged and reported by checkPackage, so calling fail() here would
  // run the completion twice.
  return staged && installCheckedPackage(*staged);
}

plist::Result<std::shared_ptr<StagedPackage>> InstallerCore::checkPackage(const fs::path& package) {
  auto staged = StagedPackage::stage(package, environment_);
  if (!staged) {
    log_.toSystem("CorvBrivel Installer: " + staged.error());
    log_.toConsole("CorvBrivel Installer: " + staged.error());
    fail();
  }
  // The error is returned as well as reported, so a caller that uses the two halves separately can
  // stop before the second.
  return staged;
}

bool InstallerCore::installCheckedPackage(std::shared_ptr<StagedPackage> staged) {
  std::vector<std::string> argv = environment_.installCommand;
  // The path is read before the pointer is moved into the callback below.
  argv.push_back(staged->path().string());
  log_.toSystem("CorvBrivel Installer: launching " + argv[0] + " " + describeArguments(argv));
  const std::string executable = argv[0];
  // The callback holds the staged package, which keeps its copy alive while the package manager
  // may still be reading it. It is a shared pointer because std::function needs a callable that
  // can be copied.
  const bool started = packageManager_.start(argv, [this, executable, copy = std::move(staged)](int status) {
    log_.toSystem("CorvBrivel Installer: task " + executable + " terminated.");
    // Only an installation that took place changes the settings: one the package manager
    // refused (a downgrade, a broken dependency) leaves them as they were.
    if (status == 0) writeSettingsFile();
    // A settings file that could not be written is only logged: the completion still receives the
    // package manager's own status.
    if (onInstallDone_) {
      log_.toSystem("CorvBrivel Installer: calling onInstallDone handler");
      onInstallDone_(status);
    }
  });
  if (!started) {
    log_.toSystem("CorvBrivel Installer: cannot start " + executable);
    fail();
  }
  return started;
}

std::string InstallerCore::configStringFromSettings() const {
  plist::Dictionary config;
  config.set("silent_mode_enabled", true);
  for (const SwitchKey& entry : kSwitchKeys) {
    // A switch that was not given leaves its key out of the file instead of writing a default.
    // With --sso stored as false, the result is silent_mode_enabled true and sso_enabled false.
    if (const plist::Value* value = settings_.get(entry.switchName)) config.set(entry.settingsKey, *value);
  }
  auto xml = plist::writeXml(plist::Value(config));
  if (!xml) {
    log_.toConsole("CorvMgrInstaller - Failed to construct settings file contents: " + plist::Value(config).describe() +
                   " with error: " + xml.error() + ".");
    return "";
  }
  return *xml;
}

void InstallerCore::writeSettingsFile() {
  RootFile file{environment_.root, kind_ == SettingsFile::ManagedGeneralSettings ? fs::path(kManagedSettingsFile)
                                                                                  : analyticsOptInFile()};
  std::string contents;
  if (kind_ == SettingsFile::ManagedGeneralSettings) {
    contents = configStringFromSettings();
  } else {
    // The opt-in file holds the settings unchanged, so a user who was not asked gets an empty
    // dictionary.
    auto xml = plist::writeXml(plist::Value(settings_));
    contents = xml ? *xml : "";
  }
  if (auto written = writeRootFile(file, bytesOf(contents)); !written) {
    log_.toConsole("CorvMgrInstaller - Failed to write settings file at path: " + fullPath(file).parent_path().string() +
                   ". (" + written.error() + ")");
  }
}

void InstallerCore::restoreGlobalSettingsToDefault() {
  RootFile file{environment_.root, kManagedSettingsFile};
  const fs::path path = fullPath(file);
  std::error_code ec;
  // The status is that of the path itself, so a symbolic link there is refused below and not
  // followed.
  const fs::file_status status = fs::symlink_status(path, ec);
  // Having no managed file is the normal case and is not logged.
  if (!fs::exists(status)) return;
  if (!fs::is_regular_file(status)) {
    log_.toConsole("CorvMgrInstaller - refusing " + path.string() + ": not a regular file");
    return;
  }
  auto read = plist::readPropertyListFile(path);
  if (!read || !read->isDict()) {
    log_.toConsole("CorvMgrInstaller - cannot read " + path.string() + (read ? "" : ": " + read.error()));
    return;
  }
  // Working on a copy of what was read keeps the keys that are not set below, such as kestrinapp.
  plist::Dictionary settings = *read->asDict();
  log_.toConsole(plist::Value(settings).describe());
  settings.set("silent_mode_enabled", false);
  settings.set("share_analytics_enabled", false);
  settings.set("auto_update_enabled", true);
  settings.set("travex_enabled", true);
  settings.set("sso_enabled", true);
  auto xml = plist::writeXml(plist::Value(settings));
  // Nothing has been written at this point, so the existing file stays as it was.
  if (!xml) return;
  if (auto written = writeRootFile(file, bytesOf(*xml)); written) {
    log_.toConsole("File updated successfully");
  } else {
    log_.toConsole("CorvMgrInstaller - " + written.error());
  }
}

}  // namespace setup
