// The install helper as a process, unprivileged on a throwaway root with the recording
// package manager: the fake elevation of the interactive installer's tests.

#include "Mac/CorvBrivel Main Installer/InstallHelper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "Mac/CorvBrivel Main Installer/InstallerCore.h"
#include "Mac/CorvBrivel Main Installer/tests/SetupFixtures.h"
#include "Platform/plist/File.h"

namespace setup {
namespace {

using testing::makePackage;
using testing::readText;
using testing::TempRoot;

struct HelperRun {
  int status;
  std::string recordedArguments;
};

// The settings reach the helper through the environment it inherits, so they are set before the
// launch and unset after it. A PKEXEC_UID left behind would make the next run look elevated.
HelperRun runHelper(const TempRoot& root, const std::vector<std::string>& arguments, int packageManagerStatus,
                    const char* pkexecUid = nullptr) {
  const std::string log = (root / "package-manager.log").string();
  ::setenv("CORV_SETUP_ROOT", root.path().c_str(), 1);
  ::setenv("CORV_SETUP_PACKAGE_MANAGER", CORV_FAKE_PACKAGE_MANAGER, 1);
  ::setenv("CORV_FAKE_PM_LOG", log.c_str(), 1);
  ::setenv("CORV_FAKE_PM_STATUS", std::to_string(packageManagerStatus).c_str(), 1);
  if (pkexecUid) ::setenv("PKEXEC_UID", pkexecUid, 1);
  std::vector<std::string> argv = {CORV_INSTALL_HELPER};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  CommandOutput out = runAndRead(argv);
  for (const char* name : {"CORV_SETUP_ROOT", "CORV_SETUP_PACKAGE_MANAGER", "CORV_FAKE_PM_LOG", "CORV_FAKE_PM_STATUS",
                           "PKEXEC_UID"}) {
    ::unsetenv(name);
  }
  // The refusal tests compare this text with "" to show that the package manager was not called.
  return {out.status, readText(log)};
}

TEST(InstallHelper, ArgumentsRoundTripAndBadOnesAreRefused) {
  // Not asked has to survive as a third state: if nullopt came back as false, the helper would
  // record a refusal the user did not give.
  for (std::optional<bool> analytics : {std::optional<bool>(), std::optional<bool>(true), std::optional<bool>(false)}) {
    InstallHelperRequest request{"/home/made-up/Downloads/CorvMgr.deb", analytics};
    auto parsed = parseInstallHelperArguments(installHelperArguments(request));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->package, request.package);
    EXPECT_EQ(parsed->analytics, analytics);
  }
  // In order: nothing at all, no analytics answer, an unknown answer, a name without its value, a
  // repeated package, and an option the parser does not know.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"--package", "/x/CorvMgr.deb"},
      {"--package", "/x/CorvMgr.deb", "--analytics", "maybe"},
      {"--package", "/x/CorvMgr.deb", "--analytics"},
      {"--package", "/x/CorvMgr.deb", "--analytics", "yes", "--package", "/y/CorvMgr.deb"},
      {"--root", "/tmp", "--package", "/x/CorvMgr.deb", "--analytics", "yes"},
  };
  for (const auto& arguments : bad) EXPECT_FALSE(parseInstallHelperArguments(arguments)) << ::testing::PrintToString(arguments);
}

TEST(InstallHelper, WritesTheOptInFileResetsManagedSettingsAndInstalls) {
  struct Case {
    const char* answer;
    plist::Dictionary optIn;
    int packageManagerStatus;
  } cases[] = {
      {"yes", {{"analytics", true}}, 0},
      {"no", {{"analytics", false}}, 3},
      {"unasked", {}, 0},
  };
  for (const Case& c : cases) {
    TempRoot root;
    makePackage(root / "home/made-up/CorvMgr.deb", "corvmgr");
    // The file starts with silent mode on, so the reset is visible. The kestrinapp key is one the
    // reset does not touch, and it shows that the rest of the dictionary is kept.
    testing::writeText(root / kManagedSettingsFile,
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                       "<key>silent_mode_enabled</key><true/><key>kestrinapp</key><false/></dict></plist>\n");
    HelperRun run = runHelper(root, {"--package", (root / "home/made-up/CorvMgr.deb").string(), "--analytics", c.answer},
                              c.packageManagerStatus);
    EXPECT_EQ(run.status, c.packageManagerStatus) << c.answer;
    // Arguments are recorded one to a line. Only the two ends are matched, because the folder
    // between the leading slash and the file name is the helper's choice and not the path passed
    // in.
    EXPECT_THAT(run.recordedArguments, ::testing::StartsWith("install\n--yes\n/")) << c.answer;
    EXPECT_THAT(run.recordedArguments, ::testing::EndsWith("/CorvMgr.deb\n")) << c.answer;

    auto optIn = plist::readPropertyListFile(root / kAnalyticsOptInFile);
    ASSERT_TRUE(optIn && optIn->isDict()) << c.answer;
    EXPECT_EQ(*optIn->asDict(), c.optIn) << c.answer;
    // Other users can read the file and enter its folder, but only the owner can write to either.
    EXPECT_EQ(testing::modeOf(root / kAnalyticsOptInFile), 0644u);
    EXPECT_EQ(testing::modeOf((root / kAnalyticsOptInFile).parent_path()), 0755u);

    auto managed = plist::readPropertyListFile(root / kManagedSettingsFile);
    ASSERT_TRUE(managed && managed->isDict());
    // The default is true, so a key that went missing fails here just as an unchanged one does.
    EXPECT_FALSE(managed->asDict()->getBool("silent_mode_enabled", true)) << c.answer;
    EXPECT_TRUE(managed->asDict()->contains("kestrinapp")) << c.answer;
  }
}

TEST(InstallHelper, RefusesAnotherPackageAndOverridesUnderPkexec) {
  TempRoot root;
  // The file name is the expected one and only the package name inside differs, so a check of the
  // file name alone would let this through.
  makePackage(root / "home/made-up/intruder/CorvMgr.deb", "made-up-intruder");
  HelperRun intruder =
      runHelper(root, {"--package", (root / "home/made-up/intruder/CorvMgr.deb").string(), "--analytics", "yes"}, 0);
  EXPECT_EQ(intruder.status, 1);
  EXPECT_EQ(intruder.recordedArguments, "");

  makePackage(root / "home/made-up/CorvMgr.deb", "corvmgr");
  // The package is now the right one, and the run differs from an accepted one by PKEXEC_UID. The
  // refusal therefore comes from root and package manager overrides being set under pkexec.
  HelperRun elevated =
      runHelper(root, {"--package", (root / "home/made-up/CorvMgr.deb").string(), "--analytics", "yes"}, 0, "1000");
  EXPECT_EQ(elevated.status, 1);
  EXPECT_EQ(elevated.recordedArguments, "");
  // A refusal must leave no trace: neither a package manager call nor an opt-in file.
  EXPECT_FALSE(std::filesystem::exists(root / kAnalyticsOptInFile));

  // A name without its value is a usage error with its own status, 2, which callers can tell from
  // the 1 of a refused package.
  HelperRun usage = runHelper(root, {"--package"}, 0);
  EXPECT_EQ(usage.status, kHelperUsageStatus);
}

}  // namespace
}  // namespace setup
