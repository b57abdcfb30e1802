// The uninstall helper as a process, unprivileged with the recording package manager, and
// the whole uninstaller sequence over it (pkexec left out: the fake elevation).

#include "Mac/Uninstaller/UninstallHelper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "Mac/CorvBrivelMainInstaller/CommandOutput.h"
#include "Mac/CorvBrivelMainInstaller/tests/SetupFixtures.h"
#include "Mac/Uninstaller/UninstallerApplicationDelegate.h"
#include "Mac/Uninstaller/tests/UninstallerDoubles.h"
#include "Platform/ipc/InProcessNotificationCenter.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace setup {
namespace {

using namespace std::chrono_literals;
using testing::readText;
using testing::TempRoot;

// Empty when the user id has no entry; the helper then refuses its arguments.
std::string currentUserName() {
  const passwd* user = ::getpwuid(::getuid());
  return user ? user->pw_name : "";
}

// Sets the helper's test environment for the life of the object.
struct HelperEnvironment {
  // The helper inherits these variables from the test process. They make it run the fake package
  // manager, which writes its arguments to the log and ends with the given status. Without a
  // pkexecUid the variable is not set here.
  HelperEnvironment(const TempRoot& root, int status, const char* pkexecUid = nullptr) : log(root / "pm.log") {
    ::setenv("CORV_SETUP_PACKAGE_MANAGER", CORV_FAKE_PACKAGE_MANAGER, 1);
    ::setenv("CORV_FAKE_PM_LOG", log.c_str(), 1);
    ::setenv("CORV_FAKE_PM_STATUS", std::to_string(status).c_str(), 1);
    if (pkexecUid) ::setenv("PKEXEC_UID", pkexecUid, 1);
  }
  // PKEXEC_UID is cleared even when this object did not set it, so one case's caller cannot leak
  // into the next.
  ~HelperEnvironment() {
    for (const char* name : {"CORV_SETUP_PACKAGE_MANAGER", "CORV_FAKE_PM_LOG", "CORV_FAKE_PM_STATUS", "PKEXEC_UID"}) {
      ::unsetenv(name);
    }
  }
  // One argument to a line. The refusal test expects an empty text here as the sign that the
  // package manager was not started.
  std::string recorded() const { return readText(log); }
  std::filesystem::path log;
};

int runHelper(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {CORV_UNINSTALL_HELPER};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return runAndRead(argv).status;
}

// The bad lists are, in turn: nothing at all, an empty name, the context left out, another last
// word, one word too many, and the right words in the wrong order.
TEST(UninstallHelper, TakesExactlyItsArguments) {
  EXPECT_EQ(parseUninstallHelperArguments(uninstallHelperArguments("made-up-user")).valueOr("?"), "made-up-user");
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"--user", "", "--uninstall", "--context", "uninstall"},
      {"--user", "made-up-user", "--uninstall"},
      {"--user", "made-up-user", "--uninstall", "--context", "install"},
      {"--user", "made-up-user", "--uninstall", "--context", "uninstall", "--root"},
      {"--uninstall", "--user", "made-up-user", "--context", "uninstall"},
  };
  for (const auto& arguments : bad) EXPECT_FALSE(parseUninstallHelperArguments(arguments)) << ::testing::PrintToString(arguments);
}

// 100 is neither of the helper's own codes, 1 and 2, so getting it back shows that the package
// manager's status is passed on unchanged.
TEST(UninstallHelper, RemovesTheSuitesPackageWithThePackageManagersStatus) {
  for (int status : {0, 100}) {
    TempRoot root;
    HelperEnvironment environment(root, status);
    EXPECT_EQ(runHelper(uninstallHelperArguments(currentUserName())), status);
    EXPECT_EQ(environment.recorded(), "remove\n--yes\ncorvmgr\n");
  }
}

TEST(UninstallHelper, RefusesUnknownUsersOthersNamesAndOverridesUnderPkexec) {
  TempRoot root;
  struct Case {
    const char* name;
    std::string user;
    const char* pkexecUid;
    int status;
  } cases[] = {
      {"unknown user", "made-up-nobody-here", nullptr, kUninstallUsageStatus},
      {"another user than pkexec's caller", currentUserName(), "65533", kUninstallUsageStatus},
      {"override under pkexec", currentUserName(), nullptr, 1},
  };
  for (const Case& c : cases) {
    const std::string uid = std::to_string(::getuid());
    // The override case names no uid but expects 1, so it gets the test user's own. The name check
    // then passes and the refusal comes from the environment's override instead. The unknown user
    // expects 2 and runs with the variable unset.
    HelperEnvironment environment(root, 0, c.pkexecUid ? c.pkexecUid : (c.status == 1 ? uid.c_str() : nullptr));
    EXPECT_EQ(runHelper(uninstallHelperArguments(c.user)), c.status) << c.name;
    EXPECT_EQ(environment.recorded(), "") << c.name;
  }
}

// Time is simulated but the helper is a real process, so this covers the sequence, the argument
// list and the helper together.
TEST(UninstallerWithFakeElevation, RemovesThePackageAndReportsSuccess) {
  TempRoot root;
  HelperEnvironment environment(root, 0);
  runloop::ManualRunLoop loop;
  ipc::InProcessNotificationCenter notifications;
  testing::RecordingAlerts alerts;
  testing::RecordingCommands commands;
  SpawningCommandRunner spawner;
  commands.onRun = [&](const std::vector<std::string>& argv) {
    // Answered here without spawning, so the test leaves the user's real services alone.
    if (argv[0] != "/usr/bin/pkexec") return 0;  // the agent's stop
    // Dropping argv[0] starts the helper directly as the test user. PKEXEC_UID is not set here, so
    // the caller comparison is skipped.
    return spawner.run(std::vector<std::string>(argv.begin() + 1, argv.end()));
  };
  UninstallerSettings settings;
  settings.agentBinary = root / "usr/lib/corvane/CorvMgrDaemon";
  settings.driverPath = root / "usr/lib/corvane/CorvBrivelDriver";
  settings.uninstallHelper = CORV_UNINSTALL_HELPER;
  settings.userName = currentUserName();
  settings.home = root / "home";
  // Just the agent's file is written; with no driver file the run must end in SuccessfulNoReboot.
  testing::writeText(settings.agentBinary, "agent");
  bool quit = false;
  UninstallerApplicationDelegate delegate(loop, notifications, settings, corv::BrandDomains{}, alerts, commands,
                                          nullptr, [&] { quit = true; });
  delegate.applicationDidFinishLaunching();
  // The steps take 250 + 250 + 3000 = 3500 ms, within the 4000 ms advanced. Without a power-cycle
  // window there is no grace period to add.
  loop.advance(1s + UninstallerApplicationDelegate::kAnnouncementTime);
  EXPECT_EQ(environment.recorded(), "remove\n--yes\ncorvmgr\n");
  EXPECT_EQ(alerts.shown, (std::vector<UninstallerAlert>{UninstallerAlert::ConfirmUninstall,
                                                         UninstallerAlert::SuccessfulNoReboot}));
  EXPECT_TRUE(quit);
}

}  // namespace
}  // namespace setup
