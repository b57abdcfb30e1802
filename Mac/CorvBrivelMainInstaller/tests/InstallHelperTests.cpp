// The install helper as a process, unprivileged on a throwaway root with the recording
// package manager: the fake elevation of the interactive installer's tests.

#include "Mac/CorvBrivelMainInstaller/InstallHelper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>

#include "CORVAnalytics/CORVAnalytics.h"
#include "Mac/CorvBrivelMainInstaller/InstallerCore.h"
#include "Mac/CorvBrivelMainInstaller/tests/SetupFixtures.h"
#include "Platform/ipc/InProcessNotificationCenter.h"
#include "Platform/plist/File.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace setup {
namespace {

using testing::makePackage;
using testing::makeSignedPackage;
using testing::readText;
using testing::TempRoot;
namespace fs = std::filesystem;

struct HelperRun {
  int status;
  std::string recordedArguments;
  std::string output;  // standard output and error
};

HelperRun runHelper(const TempRoot& root, const std::vector<std::string>& arguments, int packageManagerStatus,
                    const char* pkexecUid = nullptr) {
  const std::string log = (root / "package-manager.log").string();
  ::setenv("CORV_SETUP_ROOT", root.path().c_str(), 1);
  ::setenv("CORV_SETUP_PACKAGE_MANAGER", CORV_FAKE_PACKAGE_MANAGER, 1);
  ::setenv("CORV_FAKE_PM_LOG", log.c_str(), 1);
  ::setenv("CORV_FAKE_PM_STATUS", std::to_string(packageManagerStatus).c_str(), 1);
  if (pkexecUid) ::setenv("PKEXEC_UID", pkexecUid, 1);
  std::vector<std::string> argv = {"/bin/sh", "-c", "unset SUDO_UID; exec \"$0\" \"$@\" 2>&1", CORV_INSTALL_HELPER};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  CommandOutput out = runAndRead(argv);
  for (const char* name : {"CORV_SETUP_ROOT", "CORV_SETUP_PACKAGE_MANAGER", "CORV_FAKE_PM_LOG", "CORV_FAKE_PM_STATUS",
                           "PKEXEC_UID"}) {
    ::unsetenv(name);
  }
  return {out.status, readText(log), out.output};
}

TEST(InstallHelper, ArgumentsRoundTripAndBadOnesAreRefused) {
  for (std::optional<bool> analytics : {std::optional<bool>(), std::optional<bool>(true), std::optional<bool>(false)}) {
    InstallHelperRequest request{"/home/made-up/Downloads/CorvMgr.deb", analytics};
    auto parsed = parseInstallHelperArguments(installHelperArguments(request));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->package, request.package);
    EXPECT_EQ(parsed->analytics, analytics);
  }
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

// The answer and the reset of the managed settings follow a successful installation; one
// the package manager refuses (a downgrade apt will not do ends with 100) leaves both files
// as they were.
TEST(InstallHelper, WritesTheOptInFileAndResetsManagedSettingsOnceInstalled) {
  struct Case {
    const char* answer;
    plist::Dictionary optIn;
    int packageManagerStatus;
  } cases[] = {
      {"yes", {{"analytics", true}}, 0},
      {"no", {{"analytics", false}}, 0},
      {"unasked", {}, 0},
      {"yes", {{"analytics", true}}, 100},
      {"no", {{"analytics", false}}, 3},
  };
  const auto key = testing::buildSigningKey();
  if (!key) GTEST_SKIP() << testing::kNoBuildSigningKey;
  const std::string earlierAnswer =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
      "<key>analytics</key><false/><key>earlier</key><true/></dict></plist>\n";
  const std::string earlierManaged =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
      "<key>silent_mode_enabled</key><true/><key>kestrinapp</key><false/></dict></plist>\n";
  for (const Case& c : cases) {
    const std::string what = std::string(c.answer) + ", package manager " + std::to_string(c.packageManagerStatus);
    SCOPED_TRACE(what);
    TempRoot root;
    makeSignedPackage(root / "home/made-up/CorvMgr.deb", "corvmgr", *key);
    testing::writeText(root / kManagedSettingsFile, earlierManaged);
    testing::writeText(root / analyticsOptInFile(), earlierAnswer);
    HelperRun run = runHelper(root, {"--package", (root / "home/made-up/CorvMgr.deb").string(), "--analytics", c.answer},
                              c.packageManagerStatus);
    EXPECT_EQ(run.status, c.packageManagerStatus);
    EXPECT_THAT(run.recordedArguments, ::testing::StartsWith("install\n--yes\n/"));
    EXPECT_THAT(run.recordedArguments, ::testing::EndsWith("/CorvMgr.deb\n"));

    if (c.packageManagerStatus != 0) {
      EXPECT_EQ(readText(root / analyticsOptInFile()), earlierAnswer);
      EXPECT_EQ(readText(root / kManagedSettingsFile), earlierManaged);
      continue;
    }
    auto optIn = plist::readPropertyListFile(root / analyticsOptInFile());
    ASSERT_TRUE(optIn && optIn->isDict());
    EXPECT_EQ(*optIn->asDict(), c.optIn);
    EXPECT_EQ(testing::modeOf(root / analyticsOptInFile()), 0644u);
    EXPECT_EQ(testing::modeOf((root / analyticsOptInFile()).parent_path()), 0755u);

    auto managed = plist::readPropertyListFile(root / kManagedSettingsFile);
    ASSERT_TRUE(managed && managed->isDict());
    EXPECT_FALSE(managed->asDict()->getBool("silent_mode_enabled", true));
    EXPECT_TRUE(managed->asDict()->contains("kestrinapp"));
  }
}

TEST(InstallHelper, RefusesAnotherPackageAndOverridesUnderPkexec) {
  TempRoot root;
  const auto key = testing::buildSigningKey();
  if (!key) GTEST_SKIP() << testing::kNoBuildSigningKey;
  makeSignedPackage(root / "home/made-up/intruder/CorvMgr.deb", "made-up-intruder", *key);
  HelperRun intruder =
      runHelper(root, {"--package", (root / "home/made-up/intruder/CorvMgr.deb").string(), "--analytics", "yes"}, 0);
  EXPECT_EQ(intruder.status, 1);
  EXPECT_EQ(intruder.recordedArguments, "");

  makeSignedPackage(root / "home/made-up/CorvMgr.deb", "corvmgr", *key);
  HelperRun elevated =
      runHelper(root, {"--package", (root / "home/made-up/CorvMgr.deb").string(), "--analytics", "yes"}, 0, "1000");
  EXPECT_EQ(elevated.status, 1);
  EXPECT_EQ(elevated.recordedArguments, "");
  EXPECT_FALSE(std::filesystem::exists(root / analyticsOptInFile()));

  HelperRun usage = runHelper(root, {"--package"}, 0);
  EXPECT_EQ(usage.status, kHelperUsageStatus);
}

// Every file below a folder with its mode and contents, to show that nothing changed.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator(); ++it) {
    const std::string mode = std::to_string(testing::modeOf(it->path()));
    files[fs::relative(it->path(), folder).string()] =
        mode + (it->is_regular_file() && !it->is_symlink() ? " " + readText(it->path()) : "");
  }
  return files;
}

// A package the helper must not install as root: it says why, starts nothing and leaves
// the machine's settings under /etc/corvane as they were.
TEST(InstallHelper, RefusesALinkedForeignOrUnsignedPackageAndChangesNothing) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& package, const corv::testing::SigningKey& key)> spoil;
    const char* message;
    bool needsRoot = false;
  } cases[] = {
      {"symbolic link",
       [](const fs::path& package, const corv::testing::SigningKey&) {
         const fs::path elsewhere = package.parent_path() / "elsewhere.deb";
         fs::rename(package, elsewhere);
         fs::create_symlink(elsewhere, package);
       },
       "it is a symbolic link"},
      {"another user's file",
       [](const fs::path& package, const corv::testing::SigningKey&) {
         ASSERT_EQ(::chown(package.c_str(), 4321, 4321), 0);
       },
       "it belongs to user 4321", true},
      {"no signature", [](const fs::path& package, const corv::testing::SigningKey&) { fs::remove(package.string() + ".sigx"); },
       "no signature"},
      {"signed with another key",
       [](const fs::path& package, const corv::testing::SigningKey&) {
         corv::testing::SigningKey other;
         testing::writeText(package.string() + ".sigx", other.sign(readText(package)));
       },
       "does not verify with the suite's key"},
      {"changed after signing",
       [](const fs::path& package, const corv::testing::SigningKey&) { std::ofstream(package, std::ios::app) << "x"; },
       "does not verify with the suite's key"},
      {"a folder",
       [](const fs::path& package, const corv::testing::SigningKey&) {
         fs::remove(package);
         fs::create_directory(package);
       },
       "not a regular file"},
  };
  const auto key = testing::buildSigningKey();
  if (!key) GTEST_SKIP() << testing::kNoBuildSigningKey;
  std::vector<std::string> unchecked;
  for (const Case& c : cases) {
    if (c.needsRoot && ::geteuid() != 0) {
      unchecked.push_back(c.name);
      continue;
    }
    TempRoot root;
    const fs::path package = root / "home/made-up/CorvMgr.deb";
    makeSignedPackage(package, "corvmgr", *key);
    testing::writeText(root / kManagedSettingsFile,
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                       "<key>silent_mode_enabled</key><true/></dict></plist>\n");
    testing::writeText(root / analyticsOptInFile(), "<plist version=\"1.0\"><dict/></plist>\n");
    c.spoil(package, *key);
    const auto before = snapshot(root / "etc/corvane");

    HelperRun run = runHelper(root, {"--package", package.string(), "--analytics", "yes"}, 0);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_THAT(run.output, ::testing::HasSubstr(c.message)) << c.name;
    EXPECT_EQ(run.recordedArguments, "") << c.name << ": the package manager ran";
    EXPECT_EQ(snapshot(root / "etc/corvane"), before) << c.name;
    EXPECT_EQ(snapshot(root / "var/tmp"), (std::map<std::string, std::string>{})) << c.name << ": a copy was left";
  }
  if (!unchecked.empty()) GTEST_SKIP() << "not run as root, so not checked: " << ::testing::PrintToString(unchecked);
}

// The installer's answer, as the helper writes it, is what the analytics framework
// decides by for a user who never chose himself.
TEST(InstallHelper, TheAnalyticsAnswerIsTheFrameworksOptIn) {
  if (::geteuid() != 0) GTEST_SKIP() << "not run as root: the framework trusts only a master file of root's";
  struct Probe : corv::CORVAnalytics {
    explicit Probe(const Environment& environment) : CORVAnalytics(environment) {}
  };
  struct Case {
    const char* answer;
    bool enabled;
  } cases[] = {{"yes", true}, {"no", false}, {"unasked", false}};
  const auto key = testing::buildSigningKey();
  if (!key) GTEST_SKIP() << testing::kNoBuildSigningKey;
  for (const Case& c : cases) {
    TempRoot root;
    makeSignedPackage(root / "home/made-up/CorvMgr.deb", "corvmgr", *key);
    HelperRun run = runHelper(root, {"--package", (root / "home/made-up/CorvMgr.deb").string(), "--analytics", c.answer}, 0);
    ASSERT_EQ(run.status, 0) << c.answer << run.output;

    corv::CORVAnalyticsSettings settings;
    settings.groupId = corv::CORVAnalyticsBuildGroupID();
    settings.configHome = root / "home/made-up/.config";
    settings.masterOptInFolder = root.path() / settings.masterOptInFolder.relative_path();
    runloop::ManualRunLoop loop;
    ipc::InProcessNotificationCenter center;
    Probe analytics({settings, &loop, &center});
    EXPECT_EQ(analytics.analyticsEnabled(), c.enabled) << c.answer;
  }
}

}  // namespace
}  // namespace setup
