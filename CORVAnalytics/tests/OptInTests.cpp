#include <sys/stat.h>
#include <unistd.h>

#include "CORVAnalytics/CORVAnalytics.h"
#include "CORVAnalytics/OptInFiles.h"
#include "CORVAnalytics/SharedDefaults.h"
#include "CORVAnalytics/tests/AnalyticsTestSupport.h"
#include "Platform/ipc/InProcessNotificationCenter.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace corv {
namespace {

const char* plistWith(const char* analytics) {
  static std::string text;
  text = std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>analytics</key><") + analytics +
         "/></dict></plist>";
  return text.c_str();
}

using ProbeAnalytics = testing::RecordingAnalytics;

enum class Defaults { Missing, Yes, No, NoKey, Corrupt };
enum class Master { Missing, RootYes, RootNo, OtherOwnerYes, GroupWritableYes, WorldWritableYes, LinkToRootYes };

TEST(OptIn, DefaultsFileAndMasterFileGiveTheOptIn) {
  struct Case {
    Defaults defaults;
    Master master;
    bool enabled;
  };
  const Case cases[] = {
      {Defaults::Missing, Master::Missing, false},
      {Defaults::Missing, Master::RootYes, true},
      {Defaults::Missing, Master::RootNo, false},
      {Defaults::Missing, Master::OtherOwnerYes, false},
      {Defaults::Missing, Master::GroupWritableYes, false},
      {Defaults::Missing, Master::WorldWritableYes, false},
      {Defaults::Missing, Master::LinkToRootYes, false},
      {Defaults::Yes, Master::Missing, true},
      {Defaults::Yes, Master::RootNo, true},
      {Defaults::No, Master::RootYes, false},
      {Defaults::NoKey, Master::RootYes, true},
      {Defaults::NoKey, Master::Missing, false},
      {Defaults::Corrupt, Master::RootYes, true},
  };
  const bool root = ::geteuid() == 0;
  int unchecked = 0;
  for (const Case& c : cases) {
    bool needsRoot = c.master != Master::Missing && c.master != Master::OtherOwnerYes;
    if (needsRoot && !root) {
      ++unchecked;
      continue;
    }
    testing::AnalyticsFolders folders;
    CORVAnalyticsSettings settings = folders.settings();
    auto suite = *CORVAnalyticsSuiteDefaultsPath(settings);
    auto master = *CORVAnalyticsMasterOptInPath(settings);
    std::filesystem::create_directories(suite.parent_path());
    switch (c.defaults) {
      case Defaults::Missing: break;
      case Defaults::Yes: std::ofstream(suite) << plistWith("true"); break;
      case Defaults::No: std::ofstream(suite) << plistWith("false"); break;
      case Defaults::NoKey: std::ofstream(suite) << "<plist version=\"1.0\"><dict/></plist>"; break;
      case Defaults::Corrupt: std::ofstream(suite) << "<plist><dict><key>analytics"; break;
    }
    auto writeMaster = [&](const std::filesystem::path& path, const char* value, mode_t mode, uid_t owner) {
      std::ofstream(path) << plistWith(value);
      ASSERT_EQ(::chmod(path.c_str(), mode), 0);
      if (owner != ::geteuid()) {
        ASSERT_EQ(::chown(path.c_str(), owner, 0), 0);
      }
    };
    switch (c.master) {
      case Master::Missing: break;
      case Master::RootYes: writeMaster(master, "true", 0644, 0); break;
      case Master::RootNo: writeMaster(master, "false", 0644, 0); break;
      case Master::OtherOwnerYes: writeMaster(master, "true", 0644, root ? 4321 : ::geteuid()); break;
      case Master::GroupWritableYes: writeMaster(master, "true", 0664, 0); break;
      case Master::WorldWritableYes: writeMaster(master, "true", 0646, 0); break;
      case Master::LinkToRootYes: {
        auto target = folders.root() / "elsewhere.plist";
        writeMaster(target, "true", 0644, 0);
        std::filesystem::create_symlink(target, master);
        break;
      }
    }
    runloop::ManualRunLoop loop;
    ipc::InProcessNotificationCenter center;
    ProbeAnalytics analytics({settings, &loop, &center});
    EXPECT_EQ(analytics.analyticsEnabled(), c.enabled)
        << "defaults " << static_cast<int>(c.defaults) << " master " << static_cast<int>(c.master);
    EXPECT_EQ(analytics.launchApp(), c.enabled);
    EXPECT_EQ(analytics.engine() != nullptr, c.enabled);
    if (analytics.engine()) {
      pid_t pid = analytics.engine()->analyticsTask();
      analytics.closeAnalytics();
      testing::waitUntilEnded(pid);
      loop.runUntilIdle();
    }
  }
  if (unchecked > 0) {
    GTEST_SKIP() << "not run as root: " << unchecked << " of " << std::size(cases)
                 << " rows not checked (only root can make the machine's master opt-in file)";
  }
}

TEST(OptIn, WithoutAGroupIdThereAreNoFilesAndNoClient) {
  testing::AnalyticsFolders folders;
  CORVAnalyticsSettings settings = folders.settings();
  settings.groupId.clear();
  EXPECT_FALSE(CORVAnalyticsSuiteDefaultsPath(settings));
  EXPECT_FALSE(CORVAnalyticsMasterOptInPath(settings));
  runloop::ManualRunLoop loop;
  ipc::InProcessNotificationCenter center;
  ProbeAnalytics analytics({settings, &loop, &center});
  analytics.onUserOptedIn(true);
  EXPECT_FALSE(analytics.analyticsEnabled());
  EXPECT_EQ(analytics.engine(), nullptr);
}

TEST(OptIn, SuiteDefaultsFileIsWrittenPrivateAndWhole) {
  testing::AnalyticsFolders folders;
  auto path = folders.root() / "config" / "corvane" / "com.example.suite.plist";
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << "<plist version=\"1.0\"><dict><key>other</key><string>x</string></dict></plist>";
  ASSERT_TRUE(writeSuiteDefaultsOptIn(path, true));
  EXPECT_EQ(readSuiteDefaultsOptIn(path), true);
  ASSERT_TRUE(writeSuiteDefaultsOptIn(path, false));
  EXPECT_EQ(readSuiteDefaultsOptIn(path), false);
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("other"), std::string::npos);  // the file holds the choice alone
}

}  // namespace
}  // namespace corv

namespace corv {
namespace {

TEST(SharedDefaults, OnePerSuiteAndNoneForBadNames) {
  testing::AnalyticsFolders folders;
  std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("HOME", folders.root().c_str(), 1);
  defaults::UserDefaults* first = sharedDefaultsForSuite("com.example.suite");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(sharedDefaultsForSuite("com.example.suite"), first);
  EXPECT_NE(sharedDefaultsForSuite("com.example.other"), first);
  EXPECT_EQ(sharedDefaultsForSuite(""), nullptr);
  EXPECT_EQ(sharedDefaultsForSuite("../elsewhere"), nullptr);
  ::setenv("HOME", home.c_str(), 1);
}

}  // namespace
}  // namespace corv
