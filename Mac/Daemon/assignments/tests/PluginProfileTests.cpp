// Application profiles of plug-ins from fixture manifests: what the reader answers, the
// task parameters built from it (zoom, pan, keystrokes by language, thumbwheel ratchet and
// factor), the profile merged with what it stores and the group it is stored into, and
// the plug-in host's profile switch at setup.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>

#include "Mac/Daemon/assignments/tests/PerDeviceWiring.h"
#include "Mac/Daemon/actions/tests/TaskRegistryWiring.h"
#include "Mac/Daemon/assignments/QB1B04_Dev653CImplementation.h"
#include "Mac/Daemon/assignments/plugins/PluginAssignmentData.h"
#include "Mac/Daemon/assignments/tests/PerDeviceTestSupport.h"
#include "Mac/Daemon/pluginmetadata/PluginMetadataReader.h"
#include "Mac/Daemon/assignments/tests/PerDeviceTestSupport.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/devices/tests/SettingsStoreRig.h"
#include "Mac/Daemon/features/QBFeatureServices.h"
#include "Mac/Daemon/features/QBPluginHost.h"
#include "Mac/Daemon/features/tests/TestFeatureServices.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace assignments {
namespace {

// Runs plug-in manifests through PluginMetadataReader and PluginAssignmentData and compares the
// resulting settings dictionaries whole, then has mouse and thumbwheel classes write them into an
// application's profile. The GUID passed along picks the manifests: two have a fixture folder, the
// third has none. The PluginManifests tests need only a reader and pin the literal task data; the
// PluginProfiles tests need a device object over a settings store and mostly compute their
// expected data with PluginAssignmentData itself, so they show where the data lands rather than
// what it holds. In those that store, the application's profile has to be added to the device
// before the plug-in update is written into it.
constexpr const char* kPaint = "5f0c3a1e-7d24-4b8e-9a61-2c4d8e0f1b37";
constexpr const char* kMistyped = "9e2b7c40-13f5-4d8a-b6e9-0a7c5d3f2e18";
constexpr const char* kAbsent = "c4d1e8f2-6a3b-4c07-8e95-1b2a3c4d5e6f";
constexpr std::uint32_t kListMouse = 0x6B025;
// Settings are stored by model and unit, so a test's store() call has to name the same pair as the
// device object that reads them.
constexpr std::uint32_t kUnit = 0x3C5A7E91;

// Manifests of the fixture plug-ins, by GUID.
class FixtureManifests : public agent_testing::TestFeatureServices {
 public:
  using TestFeatureServices::TestFeatureServices;
  // The model argument is ignored, so a device of any model reads the same fixtures. The path is
  // composed without checking that the file exists; only an unknown GUID gives nullopt.
  std::optional<std::string> manifestFilePath(std::uint32_t, const std::string& name,
                                              const std::string& guid) override {
    // guid is a std::string, so these comparisons go by text and not by pointer.
    const char* folder = guid == kPaint ? "paint" : guid == kMistyped ? "mistyped" : nullptr;
    if (!folder) return std::nullopt;
    return (std::filesystem::path(CORV_ASSIGNMENTS_PLUGIN_DIR) / folder / name).string();
  }
};

class PluginManifests : public ::testing::Test {
 protected:
  // The loop has to stay declared before the manifests, which are constructed with a reference to
  // it.
  runloop::ManualRunLoop loop;
  FixtureManifests manifests{loop};
  QBPluginHost withoutPlugins;
};

TEST_F(PluginManifests, ReaderFindsDefaultTasksByNameWithoutRegardToCaseOrDiacritics) {
  const struct {
    const char* guid;
    std::uint32_t control;
    // Task 0 stands for none. An unlisted control, an unlisted task, a mistyped manifest and a
    // missing one all end in it, so the number alone does not tell them apart.
    std::int32_t task;
  } cases[] = {
      {kPaint, 0xc4, 621},      // "0xC4" and "Zoom Ávant" name "zoom avant"
      {kPaint, 0x52, 623},      // the first entry of the control
      {kPaint, 0x53, 30501},
      {kPaint, 0x56, 0},        // a task the tools do not list
      {kPaint, 0xc3, 0},        // a control the defaults do not list
      {kPaint, 0xff01, 30505},  // the thumbwheel's rotation
      {kMistyped, 0x52, 0},     // "control_ids" not a list
      {kMistyped, 0xff01, 0},   // "thumbwheel" not a dictionary
      {kAbsent, 0x52, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.guid << " control 0x" << std::hex << c.control);
    // A new reader for each row keeps one row's manifests from answering for the next.
    PluginMetadataReader reader(manifests, withoutPlugins, kListMouse, c.guid);
    EXPECT_EQ(reader.defaultTaskIdForControlId(c.control), c.task);
  }
}

TEST_F(PluginManifests, ReaderParametersAndTasks) {
  const struct {
    const char* guid;
    std::int32_t task;
    const char* name;
    // Found or not is expected apart from the value, because a parameter that is missing reads as
    // 0, which could also be a value the manifest gives.
    bool found;
    std::int64_t value;
  } cases[] = {
      {kPaint, 621, "zoomMultiplicationPercent", true, 150},
      {kPaint, 622, "zoomMultiplicationPercent", false, 0},
      {kPaint, 623, "scrollingSpeedPercent", true, 40},
      {kPaint, 999, "scrollingSpeedPercent", false, 0},
      {kMistyped, 621, "initialDelta", false, 0},               // "mac_params" not a list
      {kMistyped, 622, "zoomMultiplicationPercent", false, 0},  // a text value
      {kMistyped, 622, "initialDelta", false, 0},               // null
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.guid << " " << c.task << " " << c.name);
    PluginMetadataReader reader(manifests, withoutPlugins, kListMouse, c.guid);
    // The flag starts as the opposite of what is expected, so a reader that leaves it untouched
    // fails. For task 621 it starts false and must become true; for the unlisted 999 it starts
    // true and must become false.
    bool found = !c.found;
    EXPECT_EQ(reader.getIntMacParamForTaskWithNameFound(c.task, c.name, &found), c.value);
    EXPECT_EQ(found, c.found);
  }

  PluginMetadataReader paint(manifests, withoutPlugins, kListMouse, kPaint);
  std::vector<std::int64_t> enumerated;
  EXPECT_TRUE(paint.enumerateMacTasksWithBlock(
      [&](const plist::Dictionary& task) { enumerated.push_back(task.getInteger("mac_id")); }));
  // The order counts as well as the ids. Tasks outside the mouse's data are enumerated too: 909
  // and 304 show up as 0x38d and 0x130 in the thumbwheel's data, while 30503 and 30504 are in
  // neither.
  EXPECT_EQ(enumerated, (std::vector<std::int64_t>{621, 622, 623, 30501, 30503, 30504, 30505, 30506, 909, 304}));
  bool found = false;
  EXPECT_EQ(paint.getStringMacParamWithNameFound("language_key", &found), "com.corvane.layout");
  EXPECT_TRUE(found);
  // The flag is still true from the call above, so this also shows that a failed lookup clears it.
  EXPECT_EQ(paint.getStringMacParamWithNameFound("absent", &found), "");
  EXPECT_FALSE(found);

  for (const char* guid : {kMistyped, kAbsent}) {
    PluginMetadataReader reader(manifests, withoutPlugins, kListMouse, guid);
    reader.getStringMacParamWithNameFound("language_key", &found);
    EXPECT_FALSE(found) << guid;
  }
  PluginMetadataReader absent(manifests, withoutPlugins, kListMouse, kAbsent);
  // The missing manifests must lead to no call of the block at all, not to one with an empty task.
  int calls = 0;
  absent.enumerateMacTasksWithBlock([&](const plist::Dictionary&) { ++calls; });
  EXPECT_EQ(calls, 0);
}

// The data of one zoom task. The factor is the manifest's percentage divided by 100, so 150
// becomes 1.5; without usable parameters a zoom task gets interval 0, factor 1 and delta 0.
plist::Dictionary zoom(double interval, double factor, std::int64_t delta) {
  return {{"minimumIntervalBetweenActions", interval}, {"zoomMultiplicationFactor", factor}, {"initialDelta", delta}};
}

TEST_F(PluginManifests, MouseTaskDataFromEachPlugin) {
  // Keys are the task ids in hexadecimal: 0x26d is 621, 0x26e is 622, 0x26f is 623 and 0x7725 is
  // 30501. Task 622 has an interval of its own but no percentage, so its factor stays 1.0, and the
  // 40 percent scrolling speed of 623 becomes 0.4. The French entry has modifiers but no
  // keystroke, and none is filled in for it.
  const plist::Dictionary paintData{
      {"0x26d", zoom(0.25, 1.5, 3)},
      {"0x26e", zoom(0.1, 1.0, 0)},
      {"0x26f", plist::Dictionary{{"scrollingSpeed", 0.4}}},
      {"0x7725", plist::Dictionary{{"languages",
                                    plist::Dictionary{
                                        {"de", plist::Dictionary{{"modifiers", plist::Value::array({"control"})},
                                                                 {"keystroke", "z"}}},
                                        {"fr", plist::Dictionary{{"modifiers", plist::Value::array({"control"})}}}}},
                                   {"keystroke", "y"},
                                   {"language_key", "com.corvane.layout"}}},
  };
  // The two zoom tasks and the scrolling task are present even without a manifest, with values
  // that change nothing. A keystroke task such as 0x7725 has an entry only when the manifest
  // supplies it.
  const plist::Dictionary defaultsOnly{
      {"0x26d", zoom(0.0, 1.0, 0)}, {"0x26e", zoom(0.0, 1.0, 0)}, {"0x26f", plist::Dictionary{{"scrollingSpeed", 1.0}}}};
  // Values of the wrong type fall back to the defaults one by one and do not discard the rest: the
  // keystroke task 0x772e (30510) is still delivered, with its languages as an empty dictionary.
  plist::Dictionary mistypedData = defaultsOnly;
  mistypedData.set("0x772e", plist::Dictionary{{"languages", plist::Dictionary()}, {"keystroke", "a"}});
  const struct {
    const char* guid;
    // The rows refer to the dictionaries above instead of copying them, so those have to be
    // declared first and outlive the table.
    const plist::Dictionary& expected;
  } cases[] = {{kPaint, paintData}, {kMistyped, mistypedData}, {kAbsent, defaultsOnly}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.guid);
    PluginMetadataReader reader(manifests, withoutPlugins, kListMouse, c.guid);
    EXPECT_EQ(PluginAssignmentData::mouse(reader), c.expected);
  }
}

TEST_F(PluginManifests, ThumbwheelTaskDataWithRatchetAndFactor) {
  PluginMetadataReader paint(manifests, withoutPlugins, kListMouse, kPaint);
  // The wheel's tasks are 304 (0x130), 909 (0x38d), 30505 (0x7729) and 30506 (0x772a). Ratchet and
  // factor stand beside the left and right keystrokes, not inside them, and 0x772a is listed
  // although it has no parameters. Each side holds only what it was given: the right one has no
  // keystroke or modifiers of its own.
  const plist::Dictionary expected{
      {"0x130", plist::Dictionary{{"zoomMultiplicationFactor", 2.0}}},
      {"0x38d", plist::Dictionary{{"dxMultiplier", 2.0}, {"thumbwheel_factor", 50}}},
      {"0x7729",
       plist::Dictionary{
           {"left", plist::Dictionary{{"languages", plist::Dictionary()},
                                      {"keystroke", "["},
                                      {"modifiers", plist::Array()},
                                      {"language_key", "com.corvane.layout"}}},
           {"right", plist::Dictionary{{"languages", plist::Dictionary{{"fr", plist::Dictionary{{"keystroke", "]"}}}}},
                                       {"language_key", "com.corvane.layout"}}},
           {"thumbwheel_ratchet", 1},
           {"thumbwheel_factor", 250}}},
      {"0x772a", plist::Dictionary()},
  };
  EXPECT_EQ(PluginAssignmentData::thumbwheel(paint), expected);

  PluginMetadataReader mistyped(manifests, withoutPlugins, kListMouse, kMistyped);
  // Zoom and horizontal scrolling keep their entries here too, the zoom at factor 1.0. The 2.0 of
  // dxMultiplier is the same as for the other plug-in, while thumbwheel_factor is left out instead
  // of being given a default.
  const plist::Dictionary mistypedWheel{
      {"0x130", plist::Dictionary{{"zoomMultiplicationFactor", 1.0}}},
      {"0x38d", plist::Dictionary{{"dxMultiplier", 2.0}}},
      {"0x772f", plist::Dictionary{{"left", plist::Dictionary{{"languages", plist::Dictionary()}}}}},
  };
  EXPECT_EQ(PluginAssignmentData::thumbwheel(mistyped), mistypedWheel);
}

// A manifest's zoom percentages and initial delta land within the zoom's range.
TEST_F(PluginManifests, ZoomParametersOutOfRangeAreClamped) {
  // The factor is percent / 100 held within 0.01 to 10, the delta is held within 0 to 100. So 150
  // gives 1.5, 1000 lands exactly on the upper bound, 0 percent gives 0.01 and not a zoom by zero,
  // delta 101 becomes 100 and -7 becomes 0. The 64-bit extremes would expose a conversion to a
  // narrower type made before the limit is applied.
  const struct {
    std::int64_t percent;
    std::int64_t delta;
    double factor;
    std::int64_t storedDelta;
  } rows[] = {
      {150, 3, 1.5, 3},
      {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max(), 10.0, 100},
      {std::numeric_limits<std::int64_t>::min(), -7, 0.01, 0},
      {0, 100, 0.01, 100},
      {1000, 101, 10.0, 100},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.percent << " percent, delta " << row.delta);
    // One parameter list goes into two tasks, 621 for the button and 304 for the wheel, so each
    // row checks both ways a zoom factor is built.
    const std::string params = R"([{"name": "zoomMultiplicationPercent", "value": )" + std::to_string(row.percent) +
                               R"(}, {"name": "initialDelta", "value": )" + std::to_string(row.delta) + "}]";
    const std::string tools = R"({"tasks": [{"name": "Zoom In", "mac_id": 621, "mac_params": )" + params +
                              R"(}, {"name": "Zoom", "mac_id": 304, "mac_params": )" + params + "}]}";
    // This reader gets a function that returns a manifest's text by file name, where the fixtures
    // above return a path. With only tools.json answered, the zoom data must not depend on any
    // other manifest.
    PluginMetadataReader reader(
        kListMouse, "range",
        [&](const std::string& name) -> std::optional<std::string> {
          if (name == "tools.json") return tools;
          return std::nullopt;
        },
        withoutPlugins);
    const plist::Dictionary zoomIn = PluginAssignmentData::zoom(reader, 621);
    EXPECT_DOUBLE_EQ(zoomIn.getReal("zoomMultiplicationFactor"), row.factor);
    EXPECT_EQ(zoomIn.getInteger("initialDelta"), row.storedDelta);
    // Only the factor is compared for the wheel, since its zoom entry carries no initial delta.
    const plist::Dictionary wheel = PluginAssignmentData::thumbwheel(reader);
    ASSERT_NE(wheel.getDict("0x130"), nullptr);
    EXPECT_DOUBLE_EQ(wheel.getDict("0x130")->getReal("zoomMultiplicationFactor"), row.factor);
  }
}

TEST_F(PluginManifests, GesturePatchCarriesTheTaskDataInEveryDirectionAndNoCurrentAssignment) {
  PluginMetadataReader reader(manifests, withoutPlugins, kListMouse, kPaint);
  const plist::Dictionary patch = PluginAssignmentData::gesturePatch(reader);
  // 0x1f4 is assignment 500, the one whose directions each hold an assignment of their own.
  const plist::Dictionary* directions =
      patch.getDict("assignments")->getDict("0x1f4")->getDict("currentAssignments");
  ASSERT_TRUE(directions);
  EXPECT_EQ(directions->keys(), (std::vector<std::string>{"left", "right", "up", "down", "button"}));
  for (const auto& direction : *directions)
    EXPECT_EQ(*direction.value.asDict(), (plist::Dictionary{{"assignmentData", PluginAssignmentData::mouse(reader)}}));
  // The patch is meant to be merged over stored settings, where a value it carries replaces the
  // stored one. A currentAssignment in it would therefore overwrite the gesture chosen for the
  // control. The whole-dictionary comparison above rules one out inside each direction as well.
  EXPECT_FALSE(patch.getDict("assignments")->getDict("0x1f4")->contains("currentAssignment"));
}

// The list mouse's class on a device object whose settings live in a temporary store.
using testing::RecordingPluginHost;

// Notes the settings group of each store and then lets the real class do the storing, so a test
// can check both the group and what ended up in the profile.
class StoringListMouse : public PluginProfileMouseImplementation {
 public:
  using PluginProfileMouseImplementation::PluginProfileMouseImplementation;
  // One entry for each store, in order, so its length also tells how often the class stored.
  std::vector<std::string> groups;

 protected:
  void storeProfileSettings(const plist::Dictionary& settings, const std::string& path,
                            const std::string& group) override {
    groups.push_back(group);
    PluginProfileMouseImplementation::storeProfileSettings(settings, path, group);
  }
};

const PerDeviceClassRow& listMouseRow() {
  for (const auto* row : registeredPerDeviceClasses())
    if (row->className == "QB1B04_Dev653CImplementation") return *row;
  // Throws because there is no row to return a reference to; the exception fails the test that is
  // being set up.
  throw std::logic_error("the list mouse is not registered");
}

// The German keystroke of the plug-in's undo task on the middle button.
const plist::Dictionary* germanUndoKeystroke(const plist::Dictionary& profile) {
  // Descends one key at a time and gives null at the first level that is missing. 0x7725 is task
  // 30501 on control 0x52. The result points into the profile passed in and is valid only as long
  // as that profile is.
  const plist::Dictionary* at = &profile;
  for (const char* key : {"controlIDPreferences", "0x52", "assignmentData", "0x7725", "languages", "de"}) {
    at = at->getDict(key);
    if (!at) return nullptr;
  }
  return at;
}

class PluginProfiles : public agent_testing::SettingsStoreRig {
 protected:
  void SetUp() override {
    // The rig goes first, because wiring() asks it for the settings store.
    SettingsStoreRig::SetUp();
    device = QBDravikDevice::initWithPidUnitId(kListMouse, kUnit, wiring());
    // Built directly and not through the registry, which would make the registered class instead
    // of the recording one. The row and the plug-in profile it is given are the list mouse's own.
    mouse = std::make_unique<StoringListMouse>(*device, listMouseRow(), dev653CPluginProfile());
  }
  void TearDown() override {
    // The mouse was constructed on the device object, so it is released before the rig's teardown
    // starts.
    mouse.reset();
    SettingsStoreRig::TearDown();
  }
  // The task registry's wiring with the fixture's manifests and plug-in host.
  DeviceObjectWiring wiring() const {
    // Each call hands out the same manifests and plug-in host, so a device object made inside a
    // test sees the same plug-ins as the fixture's, and as a reader the test builds for its
    // expected data.
    return agent_testing::testWiring(settingsStore(),
                                     agent_testing::withPerDeviceClasses(
                                         agent_testing::withPluginHost(pluginHost, agent_testing::gestureTaskWiring())),
                                     manifests);
  }

  std::shared_ptr<FixtureManifests> manifests = std::make_shared<FixtureManifests>(mainLoop);
  std::shared_ptr<RecordingPluginHost> pluginHost = std::make_shared<RecordingPluginHost>();
  QBDravikDevice::Pointer device;
  std::unique_ptr<StoringListMouse> mouse;
  // The profile is looked up by this path, so adding, updating and reading it have to use the same
  // one.
  const std::string paintPath = "/opt/corvane-paint/bin/corvane-paint";
};

TEST_F(PluginProfiles, ProfileTakesThePluginsTasksAndKeepsWhatThePluginDoesNotSet) {
  store(kListMouse, kUnit,
        {{"profilesEnabled", true}, {"profiles", plist::Dictionary{{"profileData", plist::Dictionary()}}}});
  ASSERT_TRUE(device->addProfileWithNameWithBundleIdWithAppPath("Corvane Paint", "com.corvane.paint", paintPath));
  // Two kinds of stored settings to merge with. Control 0x52 is one the plug-in assigns: its task
  // 58 must give way to 623 while its assignment list stays. Control 0x5b is none of the plug-in's
  // and must keep task 63.
  device->updateDeviceSettingsForAppPathForSettingsGroup(
      {{"controlIDPreferences",
        plist::Dictionary{{"0x52", plist::Dictionary{{"currentAssignment", 58}, {"assignmentList", "kept list"}}},
                          {"0x5b", plist::Dictionary{{"currentAssignment", 63}}}}}},
      paintPath, "");

  mouse->updateProfileSettingsForPluginWithAppPath(kPaint, paintPath);
  // Exactly one store is expected, whatever the number of controls it fills.
  EXPECT_EQ(mouse->groups, (std::vector<std::string>{"allGroups"}));

  const auto profile = device->getDeviceSettingsForAppPathForSettingsGroup(paintPath, "");
  ASSERT_TRUE(profile);
  const plist::Dictionary* preferences = profile->getDict("controlIDPreferences");
  ASSERT_TRUE(preferences);
  PluginMetadataReader reader(*manifests, *pluginHost, kListMouse, kPaint);
  const plist::Dictionary data = PluginAssignmentData::mouse(reader);
  const struct {
    const char* key;
    // 0xc3 and 0x56 get task 0 for different reasons: the plug-in's defaults do not list the
    // first, and the second names a task its tools do not have. Both are still written to the
    // profile.
    std::int64_t task;
  } controls[] = {{"0xc4", 621}, {"0xc3", 0}, {"0x52", 623}, {"0x53", 30501}, {"0x56", 0}};
  for (const auto& c : controls) {
    SCOPED_TRACE(c.key);
    ASSERT_TRUE(preferences->getDict(c.key));
    // The fallback of -1 keeps a missing currentAssignment from passing as the expected task 0.
    EXPECT_EQ(preferences->getDict(c.key)->getInteger("currentAssignment", -1), c.task);
    // Each control carries the data of all the mouse's tasks, not just of the one assigned to it,
    // and so do the controls with task 0.
    EXPECT_EQ(*preferences->getDict(c.key)->getDict("assignmentData"), data);
  }
  EXPECT_EQ(preferences->getDict("0x52")->getString("assignmentList"), "kept list");
  EXPECT_EQ(preferences->getDict("0x5b")->getInteger("currentAssignment"), 63);
  // The gesture controls receive the same data one level deeper, inside the directions of
  // assignment 0x1f4. One direction is enough here, as the gesture patch is checked for all five
  // above.
  for (const char* gesture : {"0x27d4", "0x27d3", "0x2762", "0x4e84", "0x4ee8"}) {
    SCOPED_TRACE(gesture);
    const plist::Dictionary* custom = preferences->getDict(gesture)->getDict("assignments")->getDict("0x1f4");
    ASSERT_TRUE(custom);
    EXPECT_EQ(*custom->getDict("currentAssignments")->getDict("down")->getDict("assignmentData"), data);
  }
  // Controls the class does not fill for a plug-in must not gain an entry, not even an empty one.
  EXPECT_FALSE(preferences->contains("0xd7"));
  EXPECT_FALSE(preferences->contains("0x4f4f"));
}

// The plug-in-profile mice and their thumbwheels fill their own controls of a plug-in's
// application profile: the mice their buttons and gesture settings, the thumbwheels the
// thumbwheel with its plug-in task and parameters.
TEST_F(PluginProfiles, EachClassFillsItsOwnControls) {
  const struct {
    const char* className;
    std::uint32_t model;
    // The complete set of controls the class may write. The first key also selects the checks at
    // the end of the loop, so a thumbwheel class has to start with 0xff01, and the others need
    // 0x52 among their keys.
    std::vector<std::string> keys;
  } cases[] = {
      {"QB1B04_Dev6524Implementation", 0x6B023,
       {"0xc4", "0xc3", "0x52", "0x53", "0x56", "0x27d4", "0x27d3", "0x2762", "0x4e84", "0x4ee8"}},
      {"QB1B04_Dev6525Implementation", 0x2B028,
       {"0xc4", "0xc3", "0x52", "0x53", "0x56", "0x27d4", "0x27d3", "0x2762", "0x4e84", "0x4ee8"}},
      {"QB1B04_Dev6530Implementation", 0x2B030, {"0x52", "0x108", "0x2762", "0x4fb0"}},
      {"QB2150_Dev6531Implementation", 0x6B023, {"0xff01"}},
      {"QB2150_Dev6532Implementation", 0x2B028, {"0xff01"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.className);
    // Each row needs a device object of its own model, so the fixture's list mouse is not used
    // here.
    auto object = QBDravikDevice::initWithPidUnitId(c.model, kUnit, wiring());
    store(c.model, kUnit,
          {{"profilesEnabled", true}, {"profiles", plist::Dictionary{{"profileData", plist::Dictionary()}}}});
    ASSERT_TRUE(object->addProfileWithNameWithBundleIdWithAppPath("Corvane Paint", "com.corvane.paint", paintPath));
    // Made as the registry makes it, so the row also covers which plug-in profile the class is
    // registered with.
    auto implementation = makePerDeviceInstance(testing::registeredRow(c.className), *object);
    implementation->updateProfileSettingsForPluginWithAppPath(kPaint, paintPath);

    const auto profile = object->getDeviceSettingsForAppPathForSettingsGroup(paintPath, "");
    ASSERT_TRUE(profile);
    const plist::Dictionary* preferences = profile->getDict("controlIDPreferences");
    ASSERT_TRUE(preferences);
    std::vector<std::string> keys = preferences->keys();
    std::vector<std::string> expected = c.keys;
    // Both lists are sorted because the order of the controls does not matter here; comparing them
    // whole still fails on an extra control as well as on a missing one.
    std::sort(keys.begin(), keys.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keys, expected);
    PluginMetadataReader reader(*manifests, *pluginHost, c.model, kPaint);
    if (c.keys.front() == "0xff01") {
      const plist::Dictionary* thumbwheel = preferences->getDict("0xff01");
      // 30505 is the task the plug-in's defaults name for the thumbwheel's rotation, and 0x7729 is
      // its key in the data compared next.
      EXPECT_EQ(thumbwheel->getInteger("currentAssignment"), 30505);
      EXPECT_EQ(*thumbwheel->getDict("assignmentData"), PluginAssignmentData::thumbwheel(reader));
    } else {
      EXPECT_EQ(preferences->getDict("0x52")->getInteger("currentAssignment"), 623);
      EXPECT_EQ(*preferences->getDict("0x52")->getDict("assignmentData"), PluginAssignmentData::mouse(reader));
    }
  }
}

// Restoring a plug-in profile puts the plug-in's keystrokes back whole: a list the profile
// holds in the same place (a keystroke's modifiers) is replaced, not joined with the
// plug-in's, which would make another keystroke.
TEST_F(PluginProfiles, PluginsKeystrokeModifiersReplaceTheProfilesOwn) {
  store(kListMouse, kUnit,
        {{"profilesEnabled", true}, {"profiles", plist::Dictionary{{"profileData", plist::Dictionary()}}}});
  ASSERT_TRUE(device->addProfileWithNameWithBundleIdWithAppPath("Corvane Paint", "com.corvane.paint", paintPath));
  // The profile holds Option+X where the plug-in has Control+Z. Joining the lists would give
  // Option+Control+Z, a keystroke that neither of them asked for.
  const plist::Dictionary edited{
      {"languages", plist::Dictionary{{"de", plist::Dictionary{{"modifiers", plist::Array{"option"}},
                                                               {"keystroke", "x"}}}}}};
  device->updateDeviceSettingsForAppPathForSettingsGroup(
      {{"controlIDPreferences",
        plist::Dictionary{{"0x52", plist::Dictionary{{"assignmentData", plist::Dictionary{{"0x7725", edited}}}}}}}},
      paintPath, "");

  mouse->updateProfileSettingsForPluginWithAppPath(kPaint, paintPath);
  const auto profile = device->getDeviceSettingsForAppPathForSettingsGroup(paintPath, "");
  ASSERT_TRUE(profile);
  const plist::Dictionary* german = germanUndoKeystroke(*profile);
  ASSERT_TRUE(german);
  // The whole array is compared, so a leftover "option" beside "control" fails.
  EXPECT_EQ(*german->get("modifiers"), plist::Value(plist::Array{"control"}));
  EXPECT_EQ(german->getString("keystroke"), "z");
}

TEST_F(PluginProfiles, MissingManifestsGiveTaskNoneAndDefaultParameters) {
  // Asks for the settings directly, without adding a profile or storing anything, so what is
  // checked is the class's own result before any merge.
  const plist::Dictionary settings = mouse->settingsForPluginApplicationPath(kAbsent, paintPath);
  const plist::Dictionary* preferences = settings.getDict("controlIDPreferences");
  ASSERT_TRUE(preferences);
  // All ten controls are filled even without manifests, and here their order is part of the
  // expectation.
  EXPECT_EQ(preferences->keys(), (std::vector<std::string>{"0xc4", "0xc3", "0x52", "0x53", "0x56", "0x27d4", "0x27d3",
                                                           "0x2762", "0x4e84", "0x4ee8"}));
  for (const char* control : {"0xc4", "0xc3", "0x52", "0x53", "0x56"}) {
    EXPECT_EQ(preferences->getDict(control)->getInteger("currentAssignment", -1), 0) << control;
    // 0x26d is task 621; a factor of 1.0 is the neutral zoom used when no percentage can be read.
    EXPECT_EQ(preferences->getDict(control)->getDict("assignmentData")->getDict("0x26d")->getReal(
                  "zoomMultiplicationFactor"), 1.0);
  }
}

TEST_F(PluginProfiles, SetupSwitchesTheProfileHandlingWithTheDevicesProfiles) {
  const struct {
    bool profilesEnabled;
    bool live;
    // The host is switched on only if the device's profiles are enabled and the device is among
    // the global instances. The third row has profiles enabled on a device that is not, and
    // expects off.
    bool switchedOn;
  } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "profiles " << c.profilesEnabled << " live " << c.live);
    store(kListMouse, kUnit, {{"profilesEnabled", c.profilesEnabled}});
    if (c.live) QBDravikDevice::addDravikDeviceToGlobalInstances(device);
    // Drops what earlier rounds recorded, so the comparison below sees this setup alone.
    pluginHost->calls.clear();
    mouse->setupDevicePidDictContext({}, {}, 1);
    // One call with the right value is required even when the answer is off; a setup that stays
    // silent fails.
    EXPECT_EQ(pluginHost->calls, std::vector<bool>{c.switchedOn});
    // The instances are global, so without this the device would still count as live in the third
    // row, which needs it absent, and in later tests.
    QBDravikDevice::removeDravikDeviceFromGlobalInstances(device.get());
  }
}

}  // namespace
}  // namespace assignments
