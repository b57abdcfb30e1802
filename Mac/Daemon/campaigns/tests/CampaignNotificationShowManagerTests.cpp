// When the campaign notice is due, what the downloaded settings file leaves in the global
// settings, the refresh timers and the successor's installed state.
#include <gtest/gtest.h>

#include "CampaignTestRig.h"
#include "Mac/Common/Utils/NSJSONSerialization+CorvaneAdditions.h"
#include "Mac/Daemon/campaigns/QBCampaignNotificationShowManager.h"
#include "UpdatesFolder.h"

namespace {

// The text must parse to a JSON object, since both results are dereferenced.
plist::Dictionary json(const char* text) { return *CorvaneAdditions::JSONObjectWithString(text)->asDict(); }

// The functions handed to the manager read the fixture's fields when they are called, so a test
// may change modelIds or the global settings after the manager is made. Both managers work on the
// same settings and the same loop.
class CampaignNotices : public ::testing::Test, protected CampaignTestRig {
 protected:
  // `installed` is copied into the answer, which stays the same for the manager's life; a later
  // change reaches it only through velmoraInstallStateChangedNotification.
  std::unique_ptr<QBCampaignNotificationShowManager> makeManager(bool installed = false) {
    QBCampaignNotificationShowManager::Environment environment{settings()};
    environment.loop = &loop;
    environment.updatesFolder = updates.path;
    environment.devicesModelIds = [this] { return modelIds; };
    environment.velmoraSoftwareInstalled = [installed] { return installed; };
    environment.postInstallStateNotification = [this] { ++installStatePosts; };
    environment.wallClock = [this] { return wallClock; };
    return std::make_unique<QBCampaignNotificationShowManager>(
        std::move(environment), std::make_unique<QBNewSoftwareManager>(softwareEnvironment()));
  }
  UpdatesFolder updates;
  std::vector<std::uint32_t> modelIds;
  int installStatePosts = 0;
  // The quarter second makes rounding to whole seconds visible in the timer test. advanceSeconds
  // moves the loop and leaves this clock where it is.
  double wallClock = 1000.25;
};

// One row: the state before the start, whether the notice must then be scheduled, and which
// once-key the call must write (nullptr for none). `counter` is the number of starts counted
// before this one.
struct DueCase {
  const char* name;
  double counter;
  const char* stored;
  std::vector<std::uint32_t> devices;
  const char* shownKey;  // set before, or nullptr
  bool installed;
  bool due;
  const char* writtenKey;
};

// Each row replaces the global settings and makes a new manager, so no once-key or count carries
// over from the row before. The start is counted before the notice is asked for, as the decision
// depends on the new count.
TEST_F(CampaignNotices, CampaignNoticeIsAskedForOnlyWhenEveryConditionHolds) {
  const char* release = R"({"newSoftwareCampaign":"release","newSoftwareCampaignStatus":"active",
                            "newSoftwareCampaignDevices":["B034"]})";
  const char* releaseBoth = R"({"newSoftwareCampaign":"release","newSoftwareCampaignStatus":"active",
                                "newSoftwareCampaignDevices":["0xB034","b035"]})";
  const char* beta = R"({"newSoftwareCampaign":"public beta","newSoftwareCampaignStatus":"active",
                         "newSoftwareCampaignDevices":["0xb034"]})";
  const char* inactive = R"({"newSoftwareCampaign":"release","newSoftwareCampaignStatus":"off",
                             "newSoftwareCampaignDevices":["B034"]})";
  const char* emptyList = R"({"newSoftwareCampaign":"release","newSoftwareCampaignStatus":"active",
                              "newSoftwareCampaignDevices":[]})";
  // A release campaign needs every connected model in its list: with only B034 listed, the pair
  // B034 and B035 is refused. A public beta is content with one of the two. Listed ids match with
  // or without "0x" and in either case, so "0xB034" and "b035" cover both mice.
  const DueCase cases[] = {
      {"first start", 0, release, {0xB034}, nullptr, false, false, nullptr},
      {"second start, release, every device listed", 1, release, {0xB034, 0xB034}, nullptr, false, true,
       kReleaseShownOnceKey},
      {"release needs every device", 1, release, {0xB034, 0xB035}, nullptr, false, false, nullptr},
      {"release, 0x and case", 1, releaseBoth, {0xB034, 0xB035}, nullptr, false, true, kReleaseShownOnceKey},
      {"beta needs one device", 1, beta, {0xB034, 0xB035}, nullptr, false, true, kBetaShownOnceKey},
      {"release shown once", 1, release, {0xB034}, kReleaseShownOnceKey, false, false, nullptr},
      {"beta shown, release still due", 1, release, {0xB034}, kBetaShownOnceKey, false, true, kReleaseShownOnceKey},
      {"successor installed", 1, release, {0xB034}, nullptr, true, false, nullptr},
      {"no device", 1, release, {}, nullptr, false, false, nullptr},
      {"empty campaign list", 1, emptyList, {0xB034}, nullptr, false, false, nullptr},
      {"inactive campaign", 1, inactive, {0xB034}, nullptr, false, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    global = json(c.stored);
    // A count of 0 leaves the key out, as on a very first start. Counting then gives 1, which is
    // too early for the notice; a stored 1 becomes 2, which is enough.
    if (c.counter) global.set(kDaemonStartedCounterKey, c.counter);
    if (c.shownKey) global.set(c.shownKey, true);
    modelIds = c.devices;
    auto manager = makeManager(c.installed);
    manager->setupDaemonStartedCounter();
    EXPECT_EQ(global.getReal(kDaemonStartedCounterKey), c.counter + 1);
    manager->showOSNotification();
    // The loop is not advanced, so a notice that is due is still waiting here and has not been
    // delivered.
    EXPECT_EQ(manager->softwareManager().isScheduled(), c.due);
    for (const char* key : {kBetaShownOnceKey, kReleaseShownOnceKey}) {
      // A key set beforehand is true whatever the call does, so only the other one is checked. In
      // the row with the beta already shown, that is the release key, which must now be written.
      if (c.shownKey && std::string(key) == c.shownKey) continue;
      EXPECT_EQ(global.getBool(key), c.writtenKey && std::string(key) == c.writtenKey) << key;
    }
  }
}

// The stored count of 5 and the listed model satisfy the campaign's own conditions, so the
// once-key is written. The user's choice of never stops only the scheduling, which is why the two
// expectations differ.
TEST_F(CampaignNotices, OnceKeyIsWrittenEvenWhenTheUserChoseNever) {
  global = json(R"({"newSoftwareCampaign":"release","newSoftwareCampaignStatus":"active",
                    "newSoftwareCampaignDevices":["B034"],"CampingnNotificationDaemonStartedCounterKey":5,
                    "NewSoftwareNotificationNeverKey":true})");
  modelIds = {0xB034};
  auto manager = makeManager();
  manager->showOSNotification();
  EXPECT_TRUE(global.getBool(kReleaseShownOnceKey));
  EXPECT_FALSE(manager->softwareManager().isScheduled());
}

// In sorted order the files end in 1, 2, 3, 4 and 9. The last two signatures and the link are
// passed over and OtherPackage.json has another name, which leaves file 2 as the last that
// qualifies.
TEST_F(CampaignNotices, LastQualifyingSettingsFileIsCopiedIntoTheGlobalSettings) {
  updates.write("NewSoftwareSettings_1.json", R"({"campaign":"public beta","status":"active","devices":["B036"]})");
  updates.write("NewSoftwareSettings_2.json", R"({"campaign":"release","status":"active","devices":["B034"],
                                                  "campaigns":[{"campaign":"public beta","status":"off"}]})");
  updates.write("NewSoftwareSettings_3.json.sig", "{}");
  updates.write("NewSoftwareSettings_4.json.sigx", "{}");
  updates.write("OtherPackage.json", R"({"campaign":"x"})");
  // This name sorts behind all the other settings files; if the link were followed, "public beta"
  // from file 1 would win over "release".
  std::filesystem::create_symlink(updates.path / "NewSoftwareSettings_1.json", updates.path / "NewSoftwareSettings_9.json");
  auto manager = makeManager();
  manager->downloadNewSoftwareSettingsFile();
  EXPECT_EQ(global.getString(kPlistCampaignKey), "release");
  EXPECT_EQ(global.getString(kPlistCampaignStatusKey), "active");
  EXPECT_EQ(*global.getArray(kPlistCampaignDevicesKey), (plist::Array{"B034"}));
  ASSERT_TRUE(global.getArray(kPlistCampaignsKey));
  // An active release campaign reads as 2; the public beta stored further down reads as 1.
  EXPECT_EQ(manager->activeCampaign(), 2);
  EXPECT_EQ(manager->campaignDevices(), (std::vector<std::string>{"B034"}));

  // A later file without "campaigns" leaves the stored list; the data outlives the file.
  std::filesystem::remove_all(updates.path);
  std::filesystem::create_directories(updates.path);
  updates.write("NewSoftwareSettings.json", R"({"campaign":"public beta","status":"active","devices":["B035"]})");
  manager->downloadNewSoftwareSettingsFile();
  EXPECT_EQ(global.getString(kPlistCampaignKey), "public beta");
  EXPECT_EQ(global.getArray(kPlistCampaignsKey)->size(), 1u);
  std::filesystem::remove(updates.path / "NewSoftwareSettings.json");
  // Writes are counted because storing the same values again would not show in the settings.
  const int writes = settingsWrites;
  manager->downloadNewSoftwareSettingsFile();  // no file: nothing changes
  EXPECT_EQ(settingsWrites, writes);
  EXPECT_EQ(manager->activeCampaign(), 1);
}

TEST_F(CampaignNotices, EachRefreshArmsOneMoreTimerAtAWholeSecond) {
  global.set(kNewSoftwareSettingsTimeIntervalKey, 3600);
  auto manager = makeManager();
  int first = 0, second = 0;
  manager->setupNewSoftwareSettingsTimer([&] { ++first; });
  // The second call does not replace the first timer: both callbacks run, once each.
  manager->setupNewSoftwareSettingsTimer([&] { ++second; });
  advanceSeconds(3599.5);  // the clock said 1000.25: due at 4600
  EXPECT_EQ(first + second, 0);
  advanceSeconds(0.25);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  advanceSeconds(100000);
  EXPECT_EQ(first + second, 2);  // one-shot

  global.set(kNewSoftwareSettingsTimeIntervalKey, 0);  // 0 counts as missing: one day
  manager->setupNewSoftwareSettingsTimer([&] { ++first; });
  // The wall clock still says 1000.25, so one day ends at 87400, 86399.75 seconds from now, which
  // falls between these two steps.
  advanceSeconds(86399);
  EXPECT_EQ(first, 1);
  advanceSeconds(1);
  EXPECT_EQ(first, 2);
}

TEST_F(CampaignNotices, UninstallRecordsItAndInstallRemovesTheNotices) {
  auto manager = makeManager(/*installed=*/true);
  EXPECT_TRUE(manager->isVelmoraSoftwareInstalled());
  manager->velmoraInstallStateChangedNotification(false);
  EXPECT_TRUE(global.getBool(kDaemonGlobalKeyNewSoftwareUninstalled));
  EXPECT_EQ(installStatePosts, 1);
  // The environment's function still answers true, so the state told by the notification is the
  // one that counts.
  EXPECT_FALSE(manager->isVelmoraSoftwareInstalled());

  // Cleared by hand so that a second write of the key would be seen.
  global.set(kDaemonGlobalKeyNewSoftwareUninstalled, false);
  manager->velmoraInstallStateChangedNotification(false);  // no change: nothing written
  EXPECT_FALSE(global.getBool(kDaemonGlobalKeyNewSoftwareUninstalled));

  // One notice is left waiting and one is shown, as the loop does not move; the installation must
  // remove both kinds.
  manager->softwareManager().showUserNotificationForDeviceActiveCampaign(2);
  manager->showInstallOSNotification();
  ASSERT_EQ(notices.delivered().size(), 1u);
  manager->velmoraInstallStateChangedNotification(true);
  EXPECT_FALSE(manager->softwareManager().isScheduled());
  EXPECT_TRUE(notices.delivered().empty());
  EXPECT_EQ(installStatePosts, 3);
}

}  // namespace
