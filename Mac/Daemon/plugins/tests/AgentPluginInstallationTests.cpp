// Installing plug-ins through the agent's plug-in host: the fake Plugsetter behind the fake
// elevation, the stand-in results of plug-ins that need no installer (on the fake clock),
// the profiles each good result creates on the simulated dial keyboard; the SDK folder's
// packages added and removed as they come and go; the settings window asked to install.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Mac/Daemon/plugins/tests/AgentPluginHostRig.h"
#include "generated/CorvTreePaths.h"

namespace {

using namespace plugin_host_testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kRestoreName = "com.corvane.manager.brivel.plugin_install_notification.import";
constexpr const char* kOtherListedGUID = "74350dfc-af50-4c6d-a794-713241725690";

class AgentPluginInstallationTest : public AgentPluginHostRig {
 protected:
  static plist::Dictionary Request(const std::string& guid, std::uint32_t modelId, bool whiteListed = true) {
    return plist::Dictionary{{"pluginGUID", guid}, {"modelId", modelId}, {"whitelisted", whiteListed}};
  }
  bool ResultsPosted(std::size_t count, const std::string& name = agent::kNotificationPluginInstall) {
    return runMainUntil([&] { return Posted(name).size() >= count && host->installerBridge().runningInstallations() == 0; });
  }
  const plist::Dictionary* StoredProfile(const std::string& path) {
    stored_ = StoredProfiles();
    return stored_ ? stored_->getDict(path) : nullptr;
  }
  std::optional<plist::Dictionary> stored_;
};

TEST_F(AgentPluginInstallationTest, ARunOfPluginsForTwoModelsGoesUnderTheFirstWithTwoErrorLines) {
  host->installPlugins(plist::Array{Request(kListedGUID, 0x6B350), Request(kOtherListedGUID, 0x2B02D)});
  ASSERT_TRUE(ResultsPosted(2));
  EXPECT_EQ(Logged("NOT ALLOWED: Multiple different model ids passed for a single plugins installation session."), 1u);
  EXPECT_EQ(Logged("-- first model id passed was: 0x6b350, and here 0x2b02d was passed."), 1u);
  EXPECT_THAT(ElevationArguments(),
              ElementsAre(CORV_SOURCE_DIR "/Mac/Daemon/plugins/tests/fake_plugsetter.sh", "--install", kListedGUID,
                          "--install", kOtherListedGUID, "--modelId", "0x6b350", "--notificationName",
                          agent::kNotificationPluginInstall));
}

TEST_F(AgentPluginInstallationTest, AGoodResultCreatesAProfileForEachVersionPresent) {
  ASSERT_TRUE(ConnectKeyboard({}));
  host->installPlugins(plist::Array{Request(kListedGUID, kKeyboardModel)});
  ASSERT_TRUE(ResultsPosted(1));
  const auto result = Posted(agent::kNotificationPluginInstall).front().userInfo;
  EXPECT_EQ(result, (plist::Dictionary{{"PlugInGuid", kListedGUID}, {"PlugsetterResult", 0}, {"modelId", 0x6B350}}));
  for (const char* version : {"Painter 2024", "Painter 2025"}) {
    const plist::Dictionary* profile = StoredProfile(App(version));
    ASSERT_TRUE(profile) << version;
    EXPECT_EQ(profile->getString("pluginGUID"), kListedGUID);
    EXPECT_TRUE(profile->getBool("whitelisted"));
    EXPECT_EQ(profile->getString("bundleId"), std::string("org.example.") + version);
  }
  EXPECT_FALSE(StoredProfile(root_ + "/apps/Painter 2026"));
  EXPECT_EQ(LoggedAt(1, "Application path " + root_ + "/apps/Painter 2026 not found."), 1u);
  EXPECT_EQ(LoggedAt(2, "-- Plugin GUID \"" + std::string(kListedGUID) + "\" is not a hosted plugin."), 1u);

  // The same result again only finds the profiles there.
  host->pluginInstallerNotification(result);
  EXPECT_EQ(LoggedAt(1, "Could not add profile: " + App("Painter 2024")), 1u);
}

TEST_F(AgentPluginInstallationTest, AFailedOrForeignResultChangesNothing) {
  ASSERT_TRUE(ConnectKeyboard({}));
  ::setenv("FAKE_PLUGSETTER_MODE", "fail", 1);
  host->installPlugins(plist::Array{Request(kListedGUID, kKeyboardModel)});
  ASSERT_TRUE(ResultsPosted(1));
  EXPECT_EQ(Posted(agent::kNotificationPluginInstall).front().userInfo.getInteger("PlugsetterResult"), 1);
  // A result seen on the bus is nobody's this host asked for.
  host->pluginInstallerNotificationFromBus(
      plist::Dictionary{{"PlugInGuid", kListedGUID}, {"PlugsetterResult", 0}, {"modelId", kKeyboardModel}});
  mainLoop.runUntilIdle();
  EXPECT_FALSE(StoredProfile(App("Painter 2024")));
  // A good result for a model no device has only logs.
  host->pluginInstallerNotification(
      plist::Dictionary{{"PlugInGuid", kListedGUID}, {"PlugsetterResult", 0}, {"modelId", 0x2B02D}});
  EXPECT_EQ(LoggedAt(1, "-- No paired dravik device with plugin support found."), 1u);
  EXPECT_FALSE(StoredProfile(App("Painter 2024")));
}

TEST_F(AgentPluginInstallationTest, AnInstallerThatCannotStartFailsEachPlugin) {
  host.reset();
  auto context = Context();
  context.installer.elevation = root_ + "/no-elevation";
  host = std::make_shared<agent::AgentPluginHost>(context, settingsStore(), *hostKeys,
                                                  featureServices->deviceNotifications(), BuiltInClasses());
  pluginHost = std::make_shared<agent::AgentPluginDeviceHost>(*manager_, host);
  host->installPlugins(plist::Array{Request(kListedGUID, kKeyboardModel), Request(kOtherListedGUID, kKeyboardModel)});
  ASSERT_TRUE(ResultsPosted(2));
  for (const auto& n : Posted(agent::kNotificationPluginInstall))
    EXPECT_EQ(n.userInfo.getInteger("PlugsetterResult"), -1) << n.userInfo.getString("PlugInGuid");
}

// Plug-ins served inside the agent, and plug-ins off the agent's list (whatever the request
// says), need no installer: their results come 3 s later, always under the installation's
// own name. A plug-in off the list succeeds only in developer mode (its profile marked not
// white-listed); outside it, it fails and gets no profile.
TEST_F(AgentPluginInstallationTest, PluginsThatNeedNoInstallerGetAStandInResultAfterThreeSeconds) {
  ASSERT_TRUE(ConnectKeyboard({}));
  const std::string chrome = InstalledApp("google-chrome");
  for (const bool developerMode : {false, true}) {
    SCOPED_TRACE(developerMode ? "in developer mode" : "outside developer mode");
    settingsStore().updateGlobalSettings(plist::Dictionary{{"DeveloperModeOn", developerMode}});
    bus.clearPosted();
    host->registerNativePluginIfNeeded(chrome);
    manager_->EnablePlugin(GUID::FromString(kChromeGUID), false);
    host->installPluginsWithNotificationName(
        plist::Array{Request(kChromeGUID, kKeyboardModel), Request(kSdkGUID, kKeyboardModel, true)}, kRestoreName);
    mainLoop.advance(2999ms);
    EXPECT_THAT(bus.posted(), IsEmpty());
    mainLoop.advance(1ms);
    const auto results = Posted(agent::kNotificationPluginInstall);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].userInfo,
              (plist::Dictionary{{"PlugInGuid", kChromeGUID}, {"PlugsetterResult", 0}, {"modelId", kKeyboardModel}}));
    EXPECT_EQ(results[1].userInfo, (plist::Dictionary{{"PlugInGuid", kSdkGUID},
                                                      {"PlugsetterResult", developerMode ? 0 : -1},
                                                      {"modelId", kKeyboardModel}}));
    EXPECT_THAT(Posted(kRestoreName), IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(root_ + "/elevation-args"));  // no installer ran

    ASSERT_TRUE(StoredProfile(chrome));
    EXPECT_TRUE(StoredProfile(chrome)->getBool("whitelisted"));
    EXPECT_EQ(StoredProfile(App("Sketcher")) != nullptr, developerMode);
    if (developerMode) {
      EXPECT_FALSE(StoredProfile(App("Sketcher"))->getBool("whitelisted", true));
    }
    const auto registered = manager_->impl().RegisteredPlugins().FindByPluginGUID(GUID::FromString(kChromeGUID));
    ASSERT_TRUE(registered);
    EXPECT_TRUE(registered->isEnabled());
  }
  EXPECT_EQ(LoggedAt(1, std::string("-- \"") + kSdkGUID + "\" is not white-listed"), 1u);
}

TEST_F(AgentPluginInstallationTest, LightroomIsAlwaysInstalledByTheInstaller) {
  host->installPlugins(plist::Array{Request(kLightroomGUID, kKeyboardModel)});
  EXPECT_EQ(Logged("Lightroom plugin is not a real native plugin"), 1u);
  ASSERT_TRUE(ResultsPosted(1));
  EXPECT_THAT(ElevationArguments(), ::testing::Contains(kLightroomGUID));
}

TEST_F(AgentPluginInstallationTest, InstallingAHostedPluginStartsTheServer) {
  ASSERT_TRUE(ConnectKeyboard({}));
  host->installPlugins(plist::Array{Request(kHostedGUID, kKeyboardModel)});
  ASSERT_FALSE(host->pluginManagerInitialized());
  ASSERT_TRUE(ResultsPosted(1));
  EXPECT_THAT(ElevationArguments(), ::testing::Contains(kHostedGUID));
  ASSERT_TRUE(StoredProfile(App("Retoucher")));
  EXPECT_TRUE(host->pluginManagerInitialized());
}

TEST_F(AgentPluginInstallationTest, TheRunningSettingsWindowIsAskedToInstallElseItIsStartedForIt) {
  host->requestInstallPlugins();
  EXPECT_THAT(windowLaunches, ElementsAre(ElementsAre("--pluginInstall")));
  EXPECT_THAT(Posted(agent::kPluginRequestInstallNotification), IsEmpty());
  EXPECT_EQ(windowActivations, 0);
  settingsWindowRuns = true;
  host->requestInstallPlugins();
  EXPECT_EQ(windowLaunches.size(), 1u);
  EXPECT_EQ(windowActivations, 1) << "the running window is brought forward";
  EXPECT_EQ(Posted(agent::kPluginRequestInstallNotification).size(), 1u);
}

// ---- the SDK folder ----------------------------------------------------------------

class SdkFolderMonitorTest : public AgentPluginInstallationTest {
 protected:
  void SetUp() override {
    AgentPluginInstallationTest::SetUp();
    ASSERT_TRUE(ConnectKeyboard(plist::Dictionary{{App("Retoucher"), Profile(kHostedGUID, true)}}));
    host->startPluginManagerIfNeeded();
    ASSERT_TRUE(host->folderMonitorRunning());
  }
  // Lets the monitor read the kernel's events, then its second pass.
  void Settle() {
    ASSERT_TRUE(runMainUntil([&] { return mainLoop.activeTimers() > 0; }));
    for (int i = 0; i < 5; ++i) mainLoop.runOnce();
    mainLoop.advance(1s);
  }
  std::string Sdk(const std::string& name) const { return root_ + "/SDK/" + name; }
};

TEST_F(SdkFolderMonitorTest, NewPackagesOfBothVersionsAreAddedOnceAndRemovedWhenDeleted) {
  constexpr const char* kVersion2 = "0b6f2c1a-5d3e-4f70-8a9b-1c2d3e4f5a60";
  constexpr const char* kVersion1 = "0b6f2c1a-5d3e-4f70-8a9b-1c2d3e4f5a61";
  host->rememberPluginNotificationAlreadyPresentedFor("org.example.Inker", "InstallNotificationPresented", true);
  WritePackage(root_ + "/SDK", kVersion2, "Inker", {App("Inker")});
  const nlohmann::json defaults = {{"info",
                                    {{"name", "Etcher"},
                                     {"publisher", "Made-up Tools"},
                                     {"mac_bundle", "org.example.Etcher"},
                                     {"mac_paths", {{{"path", App("Etcher")}}}}}}};
  std::filesystem::create_directories(Sdk(kVersion1) + "/Manifest");
  std::ofstream(Sdk(kVersion1) + "/Manifest/defaults.json") << defaults.dump();
  std::ofstream(Sdk(kVersion1) + "/Manifest/tools.json") << R"({"tools": []})";
  std::ofstream(Sdk(".DS_Store")) << "x";
  Settle();
  EXPECT_EQ(Logged("FsMonitor: Scan and add for plugin " + std::string(kVersion2)), 1u);
  EXPECT_EQ(Logged("FsMonitor: Scan and add for plugin " + std::string(kVersion1)), 1u);
  EXPECT_EQ(Posted(agent::kUpdateBadgeOnUINotification).size(), 2u);
  auto known = [&](const char* guid) {
    return manager_->getPublisherNameForPluginGUID(GUID::FromString(guid)) == "Made-up Tools";
  };
  EXPECT_TRUE(known(kVersion2));
  EXPECT_TRUE(known(kVersion1));
  // Its install notice may be shown again.
  const plist::Dictionary global = settingsStore().accessGlobalSettings();
  EXPECT_FALSE(global.getDict("pluginNotificationPresented")
                   ->getDict("InstallNotificationPresented")
                   ->contains("org.example.Inker"));

  std::filesystem::remove_all(Sdk(kVersion2));
  Settle();
  EXPECT_EQ(Logged("FsMonitor: Removing notif entry for " + std::string(kVersion2)), 1u);
  EXPECT_FALSE(known(kVersion2));
  EXPECT_TRUE(known(kVersion1));
}

TEST_F(SdkFolderMonitorTest, NamesThatAreNoGUIDAreLoggedAndManifestsWithoutBundleChangeNothing) {
  constexpr const char* kNoBundle = "0b6f2c1a-5d3e-4f70-8a9b-1c2d3e4f5a62";
  std::filesystem::create_directories(Sdk("notes"));
  std::filesystem::create_directories(Sdk(kNoBundle) + "/Manifest");
  std::ofstream(Sdk(kNoBundle) + "/Manifest/info.json") << R"({"GUID": ")" << kNoBundle << R"(", "info": {}})";
  Settle();
  EXPECT_EQ(LoggedAt(0, "Caught exception trying to access user installer plugin with guid: \"notes\"."), 1u);
  EXPECT_EQ(Logged("FsMonitor: Scan and add for plugin " + std::string(kNoBundle)), 0u);
  EXPECT_EQ(Logged("FsMonitor: Removing notif entry for " + std::string(kNoBundle)), 0u);
  EXPECT_THAT(Posted(agent::kUpdateBadgeOnUINotification), IsEmpty());
}

TEST_F(SdkFolderMonitorTest, TheMonitorEndsWithTheServer) {
  host->stopPluginManagerIfNeeded(true);
  EXPECT_FALSE(host->folderMonitorRunning());
  WritePackage(root_ + "/SDK", "0b6f2c1a-5d3e-4f70-8a9b-1c2d3e4f5a63", "Late", {App("Late")});
  mainLoop.advance(2s);
  EXPECT_THAT(Posted(agent::kUpdateBadgeOnUINotification), IsEmpty());
}

}  // namespace
