// The dial keyboard's implementation against simulated keyboards: only the dial keyboard
// model with feature 0x4600 gets one; its defaults are the dial settings from the
// manifests, with the Lightroom profiles carried over only from major version 6.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <map>
#include <fstream>

#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/features/DeviceNotificationCenter.h"
#include "Mac/Daemon/devices/QBForegroundApplicationDetector.h"
#include "Mac/Daemon/features/QBPluginHost.h"
#include "Mac/Daemon/devices/tests/FakeForegroundSource.h"
#include "Platform/desktop/RecordingNotifications.h"
#include "Mac/Daemon/features/dial/QB4600DialSettings.h"
#include "Mac/Daemon/features/dial/QB4600_Dev651EImplementation.h"
#include "Mac/Daemon/features/tests/FeatureScenarioRig.h"
#include "Simulator/DialFeature.h"

namespace {

// Manifests in the test's folder; Lightroom's profile paths from a fake plug-in host.
class ManifestServices : public agent_testing::RecordingFeatureServices {
 public:
  using RecordingFeatureServices::RecordingFeatureServices;
  std::string folder;
  std::optional<std::string> manifestFilePath(std::uint32_t, const std::string& name, const std::string&) override {
    return folder + "/" + name;
  }
  std::string applicationSupportFolder() override { return folder; }
  desktop::UserNotifications* userNotifications() override { return &notices; }
  std::uint64_t applicationDelegateAddress() override { return 0x5eed; }
  bool isInstallerRunning() override { return installerRunning; }
  std::optional<plist::Date> processStartTime(std::uint32_t pid) override {
    auto it = starts.find(pid);
    if (it == starts.end()) return std::nullopt;
    return plist::Date{it->second};
  }
  std::optional<plist::Date> settingsApplicationReferenceTime() override { return plist::Date{reference}; }

  desktop::RecordingNotifications notices;
  bool installerRunning = false;
  std::map<std::uint32_t, double> starts;
  double reference = 1000;
};
class LightroomHost : public QBPluginHost {
 public:
  std::optional<ProfileInfo> GetPluginProfileInfo(const std::string& guid, int index) override {
    if (guid != QB4600DialSettings::kLightroomPluginGUID || index > 1) return std::nullopt;
    return ProfileInfo{index == 0 ? "/opt/made-up/lightroom-a" : "/opt/made-up/lightroom-b", "Lightroom", ""};
  }
};

// Plug-ins of made-up applications: each executable path to its plug-in, each plug-in's
// application paths in the order the host lists them.
class ApplicationsHost : public LightroomHost {
 public:
  std::map<std::string, PluginInfo> plugins;
  std::map<std::string, std::vector<std::string>> paths;
  std::vector<std::string> unregistered;
  std::vector<std::string> remembered;
  std::optional<PluginInfo> HasPluginWithExecutablePath(const std::string& path) override {
    auto it = plugins.find(path);
    if (it == plugins.end()) return std::nullopt;
    return it->second;
  }
  int GetProfileApplicationPathCount(const std::string& guid) override {
    return paths.count(guid) ? static_cast<int>(paths[guid].size()) : 0;
  }
  std::optional<ProfileInfo> GetPluginProfileInfo(const std::string& guid, int index) override {
    if (!paths.count(guid)) return LightroomHost::GetPluginProfileInfo(guid, index);
    const auto& list = paths[guid];
    if (index < 0 || index >= static_cast<int>(list.size())) return std::nullopt;
    return ProfileInfo{list[static_cast<std::size_t>(index)], "", ""};
  }
  void unregisterPluginIfNeeded(const std::string& path) override { unregistered.push_back(path); }
  void rememberPluginNotificationAlreadyPresentedFor(const std::string& name, const std::string& key,
                                                     bool presented) override {
    remembered.push_back(key + " " + name + (presented ? " yes" : " no"));
  }
};

class DialKeyboardScenario : public agent_testing::FeatureScenarioRig {
 protected:
  DialKeyboardScenario() : FeatureScenarioRig("dial-keyboard") {}
  void SetUp() override {
    FeatureScenarioRig::SetUp();
    manifests->folder = dataDir + "/manifests";
    std::filesystem::create_directories(manifests->folder);
    std::ofstream(manifests->folder + "/defaults.json")
        << R"({"vantor": {"rotate": {"default_task": "zoom", "tasks": ["zoom", "scrub"]}}})";
    std::ofstream(manifests->folder + "/tools.json") << R"({"tasks": [{"name": "zoom", "mac_id": 304}]})";
    featureServices = manifests;
    pluginHost = host;
    foregroundApplications->setSource(foreground);
  }
  void TearDown() override {
    connected.reset();
    foregroundApplications->stop();
    foregroundApplications->setSource(nullptr);
    FeatureScenarioRig::TearDown();
  }
  // A keyboard with the dial; model id 0x6B350 with transport 6 and product 0xB350.
  QB4600_Dev651EImplementation* connectKeyboard(std::uint16_t transport, std::uint16_t pid) {
    Model model = makeModel(pid, {sim::dialFeature(std::make_shared<sim::Guarded<sim::DialState>>())});
    sim::FirmwareIdentity identity = model.firmware->identity();
    identity.transport = transport;
    model.firmware->swap(identity);
    connected = connect(model, "/sim/usb-1", pid);
    return connected ? implementation<QB4600_Dev651EImplementation>(connected) : nullptr;
  }
  std::shared_ptr<ManifestServices> manifests = std::make_shared<ManifestServices>(mainLoop);
  std::shared_ptr<ApplicationsHost> host = std::make_shared<ApplicationsHost>();
  std::shared_ptr<agent_testing::FakeForegroundSource> foreground =
      std::make_shared<agent_testing::FakeForegroundSource>();
};

TEST_F(DialKeyboardScenario, OnlyTheDialKeyboardModelHasTheImplementation) {
  ASSERT_FALSE(connectKeyboard(2, 0x4082));
  ASSERT_TRUE(connected);
  EXPECT_EQ(connected->modelId(), 0x24082u);
}

TEST_F(DialKeyboardScenario, DefaultsCarryLightroomProfilesOnlyFromVersionSix) {
  auto* impl = connectKeyboard(6, 0xB350);
  ASSERT_TRUE(impl);
  ASSERT_EQ(connected->modelId(), 0x6B350u);
  const plist::Dictionary profiles{
      {"profileData", plist::Dictionary{{"/opt/made-up/lightroom-b", plist::Dictionary{{"settings", plist::Dictionary{}}}}}}};
  struct Case {
    const char* what;
    std::optional<plist::Dictionary> existing;
    bool hasProfiles;
  } cases[] = {
      {"no existing settings", std::nullopt, false},
      {"no profiles", plist::Dictionary{{"settingsMergedVersion", "6.3"}}, false},
      {"profiles of version 7", plist::Dictionary{{"settingsMergedVersion", "7.0"}, {"profiles", profiles}}, false},
      {"profiles of version 6", plist::Dictionary{{"settingsMergedVersion", "6.3"}, {"profiles", profiles}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto defaults = impl->defaultFeatureSettings(c.existing ? &*c.existing : nullptr);
    ASSERT_TRUE(defaults);
    const plist::Dictionary* dial = defaults->getDict("0x4600");
    ASSERT_TRUE(dial);
    EXPECT_EQ(dial->getDict("events")->getDict("rotate")->getInteger("currentAssignment"), 0x130);
    EXPECT_EQ(dial->getDict("taskMappings")->getString("0x7530"),
              std::string(QB4600DialSettings::kDaemonGlobalPluginGUID) + ":scrub");
    EXPECT_EQ(defaults->contains("profiles"), c.hasProfiles);
    if (!c.hasProfiles) continue;
    const plist::Dictionary* data = defaults->getDict("profiles")->getDict("profileData");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->size(), 1u);  // only the Lightroom path that had a profile
    ASSERT_TRUE(data->getDict("/opt/made-up/lightroom-b"));
    EXPECT_TRUE(data->getDict("/opt/made-up/lightroom-b")->getDict("settings"));
  }
}

// Switches of the application in front and the notices they bring, in order: offers of a
// plug-in once per executable and never while the installer runs, restarts of profiled
// applications that started before the plug-in came.
TEST_F(DialKeyboardScenario, PluginNoticesFollowTheApplicationInFront) {
  const std::string sketcher = "/opt/made-up/sketcher/sketcher", inker = "/opt/made-up/inker/inker",
                    painter = "/opt/made-up/painter/painter", painterBeta = "/opt/made-up/painter-beta/painter",
                    cutter = "/opt/made-up/Final Cut Pro.app", meeting = "/opt/made-up/meeting/meeting",
                    browser = "/usr/bin/made-up-browser", sculptor = "/opt/made-up/sculptor/sculptor";
  auto plugin = [](const char* name, const char* guid) { return QBPluginHost::PluginInfo{name, guid, true, false}; };
  host->plugins = {{sketcher, plugin("Sketcher", "5e7c0001-0000-4000-8000-000000000001")},
                   {inker, plugin("Inker", "5e7c0001-0000-4000-8000-000000000002")},
                   {painter, plugin("Painter", "5e7c0001-0000-4000-8000-000000000003")},
                   {painterBeta, plugin("Painter", "5e7c0001-0000-4000-8000-000000000003")},
                   {cutter, plugin("Cutter", "5e7c0001-0000-4000-8000-000000000004")},
                   {meeting, plugin("Meeting", "3a1386c9-926f-4e5a-97b9-7d500db06f51")},
                   {browser, plugin("Browser", "5e7c0001-0000-4000-8000-000000000005")},
                   {sculptor, plugin("Sculptor", "5e7c0001-0000-4000-8000-000000000006")}};
  host->paths = {{"5e7c0001-0000-4000-8000-000000000001", {sketcher}},
                 {"5e7c0001-0000-4000-8000-000000000002", {inker}},
                 {"5e7c0001-0000-4000-8000-000000000003", {painter, painterBeta}},
                 {"5e7c0001-0000-4000-8000-000000000004", {cutter}},
                 {"5e7c0001-0000-4000-8000-000000000006", {sculptor}}};
  manifests->starts = {{301, 900}, {302, 900}, {303, 1100}};  // the reference is 1000
  auto* impl = connectKeyboard(6, 0xB350);
  ASSERT_TRUE(impl);
  ASSERT_TRUE(foreground->started());
  const plist::Dictionary someProfile{{"name", "made up"}};
  store(connected->modelId(), connected->unitId(),
        {{"profiles", plist::Dictionary{{"profileData", plist::Dictionary{{painter, someProfile},
                                                                          {browser, someProfile},
                                                                          {sculptor, someProfile}}}}}});

  struct Step {
    const char* what;
    std::string path;
    std::string bundleId;
    std::uint32_t pid;
    bool installer;
    std::vector<std::string> notices;  // "kind executable: title | text | button", in the order shown
  };
  const std::string install = "newPluginNotification";
  const std::string restart = "com.corvane.manager.application.restart.notification";
  const Step steps[] = {
      {"a plug-in without a profile is offered", sketcher, "sketcher.desktop", 0, false,
       {install + " sketcher: A plug-in is available | Install the plug-in for Sketcher to use your keyboard's dial "
                  "with it. | Install"}},
      {"once per executable", sketcher, "sketcher.desktop", 0, false, {}},
      {"not while the installer runs", inker, "inker.desktop", 0, true, {}},
      {"the next offer replaces the earlier one", inker, "inker.desktop", 0, false,
       {install + " inker: A plug-in is available | Install the plug-in for Inker to use your keyboard's dial with "
                  "it. | Install"}},
      {"another version of a profiled application is not offered", painterBeta, "", 0, false, {}},
      {"never for Final Cut Pro", cutter, "", 0, false, {}},
      {"never for a plug-in inside its application", meeting, "", 0, false, {}},
      {"an internal plug-in needs no restart", browser, "firefox.desktop", 302, false, {}},
      {"also under its window class", browser, "Google-chrome", 302, false, {}},
      {"started after the plug-in came: no restart", sculptor, "sculptor.desktop", 303, false, {}},
      {"started before the plug-in came: a restart", painter, "painter.desktop", 301, false,
       {install + " inker: A plug-in is available | Install the plug-in for Inker to use your keyboard's dial with "
                  "it. | Install",
        restart + " painter: The Painter plug-in is installed | Restart Painter to use the plug-in. | Restart"}},
      {"a restart is offered once", painter, "painter.desktop", 301, false, {}},
  };
  std::size_t deliveries = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    manifests->installerRunning = step.installer;
    foreground->switchTo(ForegroundApplication{step.path, step.bundleId, step.pid});
    const bool delivered = manifests->notices.deliveries() > static_cast<int>(deliveries);
    deliveries = static_cast<std::size_t>(manifests->notices.deliveries());
    if (step.notices.empty()) {
      EXPECT_FALSE(delivered);
      continue;
    }
    EXPECT_TRUE(delivered);
    std::vector<std::string> shown;
    for (const auto& [id, notice] : manifests->notices.delivered()) {
      shown.push_back(notice.userInfo.getString("NotificationName") + " " +
                      notice.userInfo.getString("ExecutableName") + ": " + notice.title + " | " +
                      notice.informativeText + " | " + notice.actionButtonTitle);
      EXPECT_EQ(notice.userInfo.getInteger("YMApplicationDelegate"), 0x5eed);
      EXPECT_EQ(notice.userInfo.getString("NotificationSender"), "com.corvane.brivel.daemon.user.notification");
      EXPECT_EQ(std::filesystem::path(notice.userInfo.getString("ApplicationPath")).filename().string(),
                notice.userInfo.getString("ExecutableName"));
      EXPECT_EQ(QB4600_Dev651EImplementation::isPluginNotification(notice, manifests->applicationDelegateAddress()),
                notice.userInfo.getString("NotificationName") == install);
    }
    EXPECT_EQ(shown, step.notices);
  }
  // The flags live in the general settings, so a new run of the agent shows nothing again.
  const plist::Dictionary global = settingsStore().accessGlobalSettings();
  const plist::Dictionary* flags = global.getDict("pluginNotificationPresented");
  ASSERT_TRUE(flags);
  const plist::Dictionary* installs = flags->getDict("InstallNotificationPresented");
  const plist::Dictionary* restarts = flags->getDict("restartNotificationPresented");
  ASSERT_TRUE(installs && restarts);
  auto sorted = [](std::vector<std::string> keys) {
    std::sort(keys.begin(), keys.end());
    return keys;
  };
  EXPECT_EQ(sorted(installs->keys()), (std::vector<std::string>{"inker", "sketcher"}));
  EXPECT_EQ(sorted(restarts->keys()), (std::vector<std::string>{"painter", "sculptor"}));
  EXPECT_TRUE(restarts->getBool("sculptor"));

  // A removed profile lets the application's plug-in go.
  connected->deviceNotifications().post(kProfileRemovedNotification, connected.get(),
                                        plist::Dictionary{{"path", painter}});
  EXPECT_EQ(host->unregistered, std::vector<std::string>{painter});

  // A removed keyboard stops watching.
  impl->onDeviceRemoved();
  EXPECT_FALSE(impl->observingApplications());
  settingsStore().removeGlobalSettingsForkey("pluginNotificationPresented");
  foreground->switchTo(ForegroundApplication{sketcher, "sketcher.desktop", 0});
  EXPECT_EQ(manifests->notices.deliveries(), static_cast<int>(deliveries));
}

// The plug-in notices' texts are the translations of the feature services' texts, the
// application put in place of "%@"; a text without one is the English text.
TEST_F(DialKeyboardScenario, PluginNoticeTextsAreTheTranslationsOfTheServicesTexts) {
  const std::string sketcher = "/opt/made-up/sketcher/sketcher";
  const std::string guid = "5e7c0001-0000-4000-8000-000000000001";
  host->plugins = {{sketcher, QBPluginHost::PluginInfo{"Sketcher", guid, true, false}}};
  host->paths = {{guid, {sketcher}}};
  manifests->translations = {{"USER_NOTIFICATION_NEW_PLUGIN_TITLE", "Ein Plug-in"},
                             {"USER_NOTIFICATION_NEW_PLUGIN_BODY", "Für %@ mit 100 % Drehknopf."}};
  ASSERT_TRUE(connectKeyboard(6, 0xB350));
  foreground->switchTo(ForegroundApplication{sketcher, "sketcher.desktop", 0});
  ASSERT_EQ(manifests->notices.delivered().size(), 1u);
  const desktop::UserNotice notice = manifests->notices.delivered()[0].second;
  EXPECT_EQ(notice.title, "Ein Plug-in");
  EXPECT_EQ(notice.informativeText, "Für Sketcher mit 100 % Drehknopf.");
  EXPECT_EQ(notice.actionButtonTitle, "Install");  // not translated
}

TEST_F(DialKeyboardScenario, AnalyticsGetTheApplicationInFrontWhenItHasAProfile) {
  const std::string painter = "/opt/made-up/painter/painter", inker = "/opt/made-up/inker/inker",
                    sketcher = "/opt/made-up/sketcher/sketcher";
  const std::string xdg = dataDir + "/xdg";
  std::filesystem::create_directories(xdg + "/applications");
  std::ofstream(xdg + "/applications/made-up-painter.desktop")
      << "[Desktop Entry]\nType=Application\nName=Made-up Painter\nExec=" << painter << "\n";
  const char* savedXdg = std::getenv("XDG_DATA_HOME");
  const std::string saved = savedXdg ? savedXdg : "";
  ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);

  auto* impl = connectKeyboard(6, 0xB350);
  ASSERT_TRUE(impl);
  const plist::Dictionary someProfile{{"name", "made up"}};
  const plist::Dictionary profiles{
      {"profileData", plist::Dictionary{{painter, someProfile}, {inker, plist::Dictionary{}}}}};
  struct Case {
    const char* what;
    bool profilesEnabled;
    ForegroundApplication front;
    std::optional<plist::Dictionary> expected;
  } cases[] = {
      {"profiles off", false, {painter, "made-up-painter.desktop", 7}, std::nullopt},
      {"named by its desktop entry", true, {painter, "made-up-painter.desktop", 7},
       plist::Dictionary{{"app_name", "Made-up Painter"}, {"app_ver", ""}}},
      {"no desktop entry: the program's name", true, {painter, "", 7},
       plist::Dictionary{{"app_name", "painter"}, {"app_ver", ""}}},
      {"an empty profile", true, {inker, "", 8}, std::nullopt},
      {"no profile", true, {sketcher, "", 9}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store(connected->modelId(), connected->unitId(), {{"profiles", profiles}, {"profilesEnabled", c.profilesEnabled}});
    foreground->switchTo(c.front);
    EXPECT_EQ(featureServices->applicationProfileDictionaryForAnalytics(), c.expected);
  }
  // Without the application detector there is nothing to tell.
  foregroundApplications->stop();
  EXPECT_EQ(featureServices->applicationProfileDictionaryForAnalytics(), std::nullopt);

  if (savedXdg) {
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
}

TEST(ApplicationProfileDelegate, ReleasingADelegateClearsOnlyItsOwnPlace) {
  runloop::ManualRunLoop loop;
  agent_testing::TestFeatureServices services{loop};
  auto first = services.setApplicationProfileDelegate([] { return plist::Dictionary{{"app_name", "first"}}; });
  auto second = services.setApplicationProfileDelegate([] { return plist::Dictionary{{"app_name", "second"}}; });
  first.reset();
  EXPECT_EQ(services.applicationProfileDictionaryForAnalytics(), (plist::Dictionary{{"app_name", "second"}}));
  second.reset();
  EXPECT_EQ(services.applicationProfileDictionaryForAnalytics(), std::nullopt);
}

}  // namespace
