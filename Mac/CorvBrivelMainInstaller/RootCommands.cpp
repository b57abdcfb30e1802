#include "Mac/CorvBrivelMainInstaller/RootCommands.h"

#include <filesystem>

#include "Mac/CorvBrivelMainInstaller/InstallHelper.h"
#include "Mac/CorvBrivelMainInstaller/InstallerCore.h"
#include "Mac/CorvBrivelMainInstaller/QuietInstallation.h"
#include "Platform/runloop/AsioRunLoop.h"

namespace setup {
namespace {

std::filesystem::path programFolder() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
}

}  // namespace

int runQuietInstaller(const std::vector<std::string>& arguments) {
  const SetupLog log = SetupLog::standard();
  auto environment = SetupEnvironment::fromEnvironment();
  if (!environment) {
    log.toSystem("CorvBrivel Installer: " + environment.error());
    return 1;
  }
  runloop::AsioRunLoop loop;
  SpawnedPackageManager packageManager(loop);
  InstallerCore core(InstallerCore::SettingsFile::ManagedGeneralSettings, *environment, packageManager, log);
  int exitStatus = 1;
  QuietInstallation quiet(loop, core, log, [&](int status) {
    exitStatus = status;
    loop.stop();
  });
  quiet.start(arguments, programFolder());
  loop.run();
  return exitStatus;
}

int runInstallHelper(const std::vector<std::string>& arguments) {
  const SetupLog log = SetupLog::standard();
  auto request = parseInstallHelperArguments(arguments);
  if (!request) {
    log.toConsole("corvane-install-helper: " + request.error());
    return kHelperUsageStatus;
  }
  auto environment = SetupEnvironment::fromEnvironment();
  if (!environment) {
    log.toSystem("corvane-install-helper: " + environment.error());
    return 1;
  }
  runloop::AsioRunLoop loop;
  SpawnedPackageManager packageManager(loop);
  InstallerCore core(InstallerCore::SettingsFile::AnalyticsOptIn, *environment, packageManager, log);
  if (request->analytics) core.settings().set(analyticsSettingsKey, *request->analytics);
  // The package first: a refused one leaves every setting as it was. The answer and the
  // reset of the managed settings follow a successful installation only.
  auto staged = core.checkPackage(request->package);
  if (!staged) return 1;
  int exitStatus = 1;
  const bool started = core.installCheckedPackage(*staged, [&](int status) {
    exitStatus = status < 0 ? 1 : status;
    if (status == 0) {
      InstallerCore managed(InstallerCore::SettingsFile::ManagedGeneralSettings, core.environment(), packageManager,
                            log);
      managed.restoreGlobalSettingsToDefault();
    }
    loop.stop();
  });
  if (!started) return 1;
  loop.run();
  return exitStatus;
}

}  // namespace setup
