// The mice whose buttons carry gesture-button settings: their buttons, the property that
// forces the wheel filter, log names and counters of derived models, the DPI mouse's lamp
// and its plug-in profile, the second gesture-feature model; and the trackball's defaults.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Mac/Daemon/assignments/tests/PerDeviceWiring.h"
#include "Mac/Daemon/actions/tests/TaskRegistryWiring.h"
#include "Mac/Daemon/assignments/QB1B04_Dev651FImplementation.h"
#include "Mac/Daemon/assignments/QBMouseDeviceImplementation.h"
#include "Mac/Daemon/assignments/tests/PerDeviceTestSupport.h"
#include "Mac/Daemon/devices/tests/SettingsStoreRig.h"
#include "Mac/Daemon/features/QBFeatureServices.h"
#include "Mac/Daemon/features/tests/TestFeatureServices.h"
#include "Mac/Daemon/devices/tests/TestDeviceWiring.h"

namespace assignments {
namespace {

using testing::Instance;
using testing::registeredRow;
using testing::TraceRecorder;

Instance make(const std::string& className, std::uint32_t modelId) {
  return testing::makeInstance(registeredRow(className), modelId);
}

const plist::Dictionary& entry(const plist::Dictionary& defaults, const std::string& key) {
  static const plist::Dictionary none;
  const plist::Dictionary* found = defaults.getDict("controlIDPreferences")->getDict(key);
  EXPECT_TRUE(found) << key;
  return found ? *found : none;
}

std::vector<std::pair<std::string, std::int64_t>> ranked(const plist::Dictionary& control) {
  std::vector<std::pair<std::string, std::int64_t>> out;
  for (const auto& task : *control.getDict("assignments"))
    if (task.value.asDict()->contains("recommendedPriority"))
      out.emplace_back(task.key, task.value.asDict()->getInteger("recommendedPriority"));
  std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.second < b.second; });
  return out;
}

std::string defaultOf(const plist::Dictionary& control) {
  for (const auto& task : *control.getDict("assignments"))
    if (task.value.asDict()->getBool("default")) return task.key;
  return "";
}

TEST(GestureButtonMice, FiveButtonMiceGiveTheirButtonsWithoutAnFnButton) {
  using Ranks = std::vector<std::pair<std::string, std::int64_t>>;
  const struct {
    const char* className;
    std::uint32_t model;
    std::int64_t middleTask;
    Ranks middleRanks;
    bool forcesWheelFilter;
  } cases[] = {
      {"QB1B04_Dev6508Implementation", 0x44052, 58, {{"0x96", 1}, {"0x6e", 2}}, true},
      {"QB1B04_Dev651BImplementation", 0x6B013, 156, {{"0x96", 1}, {"0x3a", 2}}, false},
      {"QB1B04_Dev651CImplementation", 0x6B018, 156, {{"0x96", 1}, {"0x3a", 2}}, false},
      {"QB1B04_Dev651DImplementation", 0x6B01F, 156, {{"0x96", 1}, {"0x3a", 2}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.className);
    auto mouse = make(c.className, c.model);
    const plist::Dictionary defaults = mouse.defaults();
    EXPECT_EQ(defaults.keys(),
              (std::vector<std::string>{"ControlIDToGestureSettingsControlID", "controlIDPreferences"}));
    EXPECT_EQ(defaults.getDict("controlIDPreferences")->keys(),
              (std::vector<std::string>{"0x5b", "0x5d", "0x52", "0x53", "0x56", "0x2762", "0x4e84", "0x4ee8", "0x4f4c",
                                        "0x4f4d"}));
    const plist::Dictionary& middle = entry(defaults, "0x52");
    EXPECT_EQ(middle.getInteger("currentAssignment"), c.middleTask);
    EXPECT_EQ(defaultOf(middle), c.middleTask == 58 ? "0x3a" : "0x9c");
    EXPECT_EQ(ranked(middle), c.middleRanks);
    for (const char* excluded : {"0x9d", "0xc4"}) EXPECT_FALSE(middle.getDict("assignments")->contains(excluded));
    EXPECT_EQ(ranked(entry(defaults, "0x53")), (Ranks{{"0x25a", 1}, {"0x3f", 2}}));
    EXPECT_EQ(mouse.device->deviceProperties().getBool("forceWheelDisturbanceFilter"), c.forcesWheelFilter);
    EXPECT_EQ(mouse.device->deviceProperties().contains("forceWheelDisturbanceFilter"), c.forcesWheelFilter);

    // Task 222 is reset on the controls and the custom sets, and taken out of ten offers.
    const auto removed = mouse.implementation->removedDeviceSettings();
    ASSERT_TRUE(removed);
    ASSERT_EQ(removed->size(), 10u);
    EXPECT_EQ(removed->front(), plist::Value::array({"controlIDPreferences", "0x5b", "assignments", "0xde"}));
    EXPECT_EQ(removed->back(), plist::Value::array({"controlIDPreferences", "0x4f4d", "assignments", "0x1f4",
                                                    "assignments", "0xde"}));
    plist::Dictionary stored = defaults;
    stored.get("controlIDPreferences")->get("0x56")->set("currentAssignment", 222);
    EXPECT_EQ(*mouse.implementation->changedDeviceSettings(stored),
              (plist::Array{plist::Value::array({"controlIDPreferences", "0x56",
                                                 plist::Value::dict({{"currentAssignment", 61}})})}));
  }
}

TEST(GestureButtonMice, DerivedModelsLogUnderTheirOwnNamesAndCountTogether) {
  const int before = QBPerDeviceImplementation::instanceCount("QB1B04_Dev651BImplementation");
  TraceRecorder recorder;
  {
    auto first = make("QB1B04_Dev651BImplementation", 0x6B013);
    auto second = make("QB1B04_Dev651CImplementation", 0x6B018);
    auto third = make("QB1B04_Dev651DImplementation", 0x6B01F);
    EXPECT_EQ(QBPerDeviceImplementation::instanceCount("QB1B04_Dev651BImplementation"), before + 3);
    second.implementation->setupDevicePidDictContext({}, {}, 1);
    EXPECT_EQ(second.defaults(), first.defaults());
  }
  EXPECT_EQ(QBPerDeviceImplementation::instanceCount("QB1B04_Dev651BImplementation"), before);
  const std::string c = "QB1B04_Dev651CImplementation";
  for (const std::string& line : {c + "::onConnected(settingsRetained = 0)", c + "::setupDevice", c + "::dealloc",
                                 "There are " + std::to_string(before + 2) + " instances of " + c + "."})
    EXPECT_TRUE(recorder.has(c + ": " + line)) << line;
  EXPECT_FALSE(registeredRow("QB1B04_Dev651BImplementation").acceptsModel(0x6B018));
  EXPECT_FALSE(registeredRow("QB1B04_Dev651CImplementation").acceptsModel(0x6B013));
}

TEST(GestureButtonMice, DpiMouseNamesItsListsAndAddsItsDpiButton) {
  const plist::Dictionary defaults = make("QB1B04_Dev651FImplementation", 0x6B01D).defaults();
  EXPECT_EQ(defaults.keys(), (std::vector<std::string>{"ControlIDToGestureSettingsControlID", "controlIDPreferences",
                                                       "settingsGroups", "currentSettingsGroup"}));
  EXPECT_EQ(defaults.getDict("ControlIDToGestureSettingsControlID")->getInteger("0xed"), 20304);
  const struct {
    const char* key;
    std::int64_t task;
    const char* list;
  } buttons[] = {
      {"0x5b", 63, "6b01d_LeftScrollAssignmentList"},    {"0x5d", 64, "6b01d_RightScrollAssignmentList"},
      {"0x52", 58, "6b01d_MiddleButtonAssignmentList"},  {"0x53", 153, "6b01d_BackButtonAssignmentList"},
      {"0x56", 61, "6b01d_ForwardButtonAssignmentList"}, {"0xed", 196, "DPIChangeButtonAssignmentList"},
  };
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.key);
    const plist::Dictionary& button = entry(defaults, b.key);
    EXPECT_EQ(button.getInteger("currentAssignment"), b.task);
    EXPECT_EQ(button.getString("assignmentList"), b.list);
    EXPECT_FALSE(button.contains("defaultTask"));
    EXPECT_FALSE(button.contains("assignments"));
    EXPECT_TRUE(button.contains("assignmentData"));
  }
  EXPECT_EQ(entry(defaults, "0xed").getString("name"), "DPIChange");
  EXPECT_EQ(*entry(defaults, "0xd7").get("assignments"), plist::Value::dict({{"0x9c", plist::Dictionary()}}));
  for (const char* gesture : {"0x2762", "0x4e84", "0x4ee8", "0x4f4c", "0x4f4d", "0x4f4f", "0x4f50"}) {
    SCOPED_TRACE(gesture);
    const plist::Dictionary* custom = entry(defaults, gesture).getDict("assignments")->getDict("0x1f4");
    EXPECT_EQ(custom->getString("assignmentList"), "6b01d_CustomGestureAssignmentList");
    EXPECT_FALSE(custom->contains("assignments"));
    EXPECT_EQ(entry(defaults, gesture).getDict("assignments")->contains("0x196"), std::string(gesture) == "0x4f4f");
  }
  EXPECT_EQ(entry(defaults, "0x4f50").getString("name"), "QBDPIChangeGestureControlId");
  EXPECT_EQ(entry(defaults, "0x4f50").getInteger("sourceControlID"), 237);
  const plist::Dictionary* fn =
      defaults.getDict("settingsGroups")->getDict("Fn")->getDict("settings")->getDict("controlIDPreferences");
  EXPECT_EQ(fn->keys(), (std::vector<std::string>{"0x5b", "0x5d", "0x52", "0x53", "0x56", "0x4f4f", "0xed"}));
  EXPECT_EQ(fn->getDict("0xed")->getInteger("currentAssignment"), 3);

  auto mouse = make("QB1B04_Dev651FImplementation", 0x6B01D);
  EXPECT_FALSE(mouse.implementation->changedDeviceSettings(defaults));
  EXPECT_FALSE(mouse.implementation->removedDeviceSettings());
}

// The DPI mouse over a recording lamp.
class RecordingLampDpiMouse : public QB1B04_Dev651FImplementation {
 public:
  using QB1B04_Dev651FImplementation::QB1B04_Dev651FImplementation;
  testing::RecordingLamp recording;
  bool present = true;

 protected:
  DeviceLamp* lamp() override { return present ? &recording : nullptr; }
};

TEST(GestureButtonMice, DpiMouseLampFollowsTheSwitchAfterEverySetup) {
  const struct {
    plist::Dictionary settings;
    const char* call;
  } cases[] = {
      {{}, "off"},
      {{{"DPISwitchToggle", false}, {"DPISwitchPrecisionMode", true}}, "off"},
      {{{"DPISwitchToggle", true}, {"DPISwitchPrecisionMode", true}}, "on"},
      {{{"DPISwitchToggle", true}}, "on for a minute"},
  };
  const agent_testing::TemporarySettingsStore settings;
  auto device =
      QBDravikDevice::initWithPidUnitId(0x6B01D, 1, agent_testing::gestureTaskRegistryDeviceWiring(*settings));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    TraceRecorder recorder;
    RecordingLampDpiMouse mouse(*device, registeredRow("QB1B04_Dev651FImplementation"));
    mouse.setupDevicePidDictContext({}, c.settings, 1);
    EXPECT_TRUE(mouse.recording.calls.empty());
    mouse.postSetupDevicePidDictContext({}, c.settings, 1);
    mouse.postSetupDevicePidDictContext({}, c.settings, 1);
    EXPECT_EQ(mouse.recording.calls, (std::vector<std::string>{c.call, c.call}));
    EXPECT_TRUE(recorder.has("QB1B04_Dev651FImplementation: QB1B04_Dev651FImplementation::postSetupDevice"));
  }
  // A device without an LED-control implementation: nothing is switched, nothing fails.
  RecordingLampDpiMouse dark(*device, registeredRow("QB1B04_Dev651FImplementation"));
  dark.present = false;
  dark.postSetupDevicePidDictContext({}, {{"DPISwitchToggle", true}}, 1);
  EXPECT_TRUE(dark.recording.calls.empty());
  QB1B04_Dev651FImplementation real(*device, registeredRow("QB1B04_Dev651FImplementation"));
  real.postSetupDevicePidDictContext({}, {{"DPISwitchToggle", true}}, 1);
}

TEST(GestureButtonMice, SecondGestureFeatureModelSharesTheFirstOnesDefaults) {
  TraceRecorder recorder;
  auto second = make("QB6501_Dev6535Implementation", 0x6B01E);
  EXPECT_EQ(second.defaults(), make("QB6501_Dev6533Implementation", 0x6B012).defaults());
  EXPECT_EQ(second.defaults().getInteger("thumbwheelSensitivity"), 50);
  EXPECT_EQ(second.implementation->removedDeviceSettings()->size(), 3u);
  EXPECT_FALSE(second.implementation->changedDeviceSettings({}));
  EXPECT_FALSE(second.device->deviceProperties().contains("buttonTaskAssignments"));
  EXPECT_EQ(registeredRow("QB6501_Dev6535Implementation").feature, RequiredFeature::Gestures);
  ASSERT_FALSE(recorder.lines.empty());
  EXPECT_EQ(recorder.lines.front().rfind(
                "QB6501_Dev6535Implementation: QB6501_Dev6535Implementation::initWithDevice self = 0x", 0),
            0u);
  EXPECT_NE(recorder.lines.front().find("model Id = 0x0006b01e"), std::string::npos) << recorder.lines.front();
}

TEST(Trackball, GivesSecondaryClickDefaultsUnderItsOwnName) {
  const PerDeviceClassRow& row = registeredRow("QBTrackballDeviceImplementation");
  EXPECT_EQ(row.pseudoId, 0x6503);
  EXPECT_EQ(row.feature, RequiredFeature::DeviceType);
  EXPECT_EQ(row.deviceType, 5);
  EXPECT_TRUE(row.modelIds.empty());
  TraceRecorder recorder;
  {
    auto trackball = testing::makeInstance(row, 0x4E0B1);
    EXPECT_EQ(trackball.defaults(),
              (plist::Dictionary{{"secondaryClick", true}, {"secondaryClickValue", 5}, {"scrollDirectionNatural", false}}));
    EXPECT_STREQ(trackball.implementation->className(), "QBTrackballDeviceImplementation");
    EXPECT_FALSE(trackball.implementation->changedDeviceSettings({}));
    EXPECT_FALSE(trackball.implementation->removedDeviceSettings());
    EXPECT_FALSE(trackball.device->deviceProperties().contains("buttonTaskAssignments"));
    EXPECT_EQ(QBMouseDeviceImplementation::instanceCount("QBTrackballDeviceImplementation"), 1);
  }
  EXPECT_EQ(QBMouseDeviceImplementation::instanceCount("QBTrackballDeviceImplementation"), 0);
  const std::string t = "QBTrackballDeviceImplementation";
  ASSERT_FALSE(recorder.lines.empty());
  EXPECT_EQ(recorder.lines.front().rfind(t + ": " + t + "::initWithDevice self = 0x", 0), 0u);
  EXPECT_NE(recorder.lines.front().find("PID = 0x0004e0b1, unitId = 0x0a1b2c3d"), std::string::npos);
  for (const std::string& line : {t + "::onConnected(settingsRetained = 0)", std::string("-- clearing properties cache."),
                                 "There are 1 instances of " + t + ".", t + "::dealloc",
                                 "There are 0 instances of " + t + ".",
                                 t + "::defaultFeatureSettings - applying default settings for device: 0x0004e0b1"})
    EXPECT_TRUE(recorder.has(t + ": " + line)) << line;
}

// ---- the DPI mouse's plug-in profiles ----

constexpr const char* kPaint = "5f0c3a1e-7d24-4b8e-9a61-2c4d8e0f1b37";
constexpr std::uint32_t kDpiMouse = 0x6B01D;
constexpr std::uint32_t kUnit = 0x2D4F6A8C;

class PaintManifests : public agent_testing::TestFeatureServices {
 public:
  using TestFeatureServices::TestFeatureServices;
  std::optional<std::string> manifestFilePath(std::uint32_t, const std::string& name,
                                              const std::string& guid) override {
    if (guid != kPaint) return std::nullopt;
    return (std::filesystem::path(CORV_ASSIGNMENTS_PLUGIN_DIR) / "paint" / name).string();
  }
};

// The DPI mouse, recording the settings groups its profiles are stored into.
class GroupRecordingDpiMouse : public QB1B04_Dev651FImplementation {
 public:
  using QB1B04_Dev651FImplementation::QB1B04_Dev651FImplementation;
  std::vector<std::string> groups;

 protected:
  void storeProfileSettings(const plist::Dictionary& settings, const std::string& path,
                            const std::string& group) override {
    groups.push_back(group);
    QB1B04_Dev651FImplementation::storeProfileSettings(settings, path, group);
  }
};

class DpiMouseProfiles : public agent_testing::SettingsStoreRig {
 protected:
  void SetUp() override {
    SettingsStoreRig::SetUp();
    auto services = std::make_shared<PaintManifests>(mainLoop);
    const DeviceObjectWiring wiring =
        agent_testing::testWiring(settingsStore(),
                                  agent_testing::withPerDeviceClasses(
                                      agent_testing::withPluginHost(pluginHost, agent_testing::gestureTaskWiring())),
                                  services);
    device = QBDravikDevice::initWithPidUnitId(kDpiMouse, kUnit, wiring);
    mouse = std::make_unique<GroupRecordingDpiMouse>(*device, registeredRow("QB1B04_Dev651FImplementation"));
  }
  void TearDown() override {
    mouse.reset();
    SettingsStoreRig::TearDown();
  }
  std::shared_ptr<testing::RecordingPluginHost> pluginHost = std::make_shared<testing::RecordingPluginHost>();
  QBDravikDevice::Pointer device;
  std::unique_ptr<GroupRecordingDpiMouse> mouse;
  const std::string paintPath = "/opt/corvane-paint/bin/corvane-paint";
};

TEST_F(DpiMouseProfiles, ProfileNamesItsFourteenControlsAndIsStoredForAllGroups) {
  store(kDpiMouse, kUnit,
        {{"profilesEnabled", true}, {"profiles", plist::Dictionary{{"profileData", plist::Dictionary()}}}});
  ASSERT_TRUE(device->addProfileWithNameWithBundleIdWithAppPath("Corvane Paint", "com.corvane.paint", paintPath));
  mouse->updateProfileSettingsForPluginWithAppPath(kPaint, paintPath);
  EXPECT_EQ(mouse->groups, std::vector<std::string>{"allGroups"});
  {
    const auto profile = device->getDeviceSettingsForAppPathForSettingsGroup(paintPath, "");
    ASSERT_TRUE(profile);
    const plist::Dictionary* preferences = profile->getDict("controlIDPreferences");
    ASSERT_TRUE(preferences);
    for (const char* key : {"0xc4", "0xc3", "0x52", "0x53", "0x56", "0x5b", "0x5d", "0x27d4", "0x27d3", "0x2762",
                            "0x4e84", "0x4ee8", "0x4f4c", "0x4f4d"})
      EXPECT_TRUE(preferences->contains(key)) << key;
    for (const char* key : {"0xed", "0x4f50", "0xd7", "0x4f4f"}) EXPECT_FALSE(preferences->contains(key)) << key;
    EXPECT_EQ(preferences->getDict("0xc4")->getInteger("currentAssignment"), 621);
  }
  const plist::Dictionary settings = mouse->settingsForPluginApplicationPath(kPaint, "/opt/other/app");
  EXPECT_EQ(settings.getDict("controlIDPreferences")->keys(),
            (std::vector<std::string>{"0xc4", "0xc3", "0x52", "0x53", "0x56", "0x5b", "0x5d", "0x27d4", "0x27d3",
                                      "0x2762", "0x4e84", "0x4ee8", "0x4f4c", "0x4f4d"}));
}

TEST_F(DpiMouseProfiles, SetupLeavesThePluginHostsSwitchAlone) {
  store(kDpiMouse, kUnit, {{"profilesEnabled", true}});
  QBDravikDevice::addDravikDeviceToGlobalInstances(device);
  mouse->setupDevicePidDictContext({}, {}, 1);
  QBDravikDevice::removeDravikDeviceFromGlobalInstances(device.get());
  EXPECT_TRUE(pluginHost->calls.empty());
}

}  // namespace
}  // namespace assignments
