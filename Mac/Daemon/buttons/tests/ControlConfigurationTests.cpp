// Settings passes of a special-keys device: the reporting bytes written per control, the
// reporting cache, the queries over the device's controls.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/actions/ActionClassOf.h"
#include "Mac/Daemon/actions/QBActionBase.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/buttons/QB1B04ControlConfiguration.h"
#include "Mac/Daemon/buttons/QB1B04KeyChangeHandler.h"
#include "Mac/Daemon/buttons/tests/DivertedControlsTestDoubles.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace {

using Reporting = DivertedControlsFeatureAccess::Reporting;
using plist::Value;

// Negative, so its settings key is the id as an unsigned 32-bit number: -7301 becomes 0xffffe37b,
// the key used in the remap override test.
constexpr std::int32_t kRemappingTask = -7301;
// An action class that may ask for a remap instead of a divert. It names a target only when the
// assignment data has remapTo; without it the empty result means no override.
struct RemappingAction : QBStatelessActionBase {
  static std::string_view className() { return "RemappingAction"; }
  static std::optional<std::int32_t> remapOverrideToControlIDWithData(const AssignmentData& data) {
    if (data.get("remapTo")) return static_cast<std::int32_t>(data.get("remapTo")->integerOr(0));
    return std::nullopt;
  }
};

// The task type table a device publishes: a few entries of each kind.
Value taskTypes() {
  // In decimal the keys are tasks 157, 158, 601, 301, 73, 50, 156 and 5. Tasks 0, 1, 6 and 4242
  // are used by tests but left out here, so they take the path of a task without a type.
  return Value::dict({
      {"0x9d", Value::dict({{"type", "remap"}, {"targetControlID", 0xC4}})},
      {"0x9e", Value::dict({{"type", "remap"}, {"targetControlID", 0x53}})},
      {"0x259", Value::dict({{"type", "divert"}, {"rawXY", 1}})},
      {"0x12d", Value::dict({{"type", "gesture"}})},
      {"0x49", Value::dict({{"type", "divert"}})},
      {"0x32", Value::dict({{"type", "divert"}})},
      {"0x9c", Value::dict({{"type", "divert"}})},
      {"0x05", Value::dict({{"type", "divert"}})},
  });
}

// Builds the preferences of one control. The extra fields share its entry, and currentAssignment
// is set after them, so the task argument wins over one in extra.
Value preferencesFor(std::uint32_t controlId, std::int32_t task, Value extra = Value::dict({})) {
  Value entry = std::move(extra);
  entry.set("currentAssignment", task);
  char key[16];
  std::snprintf(key, sizeof key, "0x%02x", controlId);
  return Value::dict({{key, entry}});
}

// Wraps control preferences in the device settings that setupDevice() takes. Horizontal scrolling
// is off unless asked for, because it decides whether raw wheel is turned on.
Value pidDict(Value preferences, bool horizontal = false) {
  return Value::dict({{"controlIDPreferences", std::move(preferences)},
                      {"virtualHorizontalScroll", horizontal},
                      {"scrollDirectionNatural", true},
                      {"scrollingSpeed", 50}});
}

// The key handler is built over the host and the loop, and the configuration over the key handler,
// so the declaration order matters. The feature is handed over only by connect(), which lets a
// test run without one.
struct Rig {
  Rig() : keys(host, loop, nullptr), configuration(keys) {
    host.registry.registerActionClassForTask(actionClass<RemappingAction>(), kRemappingTask);
  }
  void connect(bool retained = false) {
    // The feature is set before onConnected(), in the order each connection of these tests uses.
    // The retained flag says whether the device kept its settings; if not, the cached reporting is
    // dropped.
    configuration.setFeature(&feature);
    configuration.onConnected(retained);
  }
  RecordingControlsFeatureHost host;
  runloop::ManualRunLoop loop;
  QB1B04KeyChangeHandler keys;
  QB1B04ControlConfiguration configuration;
  FakeSpecialKeys feature;
};

TEST(ControlConfiguration, ReportingWrittenPerControl) {
  constexpr std::uint8_t kRawXY = 0x01, kAnalytics = 0x04, kRawWheel = 0x08;
  // How the expected bytes add up: 0x03 diverts and 0x02 does not. In the first byte 0x30 turns
  // raw XY on, while 0x20 alone turns it off, as for a control able to do raw XY whose task has no
  // use for it. In the last byte 0x08 stands alone without raw wheel, 0x04 adds raw wheel and 0x03
  // adds analytics, so both together give 0x0F. The middle value is the remap target.
  struct Row {
    const char* name;
    std::uint8_t capabilities;
    std::int32_t task;
    bool horizontal;
    unsigned version;
    std::optional<Reporting> written;
  } rows[] = {
      {"plain divert", 0, 5, false, 3, Reporting{0x03, 0, 0x08}},
      {"gesture button with raw XY", kRawXY, 156, false, 3, Reporting{0x33, 0, 0x08}},
      {"gesture button without raw XY", 0, 156, false, 3, Reporting{0x03, 0, 0x08}},
      {"raw XY task", kRawXY, 601, false, 3, Reporting{0x33, 0, 0x08}},
      {"raw XY off for other tasks", kRawXY, 73, false, 3, Reporting{0x23, 0, 0x08}},
      {"raw wheel for a keystroke", kRawWheel, 73, true, 3, Reporting{0x03, 0, 0x0C}},
      {"no raw wheel for zoom", kRawWheel, 50, true, 3, Reporting{0x03, 0, 0x08}},
      {"no raw wheel without horizontal scrolling", kRawWheel, 73, false, 3, Reporting{0x03, 0, 0x08}},
      {"analytics on version 4", kAnalytics, 5, false, 4, Reporting{0x03, 0, 0x0B}},
      {"analytics with raw wheel", kAnalytics | kRawWheel, 73, true, 4, Reporting{0x03, 0, 0x0F}},
      {"analytics needs version 4", kAnalytics, 5, false, 3, Reporting{0x03, 0, 0x08}},
      {"remap task", 0, 157, false, 3, Reporting{0x02, 0xC4, 0x00}},
      {"gesture task leaves the control alone", 0, 301, false, 3, std::nullopt},
      {"task without type is diverted", 0, 4242, false, 3, Reporting{0x03, 0, 0x08}},
      {"task 0 is diverted", 0, 0, false, 3, Reporting{0x03, 0, 0x08}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new rig per row, since the cache and the last applied settings would otherwise carry over
    // and change what is written.
    Rig rig;
    rig.feature.featureVersion = row.version;
    rig.feature.add(0x53, row.capabilities);
    rig.connect();
    ASSERT_TRUE(rig.configuration.setupDevice(pidDict(preferencesFor(0x53, row.task), row.horizontal), taskTypes()));
    if (row.written) {
      ASSERT_EQ(rig.feature.writes.size(), 1u);
      EXPECT_EQ(rig.feature.writes[0].first, 0x53u);
      EXPECT_EQ(rig.feature.writes[0].second, *row.written);
    } else {
      // An empty expectation means no write at all, not a write of zeros: a gesture task must
      // leave the control's reporting untouched.
      EXPECT_TRUE(rig.feature.writes.empty());
    }
  }
}

// Two ways to be left out of the writes, with different results. An entry marked virtual is
// skipped altogether and gets no task, while 0xD7 is not written but still gets its task and its
// repeat machine.
TEST(ControlConfiguration, VirtualEntriesAndTheVirtualGestureButtonAreNotWritten) {
  Rig rig;
  rig.feature.add(0x53, 0);
  rig.feature.add(0xD7, 0);
  rig.connect();
  Value preferences = preferencesFor(0x53, 5, Value::dict({{"virtual", true}}));
  preferences.set("0xd7", Value::dict({{"currentAssignment", 1}}));
  rig.configuration.setupDevice(pidDict(preferences), taskTypes());
  EXPECT_TRUE(rig.feature.writes.empty());
  EXPECT_FALSE(rig.keys.taskForControl(0x53).has_value());
  EXPECT_EQ(rig.keys.taskForControl(0xD7), 1);
  EXPECT_NE(rig.keys.autoRepeatMachine(0xD7), nullptr);  // volume up repeats
}

// An empty result tells the caller that nothing changed, so it has no wheel values to apply.
TEST(ControlConfiguration, UnchangedSettingsSendNothingAndLeaveTheWheelAlone) {
  Rig rig;
  rig.feature.add(0x53, 0);
  rig.connect();
  const Value settings = pidDict(preferencesFor(0x53, 5));
  EXPECT_TRUE(rig.configuration.setupDevice(settings, taskTypes()).has_value());
  EXPECT_FALSE(rig.configuration.setupDevice(settings, taskTypes()).has_value());
  EXPECT_EQ(rig.feature.writes.size(), 1u);
  Value changed = settings;
  changed.set("scrollingSpeed", 70);
  EXPECT_TRUE(rig.configuration.setupDevice(changed, taskTypes()).has_value());
  // The scrolling speed alone differs, yet the whole pass runs again and writes 0x53 with the same
  // bytes as before.
  EXPECT_EQ(rig.feature.writes.size(), 2u);
}

// With caching on, a write equal to the cached reporting is dropped. It can be bypassed for one
// call through the last argument, or turned off for all calls, and the count of writes grows by
// one in both cases.
TEST(ControlConfiguration, WriteCaching) {
  Rig rig;
  rig.feature.add(0x53, 0);
  rig.connect();
  rig.configuration.enableWriteCaching(true);
  rig.configuration.setCtrlIdReporting(0x53, 0x03, 0x08);
  rig.configuration.setCtrlIdReporting(0x53, 0x03, 0x08);
  EXPECT_EQ(rig.feature.writes.size(), 1u);
  rig.configuration.setCtrlIdReportingWriteCaching(0x53, 0x03, 0x08, false);
  EXPECT_EQ(rig.feature.writes.size(), 2u);
  rig.configuration.enableWriteCaching(false);
  rig.configuration.setCtrlIdReporting(0x53, 0x03, 0x08);
  EXPECT_EQ(rig.feature.writes.size(), 3u);
  // A failed write leaves the cache as it was.
  rig.feature.failWrites = true;
  // The refused write asked for 0x23, but the cache must go on showing 0x03, the last value the
  // device took. Otherwise a later write of 0x23 would be dropped as already done.
  EXPECT_FALSE(rig.configuration.setCtrlIdReporting(0x53, 0x23, 0x08));
  EXPECT_EQ(rig.configuration.reportingCache().at(0x53), (Reporting{0x03, 0, 0x08}));
}

TEST(ControlConfiguration, APassWithAFailedWriteIsRunAgainByTheNextSetup) {
  Rig rig;
  rig.feature.add(0x53, 0);
  rig.feature.add(0x56, 0);
  rig.connect();
  Value preferences = preferencesFor(0x53, 5);
  preferences.set("0x56", Value::dict({{"currentAssignment", 5}}));
  const Value settings = pidDict(preferences);
  rig.feature.failWrites = true;
  std::vector<std::string> lines;
  // Collects error lines of this one tag only, so other traces can't upset the count of lines
  // below.
  corv::setTraceSink([&](std::string_view tag, int level, std::string_view line) {
    if (level == 0 && tag == "QB1B04FeatureImplementation") lines.emplace_back(line);
  });
  rig.configuration.setupDevice(settings, taskTypes());
  // The sink refers to the local vector, so it is taken out before the vector goes out of scope,
  // and before an ASSERT can leave the test early.
  corv::setTraceSink(nullptr);
  // The refusal of the first control does not end the pass: the second is still tried.
  ASSERT_EQ(rig.feature.writes.size(), 2u);
  // Each failure at error level, with the control, the bytes and the library's error.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("SetCtrlIdReporting(control 0x53, reporting 0x03"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("failed: error 52 (Vxr20Busy)"), std::string::npos) << lines[0];
  EXPECT_TRUE(rig.configuration.reportingCache().empty());

  // The same settings again: the pass is not taken as applied, so both controls are written.
  rig.feature.failWrites = false;
  rig.configuration.setupDevice(settings, taskTypes());
  // Two refused writes and two repeated ones. Had the failed pass been remembered as applied, the
  // count would have stayed at 2.
  ASSERT_EQ(rig.feature.writes.size(), 4u);
  EXPECT_EQ(rig.feature.device.at(0x53).reporting, 0x03);
  EXPECT_EQ(rig.feature.device.at(0x56).reporting, 0x03);
  // Once the device took them, the same settings send nothing.
  rig.configuration.setupDevice(settings, taskTypes());
  EXPECT_EQ(rig.feature.writes.size(), 4u);
}

// A control the device keeps refusing is logged as an error at its first refusal only; the
// passes that try it again log it as debug lines, until the device takes it and refuses it
// anew.
TEST(ControlConfiguration, ARefusedControlIsLoggedOnceAcrossItsRetries) {
  Rig rig;
  rig.feature.add(0x53, 0);
  rig.connect();
  const Value settings = pidDict(preferencesFor(0x53, 5));
  std::vector<int> levels;
  // Records just the level of each line about control 0x53: 0 for an error, 3 for a debug line.
  corv::setTraceSink([&](std::string_view tag, int level, std::string_view line) {
    if (tag == "QB1B04FeatureImplementation" && line.find("SetCtrlIdReporting(control 0x53") != std::string_view::npos)
      levels.push_back(level);
  });
  rig.feature.failWrites = true;
  // The settings stay the same, but a pass with a failure never counts as applied, so each of the
  // five passes writes again.
  for (int pass = 0; pass < 5; ++pass) rig.configuration.setupDevice(settings, taskTypes());
  EXPECT_EQ(rig.feature.writes.size(), 5u) << "each pass tries again";
  EXPECT_EQ(levels, (std::vector<int>{0, 3, 3, 3, 3}));

  rig.feature.failWrites = false;
  rig.configuration.setupDevice(settings, taskTypes());
  rig.feature.failWrites = true;
  // Task 6 instead of 5 makes the settings differ. The same ones would be skipped after the
  // successful pass, and there would be no write to refuse.
  rig.configuration.setupDevice(pidDict(preferencesFor(0x53, 6)), taskTypes());
  corv::setTraceSink(nullptr);
  EXPECT_EQ(levels, (std::vector<int>{0, 3, 3, 3, 3, 0})) << "a refusal after a success is an error again";
}

// A keyboard's settings have no scroll direction: setting it up logs no error, and its
// scrolling is not natural.
TEST(ControlConfiguration, AKeyboardWithoutAScrollDirectionIsSetUpWithoutAnError) {
  Rig rig;
  rig.feature.add(0x53, 0);
  rig.connect();
  // Only the control preferences, without the scroll direction, speed and horizontal switch that
  // pidDict() adds.
  Value keyboard = Value::dict({{"controlIDPreferences", preferencesFor(0x53, 5)}});
  std::vector<std::string> errors;
  corv::setTraceSink([&](std::string_view, int level, std::string_view line) {
    if (level == 0) errors.emplace_back(line);
  });
  // The missing direction must not make the pass fail: wheel values are still returned, with
  // natural scrolling false.
  const auto wheel = rig.configuration.setupDevice(keyboard, taskTypes());
  corv::setTraceSink(nullptr);
  ASSERT_TRUE(wheel.has_value());
  EXPECT_FALSE(wheel->naturalScrolling);
  EXPECT_EQ(errors, std::vector<std::string>{});
}

TEST(ControlConfiguration, ConnectionWithoutKeptSettingsEmptiesTheCache) {
  Rig rig;
  rig.feature.add(0x53, 0);
  rig.connect();
  const Value settings = pidDict(preferencesFor(0x53, 5));
  rig.configuration.setupDevice(settings, taskTypes());
  // A reconnection with kept settings leaves both the cache and the last applied settings valid,
  // so the same settings send nothing.
  rig.connect(true);
  EXPECT_FALSE(rig.configuration.reportingCache().empty());
  EXPECT_FALSE(rig.configuration.setupDevice(settings, taskTypes()).has_value());
  // Here the device has lost its settings. The cache is emptied and the same settings count as
  // new, which gives the second write.
  rig.connect(false);
  EXPECT_TRUE(rig.configuration.reportingCache().empty());
  EXPECT_TRUE(rig.configuration.setupDevice(settings, taskTypes()).has_value());
  EXPECT_EQ(rig.feature.writes.size(), 2u);
}

TEST(ControlConfiguration, ReadsComeFromTheCacheOnceKnown) {
  Rig rig;
  rig.feature.add(0x53, 0);
  rig.connect();
  Reporting first, second;
  ASSERT_TRUE(rig.configuration.getCtrlIdReporting(0x53, &first));
  ASSERT_TRUE(rig.configuration.getCtrlIdReporting(0x53, &second));
  // Two queries, one read of the device: the second answer comes from the reporting cached by the
  // first.
  EXPECT_EQ(rig.feature.reads, 1);
  EXPECT_FALSE(rig.configuration.getCtrlIdReporting(0x99, &first));  // absent: nothing cached
  EXPECT_FALSE(rig.configuration.reportingCache().contains(0x99));
}

TEST(ControlConfiguration, RemapOverrideOfAnActionClass) {
  for (bool remappable : {true, false}) {
    Rig rig;
    // The third argument is the group mask; 0 means the control can't be remapped.
    rig.feature.add(0x53, 0, remappable ? 0x01 : 0x00);
    rig.connect();
    // The action data is stored under the task's own key, 0xffffe37b for -7301, and is what the
    // action class gets to choose the target 0xC3 from.
    const Value preferences = preferencesFor(
        0x53, kRemappingTask,
        Value::dict({{"assignmentData", Value::dict({{"0xffffe37b", Value::dict({{"remapTo", 0xC3}})}})}}));
    rig.configuration.setupDevice(pidDict(preferences), taskTypes());
    ASSERT_EQ(rig.feature.writes.size(), 1u);
    // A control that can't be remapped falls back to a plain divert, so its task still runs in the
    // agent.
    const Reporting expected = remappable ? Reporting{0x02, 0xC3, 0x00} : Reporting{0x03, 0, 0x08};
    EXPECT_EQ(rig.feature.writes[0].second, expected);
  }
}

// The first reportings are put straight into the device, so the queries have to read them rather
// than rely on earlier writes. A control counts as remapped only if it is not diverted and its
// target is another control.
TEST(ControlConfiguration, RemapQueries) {
  Rig rig;
  rig.feature.add(0x52, 0);
  rig.feature.add(0x53, 0);
  rig.feature.add(0xC4, 0);
  rig.connect();
  rig.feature.device[0x52] = Reporting{0x03, 0xC4, 0};  // diverted: its remap does not count
  rig.feature.device[0xC4] = Reporting{0x00, 0xC4, 0};  // the target itself
  EXPECT_FALSE(rig.configuration.isThereAButtonRemappedTo(0xC4));
  EXPECT_TRUE(rig.configuration.isButtonDiverted(0x52));
  EXPECT_FALSE(rig.configuration.isButtonRemapped(0xC4));
  // The reporting byte becomes 0x00 with target 0xC4. Since 0x53 is not diverted and differs from
  // its target, all three queries below now answer yes.
  rig.configuration.remapButtonToButton(0x53, 0xC4);
  EXPECT_EQ(rig.feature.device[0x53], (Reporting{0x00, 0xC4, 0}));
  EXPECT_TRUE(rig.configuration.isThereAButtonRemappedTo(0xC4));
  EXPECT_TRUE(rig.configuration.isButtonRemapped(0x53));
  EXPECT_TRUE(rig.configuration.isButtonRemappedToControl(0x53, 0xC4));
  // A control the device does not have answers no, not an error.
  EXPECT_FALSE(rig.configuration.isButtonDiverted(0x99));
}

// connect() is never called here, so there is no feature. Writes fail, queries answer no and setup
// returns nothing; none of them may need a feature to be present.
TEST(ControlConfiguration, NoFeatureAnswersNo) {
  Rig rig;
  EXPECT_FALSE(rig.configuration.setupDevice(pidDict(preferencesFor(0x53, 5)), taskTypes()).has_value());
  EXPECT_FALSE(rig.configuration.setCtrlIdReporting(0x53, 0x03, 0x08));
  EXPECT_FALSE(rig.configuration.isButtonDiverted(0x53));
  EXPECT_FALSE(rig.configuration.isThereAButtonWithTask(5));
  EXPECT_FALSE(rig.configuration.featureVersion().has_value());
}

// The speed is a percentage held within 0 to 100 and mapped to a factor from 0.001 to 0.3: 50
// gives 0.5 * 0.299 + 0.001 = 0.1505, 150 counts as 100 and gives 0.3, and -5 counts as 0 and
// gives 0.001. A missing or unreadable speed counts as 61.
TEST(ControlConfiguration, HorizontalScrollSpeed) {
  struct Row {
    Value speed;
    bool present;
    double factor;
  } rows[] = {
      {Value(50), true, 0.5 * 0.299 + 0.001},
      {Value(), false, 0.61 * 0.299 + 0.001},      // missing: the wheel's default
      {Value("fast"), true, 0.61 * 0.299 + 0.001},  // not a number: the default
      {Value(150), true, 1.0 * 0.299 + 0.001},
      {Value(-5), true, 0.001},
  };
  for (const Row& row : rows) {
    // A missing setting is passed as a null pointer, which differs from a value that is present
    // but no number; both end at the default.
    EXPECT_DOUBLE_EQ(QB1B04ControlConfiguration::scrollingSpeedFactor(row.present ? &row.speed : nullptr),
                     row.factor)
        << row.speed.describe();
  }
  Rig rig;
  rig.feature.add(0x53, 0);
  rig.connect();
  auto wheel = rig.configuration.setupDevice(pidDict(preferencesFor(0x53, 5)), taskTypes());
  ASSERT_TRUE(wheel);
  EXPECT_TRUE(wheel->naturalScrolling);
  // The same factor comes out of a whole setup pass, so callers get the converted speed and not
  // the percentage.
  EXPECT_DOUBLE_EQ(wheel->scrollingSpeed, 0.5 * 0.299 + 0.001);
}

TEST(ControlConfiguration, DefaultActionsAndTheVirtualGestureButton) {
  Rig rig;
  rig.feature.add(0x01, 0, 0, 1);    // volume up: has an action
  rig.feature.add(0x09, 0, 0, 9);    // burn: no action here
  rig.connect();
  rig.configuration.configureDefaultActions();
  // Only 0x01 is written, because 0x09 has no action to run if it were diverted. The last byte is
  // 0x00 here, unlike the 0x08 of a settings pass.
  ASSERT_EQ(rig.feature.writes.size(), 1u);
  EXPECT_EQ(rig.feature.writes[0].second, (Reporting{0x03, 0, 0x00}));
  EXPECT_EQ(rig.keys.taskForControl(0x01), 1);
  EXPECT_TRUE(rig.configuration.isThereAButtonWithTask(1));
  // The default action is volume up, so it gets a repeat machine just as a task from the settings
  // would.
  EXPECT_NE(rig.keys.autoRepeatMachine(0x01), nullptr);

  rig.feature.writes.clear();
  rig.configuration.configureVirtualGestureButton(true);
  EXPECT_TRUE(rig.feature.writes.empty());
  rig.configuration.configureVirtualGestureButton(false);
  // Passing true writes nothing, while false makes two writes. The second goes to 0xD7 itself,
  // although this rig never added that control to the device.
  ASSERT_EQ(rig.feature.writes.size(), 2u);
  EXPECT_EQ(rig.feature.writes[1], (std::pair<std::uint32_t, Reporting>{0xD7, Reporting{0xA2, 0, 0x00}}));
}

// Settings that name Back, then settings (another application's profile) that name only
// Forward: Back goes back to the device once, written with its own function again unless
// its last reporting is that already.
TEST(ControlConfiguration, AControlTheSettingsNoLongerNameGoesBackToItsDefault) {
  constexpr std::uint8_t kRawXY = 0x01, kAnalytics = 0x04, kRawWheel = 0x08;
  // The restored bytes undo just what the control can have had: 0x02 ends the divert, 0x22 also
  // turns raw XY off, and 0x08 without 0x04 turns raw wheel off. Analytics stay on with 0x0B. A
  // control with a group mask is also remapped to itself, 0x53, which clears an earlier target.
  struct Row {
    const char* name;
    std::uint8_t capabilities;
    std::uint8_t groupMask;
    std::int32_t task;
    unsigned version;
    std::optional<Reporting> restored;
  } rows[] = {
      {"diverted, neither raw XY nor remappable", 0, 0, 5, 3, Reporting{0x02, 0, 0x08}},
      {"diverted with raw XY: raw XY off", kRawXY, 0, 156, 3, Reporting{0x22, 0, 0x08}},
      {"diverted with raw wheel: raw wheel off", kRawWheel, 0, 73, 3, Reporting{0x02, 0, 0x08}},
      {"remappable: remapped to itself", 0, 0x03, 5, 3, Reporting{0x02, 0x53, 0x08}},
      {"remapped by its task", 0, 0x03, 157, 3, Reporting{0x02, 0x53, 0x08}},
      {"analytics stay on", kAnalytics, 0, 5, 4, Reporting{0x02, 0, 0x0B}},
      {"repeating task", 0, 0, 1, 3, Reporting{0x02, 0, 0x08}},
      {"remapped to itself: the device's own already", 0, 0x03, 158, 3, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Rig rig;
    rig.feature.featureVersion = row.version;
    rig.feature.add(0x53, row.capabilities, row.groupMask);
    rig.feature.add(0x56, 0);
    rig.connect();
    Value first = preferencesFor(0x53, row.task);
    first.set("0x56", Value::dict({{"currentAssignment", 5}}));
    ASSERT_TRUE(rig.configuration.setupDevice(pidDict(first, true), taskTypes()));
    // Drops the writes of the first pass, so that the second pass is compared alone.
    rig.feature.writes.clear();

    ASSERT_TRUE(rig.configuration.setupDevice(pidDict(preferencesFor(0x56, 73), true), taskTypes()));
    // The order counts: controls named by the settings are written first, and those given back
    // follow.
    std::vector<std::pair<std::uint32_t, Reporting>> expected{{0x56, Reporting{0x03, 0, 0x08}}};
    if (row.restored) expected.emplace_back(0x53, *row.restored);
    EXPECT_EQ(rig.feature.writes, expected);
    EXPECT_FALSE(rig.keys.taskForControl(0x53).has_value());
    EXPECT_EQ(rig.keys.autoRepeatMachine(0x53), nullptr);
    EXPECT_FALSE(rig.configuration.isButtonDiverted(0x53));
    // A remap to itself must not count as a remap.
    if (row.groupMask != 0) {
      EXPECT_FALSE(rig.configuration.isButtonRemapped(0x53));
    }

    // Given back once: later passes leave it to the device.
    rig.feature.writes.clear();
    // Task 5 instead of 73 makes this a pass that really runs; with unchanged settings, the
    // missing write for 0x53 would prove nothing.
    ASSERT_TRUE(rig.configuration.setupDevice(pidDict(preferencesFor(0x56, 5), true), taskTypes()));
    EXPECT_EQ(rig.feature.writes, (std::vector<std::pair<std::uint32_t, Reporting>>{{0x56, Reporting{0x03, 0, 0x08}}}));
  }
}

// Both controls lose their tasks without a write: 0x53 because the device lacks it, 0xD7 because
// it is never written by a settings pass even though the device has it.
TEST(ControlConfiguration, AControlOutOfTheSettingsBeyondTheDeviceOrTheVirtualGestureButtonIsOnlyForgotten) {
  Rig rig;
  rig.feature.add(0xD7, 0x01);
  rig.connect();
  Value first = preferencesFor(0x53, 5);  // a control the device does not have
  first.set("0xd7", Value::dict({{"currentAssignment", 1}}));
  rig.configuration.setupDevice(pidDict(first), taskTypes());
  rig.feature.writes.clear();
  // Empty preferences are valid settings that name no control, so both earlier ones drop out.
  rig.configuration.setupDevice(pidDict(Value::dict({})), taskTypes());
  EXPECT_TRUE(rig.feature.writes.empty());
  EXPECT_FALSE(rig.keys.taskForControl(0x53).has_value());
  EXPECT_FALSE(rig.keys.taskForControl(0xD7).has_value());
}

// A key whose default is its own function's action, diverted by the agent: once no settings
// name it, it does that action again.
TEST(ControlConfiguration, AKeyWithADefaultActionGetsItBackWhenTheSettingsNoLongerNameIt) {
  Rig rig;
  rig.feature.add(0x01, 0, 0, 1);  // volume up: has an action
  rig.connect();
  // Must come before the settings pass: it makes volume up the control's default, which the last
  // pass has to bring back.
  rig.configuration.configureDefaultActions();
  rig.configuration.setupDevice(pidDict(preferencesFor(0x01, 5)), taskTypes());
  EXPECT_EQ(rig.keys.taskForControl(0x01), 5);
  rig.feature.writes.clear();
  rig.configuration.setupDevice(pidDict(Value::dict({})), taskTypes());
  // The bytes are those configureDefaultActions() writes, 0x03 and 0x00, not the 0x02 of a control
  // given back to the device, because the agent itself runs the default action.
  EXPECT_EQ(rig.feature.writes, (std::vector<std::pair<std::uint32_t, Reporting>>{{0x01, Reporting{0x03, 0, 0x00}}}));
  EXPECT_EQ(rig.keys.taskForControl(0x01), 1);
  EXPECT_NE(rig.keys.autoRepeatMachine(0x01), nullptr);
}

// The device reports no release of a control it no longer diverts: a held one is released
// as it goes back, and ends its task.
TEST(ControlConfiguration, AHeldControlTheSettingsNoLongerNameEndsItsTask) {
  Rig rig;
  rig.feature.add(0x53, 0);
  rig.feature.add(0x56, 0);
  rig.connect();
  rig.configuration.setupDevice(pidDict(preferencesFor(0x53, 5)), taskTypes());
  // A report lists the controls held down, with zeros in the free places. This one presses 0x53
  // and starts its task.
  rig.keys.onKeyChange({0x53, 0, 0, 0});
  ASSERT_EQ(rig.host.calls, (std::vector<std::string>{"execute 5 0x53"}));
  // The new settings drop 0x53 while it is held, so its task has to be ended by this pass.
  rig.configuration.setupDevice(pidDict(preferencesFor(0x56, 5)), taskTypes());
  EXPECT_EQ(rig.host.calls, (std::vector<std::string>{"execute 5 0x53", "terminate 5 0x53"}));
  EXPECT_FALSE(rig.keys.isButtonPressed(0x53));
  // Nothing is held any more. The control was already released, so its task must not be terminated
  // a second time.
  rig.keys.onKeyChange({0, 0, 0, 0});  // the device's next report
  EXPECT_EQ(rig.host.calls.size(), 2u);
}

// A failed write of the control's default: the next pass (the failure makes one) writes it again.
TEST(ControlConfiguration, AFailedReturnToTheDefaultIsWrittenAgainByTheNextPass) {
  Rig rig;
  rig.feature.add(0x53, 0);
  rig.feature.add(0x56, 0);
  rig.connect();
  rig.configuration.setupDevice(pidDict(preferencesFor(0x53, 5)), taskTypes());
  const Value second = pidDict(preferencesFor(0x56, 5));
  rig.feature.failWrites = true;
  // Both writes are refused: the divert of 0x56 and the return of 0x53, which stays diverted on
  // the device.
  rig.configuration.setupDevice(second, taskTypes());
  EXPECT_EQ(rig.feature.device.at(0x53).reporting, 0x03);
  rig.feature.failWrites = false;
  // Clears the refused writes, so the comparison covers the repeated pass alone. That pass must
  // still know that 0x53 is waiting to be given back, although no settings name it now.
  rig.feature.writes.clear();
  ASSERT_TRUE(rig.configuration.setupDevice(second, taskTypes()));
  const std::vector<std::pair<std::uint32_t, Reporting>> expected{{0x56, Reporting{0x03, 0, 0x08}},
                                                                   {0x53, Reporting{0x02, 0, 0x08}}};
  EXPECT_EQ(rig.feature.writes, expected);
  EXPECT_EQ(rig.feature.device.at(0x53).reporting, 0x02);
}

// The gesture task is found in two steps: the settings map 0xC3 to the settings id 0x2743, and
// that id's own entry names task 500. The entry is marked virtual, since 0x2743 only holds
// settings and is no control of the device.
TEST(ControlConfiguration, GestureTaskOfAGestureButtonControl) {
  Rig rig;
  rig.feature.add(0xC3, 0x01);
  rig.connect();
  Value preferences = preferencesFor(0xC3, 156);
  preferences.set("0x2743", Value::dict({{"currentAssignment", 500}, {"virtual", true}}));
  Value settings = pidDict(preferences);
  settings.set("ControlIDToGestureSettingsControlID", Value::dict({{"0xc3", 0x2743}}));
  rig.configuration.setupDevice(settings, taskTypes());
  EXPECT_EQ(rig.configuration.gestureTaskForControl(0xC3), 500);
}

// Both arguments must fit: model 0x4091 is refused with a second argument of 0, and model 0x4092
// is refused even with 3.
TEST(ControlConfiguration, ClickAnalyticsModels) {
  EXPECT_TRUE(QB1B04ControlConfiguration::analyticsSupportedByModel(0x4091, 3));
  EXPECT_FALSE(QB1B04ControlConfiguration::analyticsSupportedByModel(0x4091, 0));
  EXPECT_FALSE(QB1B04ControlConfiguration::analyticsSupportedByModel(0x4092, 3));
}

}  // namespace
