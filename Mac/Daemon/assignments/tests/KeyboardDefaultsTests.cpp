// The keyboards' per-device classes: the literal entries of their keys, which devices
// they accept, their log lines, the corrections and upgrades of stored settings, the
// settings window opened by Fn with the Fn left click, and the emoji keyboard's profile
// of the messaging application's plug-in.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Mac/Daemon/assignments/tests/PerDeviceWiring.h"
#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/actions/EmojiActions.h"
#include "Mac/Daemon/actions/tests/TaskRegistryWiring.h"
#include "Mac/Daemon/assignments/QB1B04_Dev6521Implementation.h"
#include "Mac/Daemon/assignments/QB1B04_Dev652FImplementation.h"
#include "Mac/Daemon/assignments/tests/PerDeviceTestSupport.h"
#include "Mac/Daemon/buttons/QB1B04AssignmentTables.h"
#include "Mac/Daemon/devices/SettingsDictionaries.h"
#include "Mac/Daemon/devices/tests/SettingsStoreRig.h"
#include "Mac/Daemon/features/QBFeatureServices.h"
#include "Mac/Daemon/features/tests/TestFeatureServices.h"
#include "Platform/desktop/Launcher.h"
#include "Mac/Daemon/devices/tests/TestDeviceWiring.h"
#include "Mac/Daemon/features/QBPluginHost.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace assignments {
namespace {

using testing::Instance;
using testing::registeredRow;
using testing::TraceRecorder;

Instance make(const std::string& className, std::uint32_t modelId) {
  return testing::makeInstance(registeredRow(className), modelId);
}

const plist::Dictionary* entryOf(const plist::Dictionary& defaults, const std::string& key) {
  const plist::Dictionary* preferences = defaults.getDict("controlIDPreferences");
  return preferences ? preferences->getDict(key) : nullptr;
}

TEST(KeyboardDefaults, KeysCarryTheirNamesTasksListsAndData) {
  enum Data { MouseData, EmojiData, NoData };
  const struct {
    const char* className;
    std::uint32_t model;
    const char* key;
    const char* name;
    const char* defaultTask;  // null: no "defaultTask"
    std::int64_t task;
    const char* list;       // null: no "assignmentList"
    const char* fixedTask;  // the one task of "assignments"; null: none
    Data data;
  } cases[] = {
      // Keys written with at least two digits, and longer ids as they come.
      {"QB1B04_Dev652CImplementation", 0x6B361, "0x0a", "Calculator", "Calculator", 10, "6b361_FKeyAssignmentList",
       nullptr, MouseData},
      {"QB1B04_Dev652CImplementation", 0x6B361, "0x0d", "Eject", "Eject", 13, "6b361_FKeyAssignmentListWithEject",
       nullptr, MouseData},
      {"QB1B04_Dev653FImplementation", 0x2B36A, "0x10a", "PrintScreen2", "PrintScreen2", 223,
       "2b363_FKeyAssignmentList", nullptr, MouseData},
      // Names as the control-name table gives them: none for 229, "PreviousSong" for 230.
      {"QB1B04_Dev653FImplementation", 0x2B36A, "0xe5", "CidUnknown", "PlayPause", 4, "2b363_FKeyAssignmentList",
       nullptr, MouseData},
      {"QB1B04_Dev652EImplementation", 0x2B363, "0xe5", "CidUnknown", "PlayPause", 4, "2b363_FKeyAssignmentList",
       nullptr, MouseData},
      {"QB1B04_Dev6528Implementation", 0x2B364, "0xe6", "PreviousSong", "NextSong", 5, "2b364_FKeyAssignmentList",
       nullptr, MouseData},
      {"QB1B04_Dev653FImplementation", 0x2B36A, "0x11d", "MacDoNotDisturb", "MacDoNotDisturb", 242,
       "2b36a_FKeyAssignmentListWithDND", nullptr, MouseData},
      {"QB1B04_Dev6512Implementation", 0x6B34C, "0xdd", "CidUnknown", "InputLanguage", 186,
       "FKeyAssignmentList6B34C-PageDown", nullptr, MouseData},
      {"QB1B04_Dev6512Implementation", 0x6B34C, "0xd6", "MultiPlatformMenu2", "Launchpad", 179,
       "FKeyAssignmentList6B34C", nullptr, MouseData},
      // The Fn key is fixed on its task and has no task data.
      {"QB1B04_Dev652EImplementation", 0x2B363, "0x34", "FnKey", nullptr, 129, nullptr, "0x81", NoData},
      {"QB1B04_Dev6523Implementation", 0x6B35A, "0x34", "FnKey", nullptr, 129, nullptr, "0x81", NoData},
      {"QB1B04_Dev652FImplementation", 0x2B365, "0x34", "FnKey", nullptr, 98, nullptr, "0x62", NoData},
      // Keys with only their name and task, and fixed keys with task data.
      {"QB1B04_Dev652DImplementation", 0x1B362, "0xbe", "MultiPlatformInsert", nullptr, 154, nullptr, nullptr, NoData},
      {"QB1B04_Dev652DImplementation", 0x1B362, "0xbf", "ScreenCapture", nullptr, 155, nullptr, nullptr, NoData},
      {"QB1B04_Dev652DImplementation", 0x1B362, "0xc1", "FnUp", nullptr, 112, nullptr, "0x70", MouseData},
      {"QB1B04_Dev652DImplementation", 0x1B362, "0xc0", "FnDown", nullptr, 111, nullptr, "0x6f", MouseData},
      {"QB1B04_Dev6521Implementation", 0x6B353, "0xb7", "FnLeftClick", nullptr, 146, nullptr, "0x92", MouseData},
      {"QB1B04_Dev6521Implementation", 0x6B353, "0xba", "MultiPlatformAppSwitch", "MacAppSwitch", 197,
       "FKeyAssignmentList6B353+MacAppSwitch", nullptr, MouseData},
      {"QB1B04_Dev6526Implementation", 0x6B35B, "0x6f", "LockComputer", "ScreenLock", 68,
       "6b35b_FKeyAssignmentListWithLockScreen", nullptr, MouseData},
      {"QB1B04_Dev6541Implementation", 0x2B36E, "0x117", "StandardDelete", "StandardDelete", 236,
       "2b369_FKeyAssignmentListWithDelete", nullptr, MouseData},
      // The emoji keys' data is the emoji keyboard's own.
      {"QB1B04_Dev652FImplementation", 0x2B365, "0x104", "UnicodeEmoji1", "UnicodeEmoji1", 217,
       "2B365_UnicodeEmojiKeyAssignmentList", nullptr, EmojiData},
      {"QB1B04_Dev652FImplementation", 0x2B365, "0x108", "UnicodeEmojiMenu", "UnicodeEmojiMenu", 221,
       "2B365_UnicodeEmojiMenuKeyAssignmentList", nullptr, EmojiData},
      {"QB1B04_Dev652FImplementation", 0x2B365, "0x103", "Dictation", "Dictation", 216,
       "2B365_DictationKeyAssignmentList", nullptr, MouseData},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.className) + " " + c.key);
    auto keyboard = make(c.className, c.model);
    const plist::Dictionary defaults = keyboard.defaults();
    const plist::Dictionary* entry = entryOf(defaults, c.key);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->getString("name"), c.name);
    EXPECT_EQ(entry->getInteger("currentAssignment", -1), c.task);
    EXPECT_EQ(entry->contains("defaultTask"), c.defaultTask != nullptr);
    if (c.defaultTask) {
      EXPECT_EQ(entry->getString("defaultTask"), c.defaultTask);
    }
    EXPECT_EQ(entry->contains("assignmentList"), c.list != nullptr);
    if (c.list) {
      EXPECT_EQ(entry->getString("assignmentList"), c.list);
    }
    if (c.fixedTask) {
      EXPECT_EQ(*entry->get("assignments"), plist::Value::dict({{c.fixedTask, plist::Dictionary()}}));
    } else {
      EXPECT_FALSE(entry->contains("assignments"));
    }
    switch (c.data) {
      case MouseData:
        EXPECT_EQ(*entry->get("assignmentData"), QB1B04AssignmentTables::mouseAssignmentsData(keyboard.device.get()));
        break;
      case EmojiData:
        EXPECT_EQ(*entry->get("assignmentData"), QB1B04AssignmentTables::keyboardDev652FAssignmentsData(keyboard.device.get()));
        break;
      case NoData:
        EXPECT_FALSE(entry->contains("assignmentData"));
        break;
    }
    // Keyboards have no gesture-button settings, Fn group or current group.
    EXPECT_EQ(defaults.keys(), std::vector<std::string>{"controlIDPreferences"});
  }
}

TEST(KeyboardDefaults, DashboardKeyReplicatesItsTaskToTheLaunchpadKey) {
  const plist::Dictionary defaults = make("QB1B04_Dev6518Implementation", 0x6B350).defaults();
  const plist::Dictionary* dashboard = entryOf(defaults, "0xff");
  ASSERT_TRUE(dashboard);
  EXPECT_EQ(*dashboard->get("replicateAssignmentToControlIds"), plist::Value::array({225}));
  EXPECT_EQ(dashboard->getString("assignmentList"), "MirelleFKeyAssignmentList");
  EXPECT_EQ(dashboard->getInteger("currentAssignment"), 110);
  EXPECT_FALSE(entryOf(defaults, "0xe1")->contains("replicateAssignmentToControlIds"));
  EXPECT_EQ(defaults.getDict("controlIDPreferences")->size(), 19u);
}

TEST(KeyboardDefaults, ClassesAcceptTheirOwnModelsOnly) {
  const struct {
    const char* className;
    std::vector<std::uint32_t> accepted;
    std::vector<std::uint32_t> refused;
  } cases[] = {
      {"QB1B04_Dev6509Implementation", {0xB330, 0xB33C, 0x1B33D}, {0xB331, 0x1B330, 0x6B350}},
      {"QB1B04_Dev652EImplementation", {0x2B363}, {0x6B35B}},
      {"QB1B04_Dev6526Implementation", {0x6B35B}, {0x2B363}},
      {"QB1B04_Dev6541Implementation", {0x2B36E}, {0x2B369}},
      {"QB1B04_Dev6540Implementation", {0x2B369}, {0x2B36E}},
      {"QB1B04_Dev653FImplementation", {0x2B36A}, {0x2B369, 0x2B36E}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.className);
    const PerDeviceClassRow& row = registeredRow(c.className);
    for (std::uint32_t model : c.accepted) EXPECT_TRUE(row.acceptsModel(model)) << std::hex << model;
    for (std::uint32_t model : c.refused) EXPECT_FALSE(row.acceptsModel(model)) << std::hex << model;
  }
  // The second backlight-and-delete model gives the first one's keys.
  EXPECT_EQ(make("QB1B04_Dev6541Implementation", 0x2B36E).defaults(),
            make("QB1B04_Dev6540Implementation", 0x2B369).defaults());
}

TEST(KeyboardDefaults, KeyboardsLogSetupAndConnectionUnderTheRunningClassOnly) {
  const struct {
    const char* className;
    std::uint32_t model;
    const char* tag;
    const char* setup;
  } cases[] = {
      {"QB1B04_Dev6541Implementation", 0x2B36E, "QB1B04_Dev653FImplementation",
       "QB1B04_Dev6541Implementation::setupDevice"},
      {"QB1B04_Dev652EImplementation", 0x2B363, "QB1B04_Dev652EImplementation",
       "QB1B04_Dev652EImplementation::setupDevice"},
      {"QB1B04_Dev6518Implementation", 0x6B350, "QB1B04_Dev6518Implementation",
       "QB1B04_Dev6518Implementation::setupDevice context: 2"},
      {"QB1B04_Dev6512Implementation", 0x6B34C, "QB1B04_Dev6512Implementation",
       "QB1B04_Dev6512Implementation::setupDevice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.className);
    TraceRecorder recorder;
    {
      auto keyboard = make(c.className, c.model);
      EXPECT_TRUE(recorder.lines.empty()) << recorder.lines.front();
      EXPECT_TRUE(keyboard.device->deviceProperties().contains("buttonTaskAssignments"));
      keyboard.implementation->onConnected(true);
      keyboard.implementation->setupDevicePidDictContext({}, {}, 2);
      keyboard.defaults();
    }
    const std::string tag = std::string(c.tag) + ": ";
    std::vector<std::string> own;
    for (const auto& line : recorder.lines)
      if (line.rfind(tag, 0) == 0) own.push_back(line);
    EXPECT_EQ(own, (std::vector<std::string>{tag + c.className + "::onConnected(settingsRetained = 1)", tag + c.setup}));
  }
}

TEST(KeyboardDefaults, KeyboardWithDefaultKeyActionsGivesNoDefaults) {
  TraceRecorder recorder;
  auto keyboard = make("QB1B04_Dev6509Implementation", 0x1B33D);
  EXPECT_FALSE(keyboard.implementation->defaultFeatureSettings(nullptr).has_value());
  EXPECT_FALSE(keyboard.device->deviceProperties().contains("buttonTaskAssignments"));
  keyboard.implementation->onConnected(true);
  keyboard.implementation->onConnected(false);
  const std::string tag = "QB1B04_Dev6509Implementation: ";
  ASSERT_GE(recorder.lines.size(), 3u);
  EXPECT_EQ(recorder.lines[0].rfind(tag + "QB1B04_Dev6509Implementation::initWithDevice self = 0x", 0), 0u);
  EXPECT_NE(recorder.lines[0].find("model Id = 0x1b33d"), std::string::npos) << recorder.lines[0];
  for (const char* line :
       {"QB1B04_Dev6509Implementation::onConnected(settingsRetained = 1)", "  -- settings already retained.",
        "QB1B04_Dev6509Implementation::onConnected(settingsRetained = 0)",
        "  -- settings not retained. Configuring keys for default actions",
        "QB1B04_Dev6509Implementation::defaultFeatureSettings - applying default settings for device: 0x0001b33d"})
    EXPECT_TRUE(recorder.has(tag + line)) << line;
  // Created without a connection of its own.
  EXPECT_EQ(std::count_if(recorder.lines.begin(), recorder.lines.end(),
                          [](const std::string& line) { return line.find("onConnected") != std::string::npos; }),
            2);
}

plist::Dictionary storedBacklightKeys(std::optional<std::string> downList, std::optional<std::int64_t> downTask,
                                      std::optional<std::string> upList, std::optional<std::int64_t> upTask) {
  auto entry = [](const std::optional<std::string>& list, const std::optional<std::int64_t>& task) {
    plist::Dictionary made;
    if (list) made.set("assignmentList", *list);
    if (task) made.set("currentAssignment", *task);
    return made;
  };
  plist::Dictionary preferences;
  if (downList || downTask) preferences.set("0xe2", entry(downList, downTask));
  if (upList || upTask) preferences.set("0xe3", entry(upList, upTask));
  return {{"controlIDPreferences", std::move(preferences)}};
}

plist::Value listChange(const char* key, const std::string& list) {
  return plist::Value::array({"controlIDPreferences", key, plist::Value::dict({{"assignmentList", list}})});
}
plist::Value taskChange(const char* key, std::int64_t task) {
  return plist::Value::array({"controlIDPreferences", key, plist::Value::dict({{"currentAssignment", task}})});
}

TEST(KeyboardDefaults, BacklightKeysOfEarlierReleasesAreBroughtInLine) {
  const std::string b = "6b35b_FKeyAssignmentListWithBacklight";
  const std::string c = "6b361_FKeyAssignmentListWithBacklight";
  const struct {
    const char* what;
    const char* className;
    std::uint32_t model;
    plist::Dictionary stored;
    plist::Array changes;
  } cases[] = {
      {"shared lists and swapped tasks", "QB1B04_Dev6526Implementation", 0x6B35B,
       storedBacklightKeys(b, 194, b, 193),
       {listChange("0xe2", b + "Down"), listChange("0xe3", b + "Up"), taskChange("0xe2", 193),
        taskChange("0xe3", 194)}},
      {"the down key alone, its list first", "QB1B04_Dev652CImplementation", 0x6B361,
       storedBacklightKeys(c, 194, std::nullopt, std::nullopt),
       {listChange("0xe2", c + "Down"), taskChange("0xe2", 193)}},
      {"already in the current form", "QB1B04_Dev652CImplementation", 0x6B361,
       storedBacklightKeys(c + "Down", 193, c + "Up", 194), {}},
      {"a task stored as text", "QB1B04_Dev652CImplementation", 0x6B361,
       storedBacklightKeys(std::nullopt, std::nullopt, std::nullopt, std::nullopt), {}},
      {"the other model's list names do not match", "QB1B04_Dev652CImplementation", 0x6B361,
       storedBacklightKeys(b, 193, b, 194), {}},
      // The derived keyboard compares with its base's list names, but its tasks are swapped back.
      {"derived keyboard", "QB1B04_Dev652EImplementation", 0x2B363,
       storedBacklightKeys("2b363_FKeyAssignmentListWithBacklight", 194, b, 193),
       {listChange("0xe3", b + "Up"), taskChange("0xe2", 193), taskChange("0xe3", 194)}},
  };
  for (const auto& c2 : cases) {
    SCOPED_TRACE(c2.what);
    auto keyboard = make(c2.className, c2.model);
    auto changes = keyboard.implementation->changedDeviceSettings(c2.stored);
    ASSERT_TRUE(changes.has_value());
    EXPECT_EQ(*changes, c2.changes);
    EXPECT_FALSE(keyboard.implementation->removedDeviceSettings().has_value());
  }
  // Text and missing levels read as no match.
  auto keyboard = make("QB1B04_Dev652CImplementation", 0x6B361);
  const plist::Dictionary odd{{"controlIDPreferences", plist::Dictionary{{"0xe2", "not an entry"},
                                                                       {"0xe3", plist::Dictionary{
                                                                                    {"currentAssignment", "193"}}}}}};
  EXPECT_EQ(*keyboard.implementation->changedDeviceSettings(odd), (plist::Array{taskChange("0xe3", 194)}));
  EXPECT_EQ(*keyboard.implementation->changedDeviceSettings({}), plist::Array());
  for (const char* other : {"QB1B04_Dev6523Implementation", "QB1B04_Dev6528Implementation"})
    EXPECT_FALSE(make(other, registeredRow(other).modelIds.front()).implementation->changedDeviceSettings(
        storedBacklightKeys(c, 194, c, 193)));
}

TEST(KeyboardDefaults, UpgradesWriteTheCurrentListsIntoStoredSettings) {
  const plist::Dictionary stale{
      {"0xe2", plist::Dictionary{{"assignmentList", "MirelleFKeyAssignmentList"}, {"currentAssignment", 193}}},
      {"0xe3", plist::Dictionary{{"assignmentList", "MirelleFKeyAssignmentListWithBacklightUp"}}},
      {"0xdd", plist::Dictionary{{"assignmentList", "FKeyAssignmentList6B34C"}}}};
  const struct {
    const char* what;
    const char* className;
    std::uint32_t model;
    plist::Dictionary stored;
    plist::Dictionary upgraded;
  } cases[] = {
      {"dial keyboard: both backlight keys; no lock key is added", "QB1B04_Dev6518Implementation", 0x6B350,
       {{"controlIDPreferences", stale}},
       {{"controlIDPreferences",
         plist::Dictionary{
             {"0xe2", plist::Dictionary{{"assignmentList", "MirelleFKeyAssignmentListWithBacklightDown"},
                                        {"currentAssignment", 193}}},
             {"0xe3", plist::Dictionary{{"assignmentList", "MirelleFKeyAssignmentListWithBacklightUp"}}},
             {"0xdd", plist::Dictionary{{"assignmentList", "FKeyAssignmentList6B34C"}}}}}}},
      {"multi-platform keyboard: the language key", "QB1B04_Dev6512Implementation", 0x6B34C,
       {{"controlIDPreferences", stale}},
       {{"controlIDPreferences",
         plist::Dictionary{
             {"0xe2", plist::Dictionary{{"assignmentList", "MirelleFKeyAssignmentList"}, {"currentAssignment", 193}}},
             {"0xe3", plist::Dictionary{{"assignmentList", "MirelleFKeyAssignmentListWithBacklightUp"}}},
             {"0xdd", plist::Dictionary{{"assignmentList", "FKeyAssignmentList6B34C-PageDown"}}}}}}},
      {"without control settings", "QB1B04_Dev6512Implementation", 0x6B34C, {{"profilesEnabled", false}},
       {{"profilesEnabled", false}}},
      {"without control settings", "QB1B04_Dev6518Implementation", 0x6B350, {{"profilesEnabled", false}},
       {{"profilesEnabled", false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.className) + ": " + c.what);
    auto keyboard = make(c.className, c.model);
    plist::Dictionary settings = c.stored;
    EXPECT_TRUE(keyboard.implementation->upgradeSettingsInDictionary(settings));
    EXPECT_EQ(settings, c.upgraded);
    // Every upgrade writes the same again.
    EXPECT_TRUE(keyboard.implementation->upgradeSettingsInDictionary(settings));
    EXPECT_EQ(settings, c.upgraded);
  }
  plist::Dictionary untouched{{"controlIDPreferences", stale}};
  EXPECT_FALSE(make("QB1B04_Dev652CImplementation", 0x6B361).implementation->upgradeSettingsInDictionary(untouched));
}

using StoredKeyboardSettings = agent_testing::SettingsStoreRig;

// The dial keyboard copies its launchpad key's task to its dashboard key in the stored
// settings at the setup pass after a connection only.
TEST_F(StoredKeyboardSettings, DialKeyboardReplicatesItsKeysAtTheSetupAfterAConnection) {
  constexpr std::uint32_t kDialKeyboard = 0x6B350;
  constexpr std::uint32_t kUnitId = 0x7E57AB1E;
  auto device = QBDravikDevice::initWithPidUnitId(kDialKeyboard, kUnitId,
                                                  agent_testing::gestureTaskRegistryDeviceWiring(settingsStore()));
  auto keyboardOnDevice = makePerDeviceInstance(registeredRow("QB1B04_Dev6518Implementation"), *device);
  auto dashboardTask = [&] {
    auto stored = settingsStore().accessSettingsByDevicePidUnitId(kDialKeyboard, kUnitId);
    const plist::Dictionary* preferences = stored ? stored->getDict("controlIDPreferences") : nullptr;
    return preferences ? preferences->getDict("0xff")->getInteger("currentAssignment", -1) : -1;
  };
  store(kDialKeyboard, kUnitId,
        {{"controlIDPreferences",
          plist::Dictionary{{"0xe1", plist::Dictionary{{"currentAssignment", 67}}},
                            {"0xff", plist::Dictionary{{"currentAssignment", 110},
                                                       {"replicateAssignmentToControlIds", plist::Array{225}}}}}}});
  keyboardOnDevice->setupDevicePidDictContext({}, {}, 2);
  EXPECT_EQ(dashboardTask(), 110);
  keyboardOnDevice->setupDevicePidDictContext({}, {}, 1);
  EXPECT_EQ(dashboardTask(), 67);
}

// ---- Fn with the Fn left click ----

class SettingsWindowLaunch : public ::testing::Test {
 protected:
  // The loop of the keyboard's services (the launches need none driven).
  runloop::ManualRunLoop loop;
  testing::DesktopLaunchScope launchScope{loop};
  std::shared_ptr<desktop::RecordingLauncher>& launcher = launchScope.launcher;
};

TEST_F(SettingsWindowLaunch, FnWithTheFnLeftClickOpensTheSettingsWindowOncePerReport) {
  launchScope.installSettingsWindow();
  auto keyboard = testing::makeInstance(registeredRow("QB1B04_Dev6521Implementation"), 0x6B353,
                                        launchScope.featureServices);
  auto& listener = dynamic_cast<QB1B04_Dev6521Implementation&>(*keyboard.implementation);
  const std::vector<std::string> launch{testing::DesktopLaunchScope::kSettingsWindowProgram, "--initiator", "fn+lmb"};
  const struct {
    std::vector<std::uint32_t> held;
    std::size_t launches;
  } reports[] = {
      {{52}, 0}, {{52, 183}, 1}, {{183, 52, 0, 0}, 2}, {{183}, 2}, {{}, 2}, {{52, 182}, 2}, {{184, 52, 183}, 3},
  };
  for (const auto& report : reports) {
    listener.onKeyChange(report.held);
    EXPECT_EQ(launcher->launches.size(), report.launches);
  }
  for (const auto& argv : launcher->launches) EXPECT_EQ(argv, launch);
}

TEST_F(SettingsWindowLaunch, WithoutTheSettingsWindowNothingIsStarted) {
  TraceRecorder recorder;
  auto keyboard = make("QB1B04_Dev6521Implementation", 0x6B353);
  dynamic_cast<QB1B04_Dev6521Implementation&>(*keyboard.implementation).onKeyChange({52, 183});
  EXPECT_TRUE(launcher->launches.empty());
  EXPECT_TRUE(recorder.has("QB1B04_Dev6521Implementation: -- the settings window is not installed"));
}

TEST(KeyboardDefaults, TouchKeyboardRemapsTheAppSwitcherAndRetriesTheSpecialKeysFeature) {
  TraceRecorder recorder;
  auto keyboard = make("QB1B04_Dev6521Implementation", 0x6B353);
  const plist::Dictionary* taskTypes = keyboard.device->deviceProperties().getDict("buttonTaskAssignments");
  ASSERT_TRUE(taskTypes);
  EXPECT_EQ(*taskTypes->get("0xc5"), plist::Value::dict({{"type", "remap"}, {"targetControlID", 186}}));
  EXPECT_TRUE(recorder.lines.empty());

  auto& listener = dynamic_cast<QB1B04_Dev6521Implementation&>(*keyboard.implementation);
  listener.onConnected(false);
  EXPECT_FALSE(listener.holdsSpecialKeysFeature());
  listener.onDisconnected();
  listener.onConnected(true);
  const std::string tag = "QB1B04_Dev6521Implementation: ";
  EXPECT_EQ(recorder.lines,
            (std::vector<std::string>{tag + "QB1B04_Dev6521Implementation::onConnected(settingsRetained = 0)",
                                      tag + "QB1B04Dev6521Implementation: getting 0x1B04 feature...",
                                      tag + "... error getting 0x1B04 feature.",
                                      tag + "Unsubscribing to 1B04 key reports",
                                      tag + "QB1B04_Dev6521Implementation::onConnected(settingsRetained = 1)",
                                      tag + "QB1B04Dev6521Implementation: getting 0x1B04 feature...",
                                      tag + "... error getting 0x1B04 feature."}));
}

// ---- the emoji keyboard's messaging profile ----

constexpr const char* kMessaging = QB1B04_Dev652FImplementation::kWeChatPluginGUID;
constexpr const char* kOtherPlugin = "5f0c3a1e-7d24-4b8e-9a61-2c4d8e0f1b37";
constexpr std::uint32_t kEmojiKeyboard = 0x2B365;
constexpr std::uint32_t kUnit = 0x51C0FFEE;

TEST(KeyboardDefaults, MessagingPluginDataCoversItsFiveEmojiTasksOnly) {
  QBPluginHost withoutPlugins;
  PluginMetadataReader reader(kEmojiKeyboard, kMessaging, [](const std::string&) { return std::nullopt; },
                              withoutPlugins);
  const struct {
    const char* guid;
    std::int32_t task;
    const char* key;  // null: empty
  } cases[] = {{kMessaging, 627, nullptr},     {kMessaging, 628, "0x274"}, {kMessaging, 630, "0x276"},
               {kMessaging, 632, "0x278"},     {kMessaging, 633, nullptr}, {kOtherPlugin, 628, nullptr},
               {"C2BC3DDA-9B95-4C59-A3E7-3C3C82C4E372", 628, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.guid << " " << c.task);
    const plist::Dictionary data =
        QB1B04_Dev652FImplementation::defaultPluginAssignmentDataWithReaderPluginTasksID(reader, c.guid, c.task);
    if (!c.key) {
      EXPECT_TRUE(data.empty());
      continue;
    }
    EXPECT_EQ(data.keys(), std::vector<std::string>{c.key});
    EXPECT_EQ(*data.get(c.key), QBWeChatEmojiDaemonAction::defaultAssignmentDataForTask(c.task));
  }
}

// Manifests of the messaging plug-in fixture.
class MessagingManifests : public agent_testing::TestFeatureServices {
 public:
  using TestFeatureServices::TestFeatureServices;
  std::optional<std::string> manifestFilePath(std::uint32_t, const std::string& name,
                                              const std::string& guid) override {
    if (guid != kMessaging && guid != kOtherPlugin) return std::nullopt;
    return (std::filesystem::path(CORV_ASSIGNMENTS_PLUGIN_DIR) / "messaging" / name).string();
  }
};

class MessagingProfile : public agent_testing::SettingsStoreRig {
 protected:
  void SetUp() override {
    SettingsStoreRig::SetUp();
    auto services = std::make_shared<MessagingManifests>(mainLoop);
    const DeviceObjectWiring wiring =
        agent_testing::testWiring(settingsStore(),
                                  agent_testing::withPerDeviceClasses(
                                      agent_testing::withPluginHost(pluginHost, agent_testing::gestureTaskWiring())),
                                  services);
    device = QBDravikDevice::initWithPidUnitId(kEmojiKeyboard, kUnit, wiring);
    keyboard = std::make_unique<QB1B04_Dev652FImplementation>(*device, registeredRow("QB1B04_Dev652FImplementation"));
  }
  void TearDown() override {
    keyboard.reset();
    SettingsStoreRig::TearDown();
  }
  void storeProfile(const plist::Dictionary& profileEntry) {
    store(kEmojiKeyboard, kUnit,
          {{"profilesEnabled", true},
           {"profiles",
            plist::Dictionary{{"profileData", plist::Dictionary{{QB1B04_Dev652FImplementation::kWeChatApplicationPath,
                                                                 profileEntry}}}}}});
  }

  std::shared_ptr<testing::RecordingPluginHost> pluginHost = std::make_shared<testing::RecordingPluginHost>();
  QBDravikDevice::Pointer device;
  std::unique_ptr<QB1B04_Dev652FImplementation> keyboard;
};

TEST_F(MessagingProfile, EmojiKeysTakeThePluginsTasksAndTheirData) {
  const plist::Dictionary settings =
      keyboard->settingsForPluginApplicationPath(kMessaging, QB1B04_Dev652FImplementation::kWeChatApplicationPath);
  const plist::Dictionary* preferences = settings.getDict("controlIDPreferences");
  ASSERT_TRUE(preferences);
  EXPECT_EQ(preferences->keys(), (std::vector<std::string>{"0x6e", "0x10a", "0x11c", "0xe4", "0xe5", "0xe6", "0xe7",
                                                           "0xe8", "0xe9", "0x103", "0x104", "0x105", "0x106",
                                                           "0x107", "0x108"}));
  const struct {
    const char* key;
    std::int64_t task;
    const char* dataKey;  // null: empty data
  } emoji[] = {
      {"0x104", 628, "0x274"},
      {"0x105", 632, "0x278"},
      {"0x106", 633, nullptr},  // a task outside the plug-in's emoji
      {"0x107", 0, nullptr},    // a task the tools do not list
      {"0x108", 221, nullptr},  // the menu key's data is always empty
  };
  for (const auto& e : emoji) {
    SCOPED_TRACE(e.key);
    const plist::Dictionary* entry = preferences->getDict(e.key);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->getInteger("currentAssignment", -1), e.task);
    const plist::Dictionary* data = entry->getDict("assignmentData");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->empty(), e.dataKey == nullptr);
    if (e.dataKey) {
      EXPECT_TRUE(data->contains(e.dataKey));
    }
  }
  EXPECT_EQ(preferences->getDict("0x104")->getString("assignmentList"), "2B365_UnicodeWechatEmojiKeyAssignmentList");
  EXPECT_EQ(preferences->getDict("0x108")->getString("assignmentList"),
            "2B365_UnicodeWechatEmojiMenuKeyAssignmentList");
  // The previous and next keys name the default list; only some keys name their default task.
  EXPECT_EQ(*preferences->get("0xe4"), plist::Value::dict({{"defaultTask", "PreviousSong"},
                                                           {"currentAssignment", 6},
                                                           {"assignmentList", "2B365_F5KeyAssignmentList"}}));
  EXPECT_EQ(*preferences->get("0x6e"),
            plist::Value::dict({{"currentAssignment", 67}, {"assignmentList", "2B365_WechatF4KeyAssignmentList"}}));
  for (const auto& entry : *preferences) EXPECT_FALSE(entry.value.asDict()->contains("name")) << entry.key;

  // Another plug-in: the same tasks from its manifests, no emoji data.
  const plist::Dictionary other =
      keyboard->settingsForPluginApplicationPath(kOtherPlugin, QB1B04_Dev652FImplementation::kWeChatApplicationPath);
  EXPECT_EQ(other.getDict("controlIDPreferences")->getDict("0x104")->getInteger("currentAssignment"), 628);
  EXPECT_TRUE(other.getDict("controlIDPreferences")->getDict("0x104")->getDict("assignmentData")->empty());
}

TEST_F(MessagingProfile, BringingSettingsUpToDateRebuildsTheStoredProfile) {
  const std::string path = QB1B04_Dev652FImplementation::kWeChatApplicationPath;
  store(kEmojiKeyboard, kUnit,
        {{"profilesEnabled", true}, {"profiles", plist::Dictionary{{"profileData", plist::Dictionary()}}}});
  ASSERT_TRUE(device->addProfileWithNameWithBundleIdWithAppPath("WeChat", "com.tencent.xinWeChat", path));
  device->updateDeviceSettingsForAppPathForSettingsGroup(
      {{"controlIDPreferences",
        plist::Dictionary{{"0x104", plist::Dictionary{{"currentAssignment", 217}, {"kept", true}}},
                          {"0x34", plist::Dictionary{{"currentAssignment", 98}}}}}},
      path, "");
  // The stored settings as the store hands them over, the profile naming its plug-in.
  auto stored = settingsStore().accessSettingsByDevicePidUnitId(kEmojiKeyboard, kUnit);
  ASSERT_TRUE(stored);
  plist::Dictionary* profile = settings_dictionaries::dictAt(*stored, {"profiles", "profileData", path});
  ASSERT_TRUE(profile);
  profile->set("pluginGUID", kMessaging);

  EXPECT_FALSE(keyboard->changedDeviceSettings(*stored).has_value());
  const auto rebuilt = device->getDeviceSettingsForAppPathForSettingsGroup(path, "");
  ASSERT_TRUE(rebuilt);
  const plist::Dictionary* preferences = rebuilt->getDict("controlIDPreferences");
  ASSERT_TRUE(preferences);
  // The plug-in's task replaces the stored one; what only the profile holds stays.
  EXPECT_EQ(preferences->getDict("0x104")->getInteger("currentAssignment"), 628);
  EXPECT_TRUE(preferences->getDict("0x104")->getBool("kept"));
  EXPECT_EQ(preferences->getDict("0x34")->getInteger("currentAssignment"), 98);
  EXPECT_EQ(preferences->getDict("0x105")->getInteger("currentAssignment"), 632);
  EXPECT_EQ(preferences->getDict("0xe7")->getString("assignmentList"), "2B365_WechatF10KeyAssignmentList");
}

TEST_F(MessagingProfile, WithoutTheProfileOrItsPluginNothingIsStored) {
  const std::string path = QB1B04_Dev652FImplementation::kWeChatApplicationPath;
  store(kEmojiKeyboard, kUnit, {{"profilesEnabled", true}});
  const auto before = settingsStore().accessSettingsByDevicePidUnitId(kEmojiKeyboard, kUnit);
  const plist::Dictionary cases[] = {
      {},
      {{"profiles", plist::Dictionary{{"profileData", plist::Dictionary()}}}},
      {{"profiles", plist::Dictionary{{"profileData", plist::Dictionary{{path, plist::Dictionary{}}}}}}},
      {{"profiles",
        plist::Dictionary{{"profileData", plist::Dictionary{{path, plist::Dictionary{{"pluginGUID", 7}}}}}}}},
  };
  for (const auto& stored : cases) {
    EXPECT_FALSE(keyboard->changedDeviceSettings(stored).has_value());
    EXPECT_EQ(settingsStore().accessSettingsByDevicePidUnitId(kEmojiKeyboard, kUnit), before);
  }
}

TEST_F(MessagingProfile, SetupSwitchesThePluginProfilesWithTheDevicesProfiles) {
  const struct {
    bool profilesEnabled;
    bool switchedOn;
  } cases[] = {{true, true}, {false, false}};
  QBDravikDevice::addDravikDeviceToGlobalInstances(device);
  for (const auto& c : cases) {
    store(kEmojiKeyboard, kUnit, {{"profilesEnabled", c.profilesEnabled}});
    pluginHost->calls.clear();
    keyboard->setupDevicePidDictContext({}, {}, 1);
    EXPECT_EQ(pluginHost->calls, std::vector<bool>{c.switchedOn});
  }
  QBDravikDevice::removeDravikDeviceFromGlobalInstances(device.get());
}

}  // namespace
}  // namespace assignments
