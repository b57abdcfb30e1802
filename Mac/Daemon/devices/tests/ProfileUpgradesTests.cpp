// Profiles that follow an application to a new version: plug-in-served applications with
// one path per version, names that keep the versions' profiles apart, native plug-ins
// registered for applications with profiles, profiles of relocated system applications
// and the question whether any plug-in-capable device has profiles enabled.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "Mac/Common/OtherAdditions/PluginProfileLists.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/features/QBPluginHost.h"
#include "Mac/Daemon/devices/tests/SettingsStoreRig.h"
#include "Mac/Daemon/devices/tests/TestDeviceWiring.h"

namespace agent_testing {
namespace {

constexpr std::uint32_t kDial = 0x6B350;
constexpr std::uint32_t kUnit = 0x51A2B3C4;

// A plug-in with one application path per version (index 0 the oldest).
class FakePluginHost : public QBPluginHost {
 public:
  std::string guid;
  std::vector<ProfileInfo> versions;
  std::string throwingGuid;
  std::vector<std::string> calls;

  std::optional<PluginInfo> HasPluginWithExecutablePath(const std::string& path) override {
    for (const auto& version : versions)
      if (version.applicationPath == path) return PluginInfo{"Sketch", guid, true, false};
    return std::nullopt;
  }
  int GetProfileApplicationPathCount(const std::string& id) override {
    if (id == throwingGuid) throw std::runtime_error("manifest unreadable");
    return id == guid ? static_cast<int>(versions.size()) : 0;
  }
  std::optional<ProfileInfo> GetPluginProfileInfo(const std::string& id, int index) override {
    if (id != guid || index < 0 || index >= static_cast<int>(versions.size())) return std::nullopt;
    return versions[index];
  }
  void rememberPluginNotificationAlreadyPresentedFor(const std::string& name, const std::string& key,
                                                     bool presented) override {
    calls.push_back("remember " + name + " " + key + " " + (presented ? "1" : "0"));
  }
  void installPlugins(const plist::Array& plugins) override {
    for (const auto& plugin : plugins)
      calls.push_back("install " + plugin.asDict()->getString("pluginGUID") + " " +
                      std::to_string(plugin.asDict()->getInteger("modelId")) +
                      (plugin.asDict()->getBool("whitelisted") ? " whitelisted" : ""));
  }
  void registerNativePluginIfNeeded(const std::string& path) override { calls.push_back("native " + path); }
};

class ProfileUpgrades : public SettingsStoreRig {
 protected:
  void SetUp() override {
    SettingsStoreRig::SetUp();
    const char* old = std::getenv("XDG_DATA_HOME");
    savedDataHome = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    // The system's data folders as the desktop's defaults, under each test's root.
    const char* oldDirs = std::getenv("XDG_DATA_DIRS");
    savedDataDirs = oldDirs ? std::optional<std::string>(oldDirs) : std::nullopt;
    setenv("XDG_DATA_DIRS", "/usr/local/share:/usr/share", 1);
    std::filesystem::create_directories(folder / "data/applications");
    std::filesystem::create_directories(folder / "opt");
    host->guid = plugin_profile_lists::pluginWhiteList().front();
    for (int version = 0; version < 3; ++version) {
      const std::string label = std::to_string(2023 + version);
      const std::string path = application("corvane-sketch-" + label, "Sketch " + label);
      host->versions.push_back({path, "Corvane Sketch", label});
    }
    device = QBDravikDevice::initWithPidUnitId(kDial, kUnit, wiring());
  }
  void TearDown() override {
    if (savedDataHome)
      setenv("XDG_DATA_HOME", savedDataHome->c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
    if (savedDataDirs)
      setenv("XDG_DATA_DIRS", savedDataDirs->c_str(), 1);
    else
      unsetenv("XDG_DATA_DIRS");
    SettingsStoreRig::TearDown();
  }

  // An installed application: its program and its desktop entry; answers the program's path.
  std::string application(const std::string& id, const std::string& name) {
    const std::filesystem::path program = folder / "opt" / id;
    std::ofstream(program) << "#!/bin/sh\n";
    std::ofstream(folder / "data/applications" / (id + ".desktop"))
        << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=" << program.string() << "\n";
    return program.string();
  }

  static plist::Dictionary profile(const std::string& name, const std::string& bundleId, int marker) {
    return plist::Dictionary{{"name", name}, {"bundleId", bundleId}, {"settings", plist::Dictionary{{"marker", marker}}}};
  }
  void storeProfiles(std::uint32_t model, const plist::Dictionary& data) const {
    store(model, kUnit, {{"profilesEnabled", true}, {"profiles", plist::Dictionary{{"profileData", data}}}});
  }
  plist::Dictionary storedProfiles(std::uint32_t model = kDial) const {
    auto stored =
        QBDravikDevice::initWithPidUnitId(model, kUnit, agent_testing::testWiring(settingsStore()))->storedSettings();
    const plist::Dictionary* profiles = stored ? stored->getDict("profiles") : nullptr;
    const plist::Dictionary* data = profiles ? profiles->getDict("profileData") : nullptr;
    return data ? *data : plist::Dictionary();
  }
  // The test's store, and the test's plug-in host.
  DeviceObjectWiring wiring() const {
    return agent_testing::testWiring(settingsStore(), agent_testing::withPluginHost(host));
  }
  const std::string& versionPath(int index) const { return host->versions[index].applicationPath; }

  std::optional<std::string> savedDataHome;
  std::optional<std::string> savedDataDirs;
  std::shared_ptr<FakePluginHost> host = std::make_shared<FakePluginHost>();
  QBDravikDevice::Pointer device;  // handed the test's store
};

TEST_F(ProfileUpgrades, PluginServedApplicationInheritsTheOldestVersionsProfileNeverBackwards) {
  struct Case {
    const char* what;
    std::vector<int> stored;  // versions with a profile (marker = 10 + version)
    int front;
    bool upgraded;
    int inheritedMarker;  // of the front version's profile afterwards; 0: none
  } cases[] = {
      {"newer version gets the old one's profile", {0}, 2, true, 10},
      {"the oldest of several profiles wins", {1, 0}, 2, true, 10},
      {"an older version does not take a newer profile", {2}, 0, false, 0},
      {"no profile of any version", {}, 1, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host->calls.clear();
    plist::Dictionary data;
    for (int version : c.stored) data.set(versionPath(version), profile("old", "corvane-sketch-old", 10 + version));
    store(kDial, kUnit, {{"profiles", plist::Dictionary()}});
    storeProfiles(kDial, data);
    const std::string front = versionPath(c.front);
    const std::string bundleId = "corvane-sketch-" + host->versions[c.front].label;
    bool found = true;
    EXPECT_EQ(device->silentProfileCopyUpgradeIfNeededForProfileWithApplicationPathWithBundleId(front, bundleId, &found),
              c.upgraded);
    EXPECT_EQ(found, c.upgraded);
    const plist::Dictionary after = storedProfiles();
    const plist::Dictionary* inherited = after.getDict(front);
    if (c.inheritedMarker == 0) {
      EXPECT_EQ(inherited != nullptr, std::find(c.stored.begin(), c.stored.end(), c.front) != c.stored.end());
      EXPECT_TRUE(host->calls.empty());
      continue;
    }
    ASSERT_NE(inherited, nullptr);
    EXPECT_EQ(inherited->getDict("settings")->getInteger("marker"), c.inheritedMarker);
    EXPECT_EQ(inherited->getString("bundleId"), bundleId);
    // The names keep the versions apart: the newest takes the plug-in's name.
    EXPECT_EQ(inherited->getString("name"), "Corvane Sketch");
    EXPECT_EQ(after.getDict(versionPath(0))->getString("name"), "Corvane Sketch 2023");
    const std::string name = std::filesystem::path(front).filename().string();
    EXPECT_EQ(host->calls, (std::vector<std::string>{
                               "remember " + name + " InstallNotificationPresented 1",
                               "remember " + name + " restartNotificationPresented 0",
                               "install " + host->guid + " " + std::to_string(kDial) + " whitelisted"}));
  }
}

TEST_F(ProfileUpgrades, VersionProfilesOfListedPluginsGetNamesApart) {
  struct Case {
    const char* what;
    int versions;          // application paths the plug-in lists
    bool listed;           // the plug-in is on the built-in list
    bool hostThrows;       // the plug-in manager fails for it
    bool newestInstalled;  // the newest version's program exists
    std::vector<std::string> names;  // of versions 0..2 afterwards
  } cases[] = {
      {"older version: display name and label", 3, true, false, true, {"Corvane Sketch 2023", "Corvane Sketch 2024", "Corvane Sketch"}},
      {"newest missing: the newest installed one takes the plain name", 3, true, false, false,
       {"Corvane Sketch 2023", "Corvane Sketch", "C"}},
      {"one application path: no duplicates", 1, true, false, true, {"A", "B", "C"}},
      {"not on the list", 3, false, false, true, {"A", "B", "C"}},
      {"plug-in manager failure skips the plug-in", 3, true, true, true, {"A", "B", "C"}},
  };
  const auto all = host->versions;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host->versions = all;
    host->guid = c.listed ? plugin_profile_lists::pluginWhiteList().back() : "corvane-unlisted-plugin";
    host->throwingGuid = c.hostThrows ? host->guid : "";
    if (!c.newestInstalled) std::filesystem::remove(versionPath(2));
    storeProfiles(kDial, {{versionPath(0), profile("A", "a", 1)},
                          {versionPath(1), profile("B", "b", 2)},
                          {versionPath(2), profile("C", "c", 3)}});
    host->versions.resize(c.versions);
    device->preventUniqueProfileNames();
    const plist::Dictionary after = storedProfiles();
    for (int version = 0; version < 3; ++version)
      EXPECT_EQ(after.getDict(all[version].applicationPath)->getString("name"), c.names[version]) << version;
    if (!c.newestInstalled) std::ofstream(all[2].applicationPath) << "#!/bin/sh\n";
  }
}

TEST_F(ProfileUpgrades, MostRecentApplicationPathIsTheNewestInstalledVersion) {
  std::string path, name;
  int index = 7;
  EXPECT_TRUE(device->getMostRecentApplicationPathForPlugin(host->guid, &path, &name, &index));
  EXPECT_EQ(path, versionPath(2));
  EXPECT_EQ(name, "Corvane Sketch");
  EXPECT_EQ(index, 2);
  for (int version = 0; version < 3; ++version) std::filesystem::remove(versionPath(version));
  EXPECT_FALSE(device->getMostRecentApplicationPathForPlugin(host->guid, &path, &name, &index));
  EXPECT_EQ(path, "");
  EXPECT_EQ(index, -1);
}

TEST_F(ProfileUpgrades, NativePluginsAreRegisteredOnlyForApplicationsWithProfiles) {
  corv::StandardFolders folders;
  folders.root = folder / "root";
  std::filesystem::create_directories(folders.root / "usr/local/share/applications");
  const std::string browser = (folder / "opt/corvane-browser").string();
  const std::string player = (folder / "opt/corvane-player").string();
  std::ofstream(browser) << "#!/bin/sh\n";
  std::ofstream(player) << "#!/bin/sh\n";
  std::ofstream(folders.root / "usr/local/share/applications/firefox.desktop")
      << "[Desktop Entry]\nType=Application\nName=Browser\nExec=" << browser << " %u\n";
  std::ofstream(folders.root / "usr/local/share/applications/spotify.desktop")
      << "[Desktop Entry]\nType=Application\nName=Player\nExec=" << player << "\n";
  storeProfiles(kDial, {{browser, profile("Browser", "firefox", 1)}});
  device->registerNativePlugins(folders);
  EXPECT_EQ(host->calls, std::vector<std::string>{"native " + browser});
}

// A browser's desktop entry is looked for in the desktop's data folders, the user's
// ($XDG_DATA_HOME) first, then each of $XDG_DATA_DIRS in order (a distribution's package
// puts it in /usr/share/applications); the first folder that has it decides, also when it
// is hidden there.
TEST_F(ProfileUpgrades, ABrowsersNativePluginIsFoundInTheFirstDataFolderThatHasItsEntry) {
  corv::StandardFolders folders;
  folders.root = folder / "root";
  setenv("XDG_DATA_DIRS", "/opt/share:/usr/share", 1);
  const std::filesystem::path user = folder / "data/applications";
  const std::filesystem::path first = folders.root / "opt/share/applications";
  const std::filesystem::path second = folders.root / "usr/share/applications";
  const std::filesystem::path outside = folders.root / "usr/local/share/applications";  // not a data folder here
  const std::string browserA = (folder / "opt/corvane-browser-a").string();
  const std::string browserB = (folder / "opt/corvane-browser-b").string();
  for (const auto& program : {browserA, browserB}) std::ofstream(program) << "#!/bin/sh\n";
  const auto entry = [](const std::string& program, bool hidden) {
    return "[Desktop Entry]\nType=Application\nName=Browser\nExec=" + program + " %u\n" + (hidden ? "Hidden=true\n" : "");
  };
  struct Placed {
    std::filesystem::path folder;
    std::string program;
    bool hidden = false;
  };
  const struct {
    const char* what;
    std::vector<Placed> entries;
    std::vector<std::string> calls;
  } cases[] = {
      {"a distribution's package", {{second, browserA}}, {"native " + browserA}},
      {"the user's own", {{user, browserA}}, {"native " + browserA}},
      {"the first system folder before the second", {{second, browserB}, {first, browserA}}, {"native " + browserA}},
      {"the user's before the system's", {{second, browserB}, {user, browserA}}, {"native " + browserA}},
      {"hidden by the user", {{second, browserB}, {user, browserA, true}}, {}},
      {"only outside the data folders", {{outside, browserA}}, {}},
  };
  storeProfiles(kDial, {{browserA, profile("Browser", "firefox", 1)}, {browserB, profile("Browser", "firefox", 2)}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& placed : c.entries) {
      std::filesystem::create_directories(placed.folder);
      std::ofstream(placed.folder / "firefox.desktop") << entry(placed.program, placed.hidden);
    }
    host->calls.clear();
    device->registerNativePlugins(folders);
    EXPECT_EQ(host->calls, c.calls);
    for (const auto& placed : c.entries) std::filesystem::remove(placed.folder / "firefox.desktop");
  }
}

// Every browser the suite knows by an identifier (its window class and desktop entry id)
// gets its native plug-in from the entry its package installs: Debian's own browsers
// (firefox-esr, chromium) as much as the vendors' and the Flatpaks'.
TEST_F(ProfileUpgrades, EveryKnownBrowserFindsItsDesktopEntry) {
  corv::StandardFolders folders;
  folders.root = folder / "root";
  const std::filesystem::path system = folders.root / "usr/share/applications";
  std::filesystem::create_directories(system);
  std::vector<std::string> ids{"firefox-esr", "chromium", "firefox", "google-chrome"};
  for (const auto& row : plugin_profile_lists::browserIdentifiers())
    if (std::find(ids.begin(), ids.end(), row.identifier) == ids.end()) ids.push_back(row.identifier);
  plist::Dictionary profiles;
  std::vector<std::string> expected;
  for (const std::string& id : ids) {
    const std::string program = (folder / "opt" / ("corvane-browser-" + id)).string();
    std::ofstream(program) << "#!/bin/sh\n";
    std::ofstream(system / (id + ".desktop"))
        << "[Desktop Entry]\nType=Application\nName=Browser " << id << "\nExec=" << program << " %u\n";
    profiles[program] = profile("Browser " + id, id, 1);
    expected.push_back("native " + program);
  }
  storeProfiles(kDial, profiles);
  device->registerNativePlugins(folders);
  std::sort(expected.begin(), expected.end());
  std::sort(host->calls.begin(), host->calls.end());
  EXPECT_EQ(host->calls, expected);
}

TEST_F(ProfileUpgrades, ProfilesOfVanishedSystemApplicationsMoveToTheSystemPath) {
  corv::StandardFolders folders;
  folders.root = folder / "root";
  std::filesystem::create_directories(folders.root / "usr/share/applications");
  std::ofstream(folders.root / "usr/share/applications/corvane-viewer.desktop") << "";
  const std::string present = versionPath(0);
  const std::string systemPath = QBDravikDevice::systemPathForApplication("corvane-viewer.desktop", folders);
  EXPECT_EQ(systemPath, (folders.root / "usr/share/applications/corvane-viewer.desktop").string());
  EXPECT_EQ(QBDravikDevice::applicationsOnSystemDomain(folders), std::vector<std::string>{"corvane-viewer.desktop"});
  storeProfiles(kDial, {{"/opt/gone/corvane-viewer.desktop", profile("Viewer", "corvane-viewer", 4)},
                        {present, profile("Sketch", "s", 5)}});
  // This system has no release that relocates its applications.
  device->updateDeviceSettingsForCurrentOS();
  EXPECT_TRUE(storedProfiles().contains("/opt/gone/corvane-viewer.desktop"));

  EXPECT_TRUE(device->moveProfilesOfRelocatedSystemApplications(folders));
  const plist::Dictionary after = storedProfiles();
  EXPECT_FALSE(after.contains("/opt/gone/corvane-viewer.desktop"));
  ASSERT_NE(after.getDict(systemPath), nullptr);
  EXPECT_EQ(after.getDict(systemPath)->getDict("settings")->getInteger("marker"), 4);
  EXPECT_EQ(after.getDict(present)->getString("name"), "Sketch");
  EXPECT_FALSE(device->moveProfilesOfRelocatedSystemApplications(folders));
}

// A desktop entry naming its program without a folder: the program is looked for along
// PATH, whose entries the user sets. One that cannot be looked into (here a link to itself)
// is passed over, and the profile follows its application to the program found after it.
TEST_F(ProfileUpgrades, AProfileFollowsItsDesktopEntryToAProgramOnThePathPastAnUnreadableEntry) {
  constexpr std::uint32_t kMouse = 0x4082;
  std::filesystem::create_directories(folder / "bin");
  std::ofstream(folder / "bin/corvane-notes") << "#!/bin/sh\n";
  std::ofstream(folder / "data/applications/corvane-notes.desktop")
      << "[Desktop Entry]\nType=Application\nName=Corvane Notes\nExec=corvane-notes %F\n";
  std::filesystem::create_symlink(folder / "loop", folder / "loop");
  const char* old = std::getenv("PATH");
  const std::string savedPath = old ? old : "";
  setenv("PATH", ((folder / "loop").string() + ":" + (folder / "bin").string()).c_str(), 1);
  storeProfiles(kMouse, {{"/opt/old/corvane-notes", profile("Notes", "corvane-notes", 7)}});
  auto mouse = QBDravikDevice::initWithPidUnitId(kMouse, kUnit, wiring());
  const std::string program = (folder / "bin/corvane-notes").string();
  bool found = false;
  bool upgraded = false;
  EXPECT_NO_THROW(upgraded = mouse->silentProfileCopyUpgradeIfNeededForProfileWithApplicationPathWithBundleId(
                      program, "corvane-notes", &found));
  setenv("PATH", savedPath.c_str(), 1);
  EXPECT_TRUE(upgraded);
  EXPECT_TRUE(found);
  const plist::Dictionary after = storedProfiles(kMouse);
  ASSERT_NE(after.getDict(program), nullptr) << plist::Value(after).describe();
  EXPECT_EQ(after.getDict(program)->getDict("settings")->getInteger("marker"), 7);
  EXPECT_EQ(after.getDict(program)->getString("name"), "Corvane Notes");
}

TEST_F(ProfileUpgrades, PluginProfilesEnabledWhenAPluginCapableDeviceHasProfilesOn) {
  struct Case {
    const char* what;
    std::uint32_t model;
    bool enabled;
    bool answer;
  } cases[] = {
      {"dial keyboard with profiles", kDial, true, true},
      {"dial keyboard without profiles", kDial, false, false},
      {"thumbwheel mouse with profiles", 0x2B030, true, true},
      {"model without plug-in support", 0x24082, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto live = QBDravikDevice::initWithPidUnitId(c.model, kUnit, wiring());
    store(c.model, kUnit, {{"profilesEnabled", c.enabled}});
    QBDravikDevice::addDravikDeviceToGlobalInstances(live);
    EXPECT_EQ(live->pluginProfilesEnabledForOneOrMoreDevices(), c.answer);
    QBDravikDevice::removeDravikDeviceFromGlobalInstances(live.get());
  }
}

}  // namespace
}  // namespace agent_testing
