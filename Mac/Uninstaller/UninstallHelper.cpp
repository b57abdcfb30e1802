/*
 * Turns one fixed command line into a package removal and passes the package manager's result on
 * as its own. The arguments are parsed first, then the user is looked up and compared with
 * pkexec's caller, and after that the setup environment supplies the removal command. A run loop
 * then blocks the process until the exit callback stops it.
 */
#include "Mac/Uninstaller/UninstallHelper.h"

#include <pwd.h>

#include <cstdlib>

#include "Mac/SetupCommon/PackageManager.h"
#include "Mac/SetupCommon/SetupEnvironment.h"
#include "Mac/SetupCommon/SetupLog.h"
#include "Platform/runloop/AsioRunLoop.h"

namespace setup {

// The uninstaller sends this list and the parser compares against it, so both sides change
// together.
std::vector<std::string> uninstallHelperArguments(const std::string& userName) {
  return {"--user", userName, "--uninstall", "--context", "uninstall"};
}

plist::Result<std::string> parseUninstallHelperArguments(const std::vector<std::string>& arguments) {
  // Rebuilding the list from the name checks the fixed words and their order in one comparison.
  // The size is tested first because elements 0 and 1 are read.
  if (arguments.size() != 5 || arguments[0] != "--user" || arguments[1].empty() ||
      uninstallHelperArguments(arguments[1]) != arguments) {
    return plist::Error{"usage: --user <name> --uninstall --context uninstall"};
  }
  return arguments[1];
}

int runUninstallHelper(const std::vector<std::string>& arguments) {
  const SetupLog log = SetupLog::standard();
  auto userName = parseUninstallHelperArguments(arguments);
  if (!userName) {
    log.toConsole("corvane-uninstall-helper: " + userName.error());
    return kUninstallUsageStatus;
  }
  const passwd* user = ::getpwnam(userName->c_str());
  if (!user) {
    log.toSystem("corvane-uninstall-helper: no user " + *userName);
    return kUninstallUsageStatus;
  }
  // Through pkexec the name must be the caller's own.
  if (const char* caller = std::getenv(kPkexecUidVariable); caller && std::to_string(user->pw_uid) != caller) {
    log.toSystem("corvane-uninstall-helper: refusing user " + *userName + " for caller uid " + caller);
    return kUninstallUsageStatus;
  }
  auto environment = SetupEnvironment::fromEnvironment();
  if (!environment) {
    log.toSystem("corvane-uninstall-helper: " + environment.error());
    return 1;
  }
  std::vector<std::string> argv = environment->removeCommand;
  // The name goes last, after the command's own words, as in remove, --yes, corvmgr.
  argv.push_back(kSuitePackageName);
  log.toSystem("corvane-uninstall-helper: removing " + std::string(kSuitePackageName) + " for " + *userName);

  runloop::AsioRunLoop loop;
  SpawnedPackageManager packageManager(loop);
  // The callback sets this before it stops the loop, so it holds the real status once run()
  // returns.
  int exitStatus = 1;
  if (!packageManager.start(argv, [&](int status) {
        exitStatus = status;
        loop.stop();
      })) {
    log.toSystem("corvane-uninstall-helper: cannot start " + argv[0]);
    return 1;
  }
  loop.run();
  return exitStatus;
}

}  // namespace setup
