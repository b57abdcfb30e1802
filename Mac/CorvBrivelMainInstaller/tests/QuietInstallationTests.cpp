/*
 * Drives a quiet installation from its arguments to its exit status inside throwaway folders, then
 * checks the settings file, the log lines, the package manager's arguments and the status handed
 * back. QuietRig joins InstallerCore and QuietInstallation to a manual run loop and a recording
 * package manager, so nothing is installed and the 30 second wait passes by advancing the loop. A
 * test places a package, sets the recorder's status and startable, calls run and only then reads
 * what was recorded. The last two tests call StagedPackage directly, with environments of their
 * own, to check signatures and file ownership.
 */
#include "Mac/CorvBrivelMainInstaller/QuietInstallation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include "Mac/CorvBrivelMainInstaller/tests/SetupFixtures.h"
#include "Platform/plist/File.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace setup {
namespace {

using namespace std::chrono_literals;
using testing::makePackage;
using testing::makeSignedPackage;
using testing::RecordingPackageManager;
using testing::TempRoot;

// Members are built from top to bottom and destroyed in reverse, so quiet goes before the core,
// the package manager and the loop it works with. The callbacks capture this, so a rig must stay
// where it was built.
struct QuietRig {
  TempRoot root;
  TempRoot folder;  // where the installer and its package lie
  corv::testing::SigningKey key;
  runloop::ManualRunLoop loop;
  RecordingPackageManager packageManager{loop};
  std::vector<std::string> systemLog;
  std::vector<std::string> consoleLog;
  // Stays empty until QuietInstallation reports its end, which lets a test tell "not finished yet"
  // from a status of 0.
  std::optional<int> exitStatus;
  std::unique_ptr<InstallerCore> core;
  std::unique_ptr<QuietInstallation> quiet;

  QuietRig() {
    SetupEnvironment environment;
    environment.root = root.path();
    // The package files are created by the test process, so its own uid has to be the calling
    // user, or staging would refuse them as another user's.
    environment.callingUser = ::getuid();
    // Nothing has to exist at this path: the recorder stores the argument vector and never
    // launches it.
    environment.installCommand = {"/opt/made-up/pm", "install", "--yes"};
    environment.suiteKey = key.publicKeyPem();
    // The core and the quiet installation share this log, so the two vectors hold the lines of
    // both.
    SetupLog log{[this](const std::string& l) { systemLog.push_back(l); },
                 [this](const std::string& l) { consoleLog.push_back(l); }};
    core = std::make_unique<InstallerCore>(InstallerCore::SettingsFile::ManagedGeneralSettings, environment,
                                           packageManager, log);
    quiet = std::make_unique<QuietInstallation>(loop, *core, log, [this](int status) { exitStatus = status; });
  }

  // Returns once the loop has nothing due. The package manager's completion has run by then, but
  // the 30 second wait is still pending until a test advances the loop.
  void run(const std::vector<std::string>& arguments) {
    quiet->start(arguments, folder.path());
    loop.runUntilIdle();
  }

  void makePackageBeside(const std::string& file, const std::string& name) {
    makeSignedPackage(folder / file, name, key);
  }

  std::filesystem::path managedFile() const { return root / kManagedSettingsFile; }
  // A missing, unreadable or non-dictionary file gives an empty dictionary, so a test fails on its
  // size or keys instead of dereferencing nothing.
  plist::Dictionary managedSettings() const {
    auto read = plist::readPropertyListFile(managedFile());
    return read && read->isDict() ? *read->asDict() : plist::Dictionary{};
  }
};

// The quiet switch counts with or without a locale before it, and its letter case matters:
// "--QUIET" leaves the mode interactive.
TEST(InstallerArguments, ModeTable) {
  struct Case {
    std::vector<std::string> arguments;
    InstallerMode mode;
  } cases[] = {
      {{}, InstallerMode::None},
      {{"en"}, InstallerMode::Interactive},
      {{"ja_JP", "--analytics"}, InstallerMode::Interactive},
      {{"en", "--quiet"}, InstallerMode::Quiet},
      {{"--quiet"}, InstallerMode::Quiet},
      {{"en", "--QUIET"}, InstallerMode::Interactive},
  };
  for (const Case& c : cases) EXPECT_EQ(installerMode(c.arguments), c.mode) << ::testing::PrintToString(c.arguments);
  EXPECT_TRUE(isLocaleIdentifier("en"));
  EXPECT_TRUE(isLocaleIdentifier("zh-Hans_CN"));
  EXPECT_FALSE(isLocaleIdentifier("--quiet"));
  // A slash or dots would let a locale name climb to another folder if it were used in a path.
  EXPECT_FALSE(isLocaleIdentifier("en/../x"));
}

// Each switch names a feature to turn off, so a key is expected to be true unless its switch was
// given: "--analytics" alone would leave share_analytics_enabled false and the other five true.
TEST(QuietInstallation, SwitchesTurnTheirFeaturesOff) {
  const char* keys[] = {"share_analytics_enabled", "KestrinAutoStart", "auto_update_enabled",
                        "sso_enabled",             "travex_enabled",   "kestrinapp"};
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> off;
  } cases[] = {
      {"no switch", {"en", "--quiet"}, {}},
      {"two switches", {"en", "--quiet", "--analytics", "--travex"}, {"share_analytics_enabled", "travex_enabled"}},
      {"quiet as the locale", {"--quiet", "--sso"}, {"sso_enabled"}},
      {"a word after a switch is no value", {"en", "--quiet", "--update", "false"}, {"auto_update_enabled"}},
      {"every switch",
       {"de", "--kestrinapp", "--quiet", "--kestrinautostart", "--update", "--sso", "--travex", "--analytics"},
       {"share_analytics_enabled", "KestrinAutoStart", "auto_update_enabled", "sso_enabled", "travex_enabled",
        "kestrinapp"}},
  };
  for (const Case& c : cases) {
    // A fresh rig for each row, so no settings file from an earlier row can satisfy a later one.
    QuietRig rig;
    rig.makePackageBeside("CorvMgr.deb", "corvmgr");
    rig.run(c.arguments);
    const plist::Dictionary settings = rig.managedSettings();
    // The six feature keys plus silent_mode_enabled; an extra or a missing key fails here.
    EXPECT_EQ(settings.size(), 7u) << c.name;
    EXPECT_TRUE(settings.getBool("silent_mode_enabled", false)) << c.name;
    for (const char* key : keys) {
      const bool off = std::find(c.off.begin(), c.off.end(), key) != c.off.end();
      // Has to stop the test on a missing key, since the next line dereferences the result.
      ASSERT_NE(settings.get(key), nullptr) << c.name << " " << key;
      // Compared as an optional, so a value stored with a type other than boolean fails too,
      // rather than being read as false.
      EXPECT_EQ(settings.get(key)->asBool(), std::optional<bool>(!off)) << c.name << " " << key;
    }
    EXPECT_EQ(testing::modeOf(rig.managedFile()), 0644u);
    EXPECT_EQ(testing::modeOf(rig.managedFile().parent_path()), 0755u);
  }
}

// The configured command comes first and the path of the staged copy is added as the fourth and
// last argument.
TEST(QuietInstallation, RunsThePackageManagerOnACheckedCopyOfThePackageBesideIt) {
  QuietRig rig;
  rig.makePackageBeside("CorvMgr.deb", "corvmgr");
  rig.run({"en", "--quiet"});
  ASSERT_EQ(rig.packageManager.calls.size(), 1u);
  const std::vector<std::string>& argv = rig.packageManager.calls[0];
  ASSERT_EQ(argv.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(argv.begin(), argv.begin() + 3),
            (std::vector<std::string>{"/opt/made-up/pm", "install", "--yes"}));
  EXPECT_TRUE(argv[3].ends_with("/CorvMgr.deb"));
  EXPECT_NE(argv[3], (rig.folder / "CorvMgr.deb").string()) << "the user's file could be swapped after the check";
  // The recorder took both modes inside start, while the copy still existed; after the run there
  // is no file left to ask.
  EXPECT_EQ(rig.packageManager.packageFolderMode, 0700u) << "others could enter the folder of the copy";
  EXPECT_EQ(rig.packageManager.packageMode, 0600u);
  EXPECT_FALSE(std::filesystem::exists(argv[3])) << "the copy is removed once the package manager has ended";
  EXPECT_THAT(rig.systemLog, ::testing::Contains(::testing::HasSubstr("CorvBrivel Installer: launching /opt/made-up/pm")));
}

// The verdict is logged as soon as the outcome is known, the exit status follows 30 seconds later,
// and this holds for failures before the launch as well. The package manager's own status is
// passed on, so 3 ends as 3, while a package that is refused or a command that cannot start ends
// as 1.
TEST(QuietInstallation, EndsThirtySecondsAfterThePackageManagerWithItsStatus) {
  struct Case {
    const char* name;
    const char* packageName;  // nullptr: no package beside the installer
    const char* packageFile;
    bool startable;
    int packageManagerStatus;
    int exitStatus;
    // Means that start was called. It is true for the row that cannot start too, because the
    // recorder notes the arguments before it returns false.
    bool packageManagerRan;
    const char* verdict;
    // Only a successful installation leaves a managed settings file behind.
    bool settingsWritten;
    // The default lets rows leave this field out; only the unsigned row sets it.
    bool signedPackage = true;
  } cases[] = {
      {"success", "corvmgr", "CorvMgr.deb", true, 0, 0, true, "installer returned success.", true},
      {"failure", "corvmgr", "CorvMgr.deb", true, 3, 3, true, "installer returned failure.", false},
      {"no package", nullptr, "CorvMgr.deb", true, 0, 1, false, "installer returned failure.", false},
      {"suffix in other letter case", "corvmgr", "CorvMgr.DEB", true, 0, 1, false, "installer returned failure.", false},
      {"another package", "made-up-intruder", "CorvMgr.deb", true, 0, 1, false, "installer returned failure.", false},
      {"unsigned package", "corvmgr", "CorvMgr.deb", true, 0, 1, false, "installer returned failure.", false, false},
      {"package manager cannot start", "corvmgr", "CorvMgr.deb", false, 0, 1, true, "installer returned failure.", false},
  };
  for (const Case& c : cases) {
    QuietRig rig;
    if (c.packageName && c.signedPackage) rig.makePackageBeside(c.packageFile, c.packageName);
    if (c.packageName && !c.signedPackage) makePackage(rig.folder / c.packageFile, c.packageName);
    // Both have to be set before run, because start reads them when it is called.
    rig.packageManager.status = c.packageManagerStatus;
    rig.packageManager.startable = c.startable;
    rig.run({"en", "--quiet"});
    EXPECT_EQ(!rig.packageManager.calls.empty(), c.packageManagerRan) << c.name;
    EXPECT_THAT(rig.systemLog, ::testing::Contains("CorvBrivel Installer: " + std::string(c.verdict))) << c.name;
    // 29 seconds and then 1 more pin the wait from both sides: a shorter wait fails the first
    // check, a longer one the second.
    rig.loop.advance(29s);
    EXPECT_FALSE(rig.exitStatus) << c.name << ": quit before the 30 seconds";
    rig.loop.advance(1s);
    EXPECT_EQ(rig.exitStatus, std::optional<int>(c.exitStatus)) << c.name;
    EXPECT_EQ(std::filesystem::exists(rig.managedFile()), c.settingsWritten) << c.name;
  }
}

// On a root without a settings file the call must not create one. With a file, five keys start at
// the opposite of their default, such as auto_update_enabled going from false to true, so a key
// that was not restored shows up.
TEST(InstallerCore, RestoringDefaultsKeepsTheOtherKeysAndCreatesNothing) {
  QuietRig rig;
  rig.core->restoreGlobalSettingsToDefault();
  EXPECT_FALSE(std::filesystem::exists(rig.managedFile()));

  plist::Dictionary managed{{"silent_mode_enabled", true},  {"share_analytics_enabled", true},
                            {"KestrinAutoStart", false},    {"auto_update_enabled", false},
                            {"sso_enabled", false},         {"travex_enabled", false},
                            {"kestrinapp", false}};
  // The new root is empty, so the folder of the settings file has to be made before the file can
  // be written.
  std::filesystem::create_directories(rig.managedFile().parent_path());
  ASSERT_TRUE(plist::writePropertyListFile(rig.managedFile(), plist::Value(managed), plist::Format::Xml));
  rig.core->restoreGlobalSettingsToDefault();
  const plist::Dictionary expected{{"silent_mode_enabled", false}, {"share_analytics_enabled", false},
                                   {"KestrinAutoStart", false},    {"auto_update_enabled", true},
                                   {"sso_enabled", true},          {"travex_enabled", true},
                                   {"kestrinapp", false}};
  EXPECT_EQ(rig.managedSettings(), expected);
  EXPECT_THAT(rig.consoleLog, ::testing::Contains("File updated successfully"));
}

// The key the package is checked with is the one the installer carries: a package signed
// with it installs on a root that holds nothing of the suite; without a key the refusal
// says the key is missing, with another key that the signature does not verify.
TEST(SuitePackage, IsCheckedWithTheKeyTheInstallerCarries) {
  // Only signer ever signs; other lends its public half to the row where the keys do not match.
  corv::testing::SigningKey signer, other;
  struct Case {
    const char* name;
    std::string suiteKey;
    const char* refusal;  // nullptr: staged
  } cases[] = {
      {"the signer's key", signer.publicKeyPem(), nullptr},
      {"no key built in", "", "the suite's key is missing"},
      {"an unreadable key", "-----BEGIN PUBLIC KEY-----\nnot a key\n-----END PUBLIC KEY-----\n", "unreadable"},
      {"another key", other.publicKeyPem(), "does not verify with the suite's key"},
  };
  for (const Case& c : cases) {
    TempRoot root, folder;
    makeSignedPackage(folder / "CorvMgr.deb", "corvmgr", signer);
    SetupEnvironment environment;
    environment.root = root.path();
    environment.callingUser = ::getuid();
    environment.suiteKey = c.suiteKey;
    {
      // The block around this ends the life of the staged package before the folder is examined,
      // since the copy exists as long as its owner does.
      auto staged = StagedPackage::stage(folder / "CorvMgr.deb", environment);
      if (!c.refusal) {
        ASSERT_TRUE(staged) << c.name << ": " << staged.error();
        // Byte for byte the same, so the copy handed on is the package that was checked.
        EXPECT_EQ(testing::readText((*staged)->path()), testing::readText(folder / "CorvMgr.deb")) << c.name;
      } else {
        ASSERT_FALSE(staged) << c.name;
        EXPECT_THAT(staged.error(), ::testing::HasSubstr(c.refusal)) << c.name;
      }
    }
    // The root holds no copy once the check is over.
    std::error_code error;
    // A missing var/tmp counts as clean as well: is_empty then reports an error and returns false,
    // and the second half of the condition accepts it.
    EXPECT_TRUE(std::filesystem::is_empty(root / "var/tmp", error) || !std::filesystem::exists(root / "var/tmp"))
        << c.name;
  }
}

// Whose package root installs: the calling user's own, or root's when no one else may write
// it (a handout unpacked as root and run through sudo); another user's, or root's that
// others may write, is refused.
TEST(SuitePackage, TakesThePackageOfTheCallerOrOfRootAlone) {
  corv::testing::SigningKey signer;
  const uid_t me = ::getuid();
  struct Case {
    const char* name;
    // The owner is set on the package file itself, while the caller is only a number in the
    // environment; this lets root act out a run through sudo for user 1000.
    uid_t owner;
    uid_t caller;
    std::filesystem::perms mode;
    const char* refusal;  // nullptr: staged
  } cases[] = {
      {"the caller's own", me, me, std::filesystem::perms(0644), nullptr},
      {"root's alone, through sudo", 0, 1000, std::filesystem::perms(0644), nullptr},
      {"root's, others may write it", 0, 1000, std::filesystem::perms(0666), "it is root's but others may write it"},
      {"root's, its group may write it", 0, 1000, std::filesystem::perms(0664), "it is root's but others may write it"},
      {"another user's", 4321, 1000, std::filesystem::perms(0644), "it belongs to user 4321, not to the calling user 1000"},
  };
  // Rows that cannot be set up are collected instead of skipping at once, so the remaining rows
  // still run before the test is marked as skipped.
  std::vector<std::string> unchecked;
  for (const Case& c : cases) {
    // Only root gives a file to another owner.
    if (c.owner != me && me != 0) {
      unchecked.push_back(c.name);
      continue;
    }
    TempRoot root, folder;
    const std::filesystem::path package = folder / "CorvMgr.deb";
    makeSignedPackage(package, "corvmgr", signer);
    // The caller's own file keeps the test's group; for other owners the group gets the same
    // number as the user.
    ASSERT_EQ(::chown(package.c_str(), c.owner, c.owner == me ? ::getgid() : c.owner), 0) << c.name;
    // Set explicitly because the mode a new file gets depends on the umask, and the rows differ
    // only by the write bits of group and others.
    std::filesystem::permissions(package, c.mode);
    SetupEnvironment environment;
    environment.root = root.path();
    environment.callingUser = c.caller;
    environment.suiteKey = signer.publicKeyPem();
    auto staged = StagedPackage::stage(package, environment);
    if (!c.refusal) {
      EXPECT_TRUE(staged) << c.name << ": " << staged.error();
    } else {
      ASSERT_FALSE(staged) << c.name;
      EXPECT_THAT(staged.error(), ::testing::HasSubstr(c.refusal)) << c.name;
    }
  }
  if (!unchecked.empty()) GTEST_SKIP() << "not run as root, so not checked: " << ::testing::PrintToString(unchecked);
}

}  // namespace
}  // namespace setup
