// The literal cases of the mice and keyboards whose defaults are tables: the multi-model
// mouse, the gesture-button and plug-in-profile mice, the thumbwheels and the keyboards.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"
#include "Mac/Daemon/assignments/tests/PerDeviceTestSupport.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"

namespace assignments {
namespace {

using testing::registeredRow;
using testing::TraceRecorder;

using testing::Instance;

Instance make(const std::string& className, std::uint32_t modelId) {
  return testing::makeInstance(registeredRow(className), modelId);
}

const plist::Dictionary& entry(const plist::Dictionary& defaults, const std::string& key) {
  static const plist::Dictionary none;
  const plist::Dictionary* preferences = defaults.getDict("controlIDPreferences");
  const plist::Dictionary* found = preferences ? preferences->getDict(key) : nullptr;
  EXPECT_TRUE(found) << key;
  return found ? *found : none;
}

const plist::Dictionary* fnGroup(const plist::Dictionary& defaults) {
  const plist::Dictionary* groups = defaults.getDict("settingsGroups");
  if (!groups || !groups->getDict("Fn")) return nullptr;
  return groups->getDict("Fn")->getDict("settings")->getDict("controlIDPreferences");
}

std::vector<std::pair<std::string, std::int64_t>> pairs(const plist::Dictionary& map) {
  std::vector<std::pair<std::string, std::int64_t>> out;
  for (const auto& item : map) out.emplace_back(item.key, item.value.readInteger().value_or(-1));
  return out;
}

// A group's entries: key and current assignment.
std::vector<std::pair<std::string, std::int64_t>> assignments(const plist::Dictionary& group) {
  std::vector<std::pair<std::string, std::int64_t>> out;
  for (const auto& item : group) out.emplace_back(item.key, item.value.asDict()->getInteger("currentAssignment", -1));
  return out;
}


TEST(ModelDefaults, MultiModelMouseBuildsEachModelFromItsButtons) {
  using Map = std::vector<std::pair<std::string, std::int64_t>>;
  const struct {
    std::uint32_t model;
    Map gestureOfControl;
    std::vector<std::string> keys;  // "controlIDPreferences" in order
    std::int64_t wheelTask;         // -1: no wheel button
    bool offersZoom;
  } cases[] = {
      {0x4101B,
       {{"0x52", 10082}, {"0x5b", 20300}, {"0x5d", 20301}, {"0x53", 20100}, {"0x56", 20200}, {"0x59", 20305}},
       {"0x52", "0x2762", "0x5b", "0x4f4c", "0x5d", "0x4f4d", "0x53", "0x4e84", "0x56", "0x4ee8", "0x59", "0x4f51"},
       58, false},
      {0x8C069, {{"0x52", 10082}, {"0x5b", 20300}, {"0x5d", 20301}, {"0x53", 20100}, {"0x56", 20200}},
       {"0x52", "0x2762", "0x5b", "0x4f4c", "0x5d", "0x4f4d", "0x53", "0x4e84", "0x56", "0x4ee8"}, 150, false},
      {0x8C408, {{"0x53", 20100}, {"0x56", 20200}}, {"0x53", "0x4e84", "0x56", "0x4ee8"}, -1, false},
      {0x4101A,
       {{"0x52", 10082}, {"0x5b", 20300}, {"0x5d", 20301}, {"0x53", 20100}, {"0x56", 20200}, {"0x59", 20305},
        {"0x5e", 20307}},
       {"0x52", "0x2762", "0x5b", "0x4f4c", "0x5d", "0x4f4d", "0x53", "0x4e84", "0x56", "0x4ee8", "0x59", "0x4f51",
        "0x5e", "0x4f53"},
       58, true},
      {0x41024, {{"0x52", 10082}}, {"0x52", "0x2762"}, 58, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "model 0x" << std::hex << c.model);
    auto mouse = make("QB1B04_Dev6545Implementation", c.model);
    const plist::Dictionary defaults = mouse.defaults();
    EXPECT_EQ(defaults.keys(),
              (std::vector<std::string>{"ControlIDToGestureSettingsControlID", "controlIDPreferences"}));
    EXPECT_EQ(pairs(*defaults.getDict("ControlIDToGestureSettingsControlID")), c.gestureOfControl);
    EXPECT_EQ(defaults.getDict("controlIDPreferences")->keys(), c.keys);
    if (c.wheelTask >= 0) {
      EXPECT_EQ(entry(defaults, "0x52").getInteger("currentAssignment"), c.wheelTask);
      EXPECT_EQ(entry(defaults, "0x2762").getString("name"), "Wheel Button");
      EXPECT_EQ(entry(defaults, "0x52").getString("name"), "MiddleButton");
    }
    for (const auto& key : c.keys) {
      const plist::Dictionary& e = entry(defaults, key);
      if (!e.contains("sourceControlID")) {
        EXPECT_EQ(e.getDict("assignments")->contains("0x32"), c.offersZoom) << key;
        continue;
      }
      EXPECT_EQ(e.getInteger("currentAssignment"), 0) << key;
      const plist::Dictionary* custom = e.getDict("assignments")->getDict("0x1f4")->getDict("assignments");
      for (const char* excluded : {"0x9c", "0x9d", "0xc4", "0x32"}) EXPECT_FALSE(custom->contains(excluded)) << key;
    }
    EXPECT_EQ(mouse.implementation->removedDeviceSettings()->size(), c.keys.size());
    EXPECT_TRUE(mouse.implementation->changedDeviceSettings(defaults).has_value());
  }
  auto zoomMouse = make("QB1B04_Dev6545Implementation", 0x4101A).defaults();
  EXPECT_EQ(entry(zoomMouse, "0x5e").getInteger("currentAssignment"), 50);
  EXPECT_EQ(entry(zoomMouse, "0x5e").getDict("assignments")->getDict("0x9f")->getInteger("recommendedPriority"), 1);
  EXPECT_EQ(entry(zoomMouse, "0x4f4c").getString("name"), "Tilt Wheel Left");
  EXPECT_EQ(entry(zoomMouse, "0x5b").getString("name"), "LeftScrollAsAcPan");
  EXPECT_FALSE(registeredRow("QB1B04_Dev6545Implementation").acceptsModel(0x4101C));
}

TEST(ModelDefaults, MultiModelMouseLogsBareOperationsAndCountsNothing) {
  TraceRecorder recorder;
  {
    auto mouse = make("QB1B04_Dev6545Implementation", 0x41028);
    mouse.implementation->setupDevicePidDictContext({}, {}, 1);
    mouse.implementation->postSetupDevicePidDictContext({}, {}, 1);
    mouse.implementation->onDisconnected();
    mouse.defaults();
  }
  for (const char* line : {"onConnected(settingsRetained = 0)", "setupDevice", "postSetupDevice", "onDisconnected",
                           "defaultFeatureSettings for device 0x00041028"})
    EXPECT_TRUE(recorder.has(std::string("QB1B04_Dev6545Implementation: ") + line)) << line;
  for (const auto& line : recorder.lines) EXPECT_EQ(line.find("instances"), std::string::npos) << line;
  EXPECT_NE(recorder.lines.front().find("initWithDevice self = 0x"), std::string::npos);
}

// Gesture modes of a gesture-settings entry, by key with their orders.
std::vector<std::pair<std::string, std::int64_t>> modeOrders(const plist::Dictionary& gestureEntry) {
  std::vector<std::pair<std::string, std::int64_t>> orders;
  for (const auto& mode : *gestureEntry.getDict("assignments"))
    orders.emplace_back(mode.key, mode.value.asDict()->getInteger("order"));
  return orders;
}

TEST(ModelDefaults, GestureModeOrdersOfTheFnAndListedEntries) {
  using Orders = std::vector<std::pair<std::string, std::int64_t>>;
  const Orders listed{{"0x190", 1}, {"0x191", 2}, {"0x192", 3}, {"0x193", 4}, {"0x194", 5}, {"0x1f4", 6}};
  const Orders fnAppNavigationFirst{{"0x193", 1}, {"0x190", 2}, {"0x191", 3}, {"0x192", 4},
                                    {"0x194", 5}, {"0x1f4", 6}, {"0x196", 7}};
  const Orders fnPlain{{"0x190", 1}, {"0x191", 2}, {"0x192", 3}, {"0x193", 4},
                       {"0x194", 5}, {"0x1f4", 6}, {"0x196", 7}};
  const struct {
    const char* className;
    std::uint32_t model;
    const char* key;
    const Orders& orders;
    const char* customList;
  } cases[] = {
      {"QB1B04_Dev6524Implementation", 0x6B023, "0x4f4f", fnAppNavigationFirst,
       "CustomGestureWithCategoriesAssignmentList"},
      {"QB1B04_Dev6524Implementation", 0x6B023, "0x27d4", listed,
       "6b023_PivexButtonCustomGestureWithCategoriesAssignmentList"},
      {"QB1B04_Dev6530Implementation", 0x2B030, "0x4f4f", fnAppNavigationFirst,
       "CustomGestureWithCategoriesAssignmentList"},
      {"QB1B04_Dev6530Implementation", 0x2B030, "0x4fb0", listed,
       "2B030_MiddleButtonCustomGestureWithCategoriesAssignmentList"},
      {"QB1B04_Dev6511Implementation", 0x6B015, "0x4f4f", fnPlain, "CustomGestureAssignmentList"},
      {"QB1B04_Dev6511Implementation", 0x6B015, "0x4f4e", listed, "CustomGestureAssignmentList"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.className) + " " + c.key);
    const plist::Dictionary defaults = make(c.className, c.model).defaults();
    const plist::Dictionary& gesture = entry(defaults, c.key);
    EXPECT_EQ(modeOrders(gesture), c.orders);
    EXPECT_EQ(gesture.getDict("assignments")->getDict("0x1f4")->getString("assignmentList"), c.customList);
    EXPECT_FALSE(gesture.getDict("assignments")->getDict("0x1f4")->contains("assignments"));
    EXPECT_EQ(gesture.getInteger("currentAssignment"), 400);
    EXPECT_EQ(gesture.getInteger("sourceControlID"), gesture.getInteger("gestureID"));
  }
}

TEST(ModelDefaults, PluginProfileMiceGiveTheirButtonsGroupsAndLockedKeys) {
  const plist::Dictionary gestureMouse = make("QB1B04_Dev6524Implementation", 0x6B023).defaults();
  EXPECT_EQ(gestureMouse.keys(), (std::vector<std::string>{"ControlIDToGestureSettingsControlID",
                                                           "controlIDPreferences", "settingsGroups",
                                                           "currentSettingsGroup"}));
  EXPECT_EQ(gestureMouse.getString("currentSettingsGroup", "absent"), "");
  EXPECT_EQ(gestureMouse.getDict("controlIDPreferences")->size(), 12u);
  EXPECT_EQ(assignments(*fnGroup(gestureMouse)),
            (std::vector<std::pair<std::string, std::int64_t>>{
                {"0x52", 58}, {"0x53", 611}, {"0x56", 625}, {"0xc4", 626}, {"0xc3", 156}, {"0x4f4f", 403}}));
  for (const char* key : {"0xc4", "0xc3", "0x52", "0x53", "0x56"}) {
    EXPECT_TRUE(entry(gestureMouse, key).contains("assignmentList")) << key;
    EXPECT_FALSE(entry(gestureMouse, key).contains("assignments")) << key;
  }
  EXPECT_EQ(entry(gestureMouse, "0xc4").getString("assignmentList"), "6b023_PivexButtonAssignmentList");
  EXPECT_EQ(*entry(gestureMouse, "0xd7").get("assignments"), plist::Value::dict({{"0x9c", plist::Dictionary()}}));
  EXPECT_FALSE(entry(gestureMouse, "0xd7").contains("assignmentList"));
  EXPECT_EQ(entry(gestureMouse, "0x27d4").getString("name"), "PivexButton");

  // The second model is the same class under its own id, counting and logging as the first.
  auto second = make("QB1B04_Dev6525Implementation", 0x2B028);
  EXPECT_EQ(second.defaults(), gestureMouse);
  EXPECT_EQ(registeredRow("QB1B04_Dev6525Implementation").counterName(), "QB1B04_Dev6524Implementation");
  EXPECT_FALSE(second.implementation->removedDeviceSettings());
  EXPECT_FALSE(second.implementation->changedDeviceSettings(gestureMouse));
  EXPECT_FALSE(second.implementation->defaultNewProfileSettings(gestureMouse));

  auto emojiMouse = make("QB1B04_Dev6530Implementation", 0x2B030);
  const plist::Dictionary emoji = emojiMouse.defaults();
  EXPECT_EQ(emoji.keys(),
            (std::vector<std::string>{"ControlIDToGestureSettingsControlID", "controlIDPreferences"}));
  EXPECT_EQ(pairs(*emoji.getDict("ControlIDToGestureSettingsControlID")),
            (std::vector<std::pair<std::string, std::int64_t>>{{"0x52", 10082}, {"0x108", 20400}, {"0xd7", 20303}}));
  EXPECT_EQ(entry(emoji, "0x108").getInteger("currentAssignment"), 221);
  EXPECT_EQ(entry(emoji, "0x108").getString("name"), "UnicodeEmojiMenu");
  EXPECT_EQ(entry(emoji, "0x108").getString("assignmentList"), "2B030_TopButtonAssignmentList");
  const struct {
    plist::Dictionary stored;
    plist::Dictionary locked;
  } profiles[] = {
      {{{"trackingSpeed", 40}, {"unrelated", true}}, {{"trackingSpeed", 40}}},
      {{{"scrollDirectionNatural", true}, {"scrollingSpeed", 0.25}, {"trackingSpeed", 7}},
       {{"trackingSpeed", 7}, {"scrollingSpeed", 0.25}, {"scrollDirectionNatural", true}}},
  };
  for (const auto& p : profiles) {
    auto profile = emojiMouse.implementation->defaultNewProfileSettings(p.stored);
    ASSERT_TRUE(profile);
    EXPECT_TRUE(profile->getBool("pointAndScrollLockedState"));
    EXPECT_FALSE(profile->getBool("pointAndScrollAppSpecificPreviouslyActivated", true));
    EXPECT_EQ(*profile->getDict("lockedSettings"), p.locked);
    EXPECT_EQ(profile->getDict("lockedSettings")->keys(), p.locked.keys());
  }
}

TEST(ModelDefaults, GestureButtonMiceOfTheGestureFeatureAndOfAnOrdinaryControl) {
  auto featureButton = make("QB1B04_Dev6517Implementation", 0x6B012);
  const plist::Dictionary defaults = featureButton.defaults();
  EXPECT_EQ(defaults.keys(), std::vector<std::string>{"controlIDPreferences"});
  EXPECT_EQ(defaults.getDict("controlIDPreferences")->keys(),
            (std::vector<std::string>{"0xc4", "0x52", "0xc3", "0x53", "0x56"}));
  EXPECT_FALSE(entry(defaults, "0x53").getDict("assignments")->contains("0x9c"));
  EXPECT_TRUE(entry(defaults, "0x52").getDict("assignments")->contains("0x9c"));
  auto removed = featureButton.implementation->removedDeviceSettings();
  ASSERT_TRUE(removed);
  ASSERT_EQ(removed->size(), 5u);
  EXPECT_EQ(removed->back(), plist::Value::array({"controlIDPreferences", "0x56", "assignments", "0xde"}));
  // Task 156 remaps the gesture button to the app-switch gesture control on the device.
  const plist::Dictionary* taskTypes = featureButton.device->deviceProperties().getDict("buttonTaskAssignments");
  ASSERT_TRUE(taskTypes);
  EXPECT_EQ(taskTypes->getDict("0x9c")->getString("type"), "remap");

  auto ordinary = make("QB1B04_Dev6511Implementation", 0x6B015);
  EXPECT_EQ(ordinary.device->deviceProperties().getReal("kDiscreteGestureSpeedMultiplier"), 0.75);
  EXPECT_EQ(ordinary.device->deviceProperties().getDict("buttonTaskAssignments")->getDict("0x9c")->getString("type"),
            "divert");
  const plist::Dictionary listMouse = ordinary.defaults();
  EXPECT_EQ(listMouse.getDict("controlIDPreferences")->size(), 14u);
  EXPECT_EQ(*entry(listMouse, "0xd7").get("assignments"), plist::Value::dict({{"0x9c", plist::Dictionary()}}));
  EXPECT_EQ(entry(listMouse, "0xd0").getString("assignmentList"), "GestureButtonAssignmentList");
  EXPECT_EQ(fnGroup(listMouse)->getDict("0x52")->getInteger("currentAssignment"), 4);
  EXPECT_FALSE(fnGroup(listMouse)->contains("0xd7"));
  EXPECT_FALSE(ordinary.implementation->removedDeviceSettings());
  EXPECT_FALSE(ordinary.implementation->changedDeviceSettings(listMouse));
}

TEST(ModelDefaults, ThumbwheelsTurnHorizontallyAndTwoStepsANotch) {
  for (auto [className, model] : {std::pair{"QB2150_Dev6531Implementation", 0x6B023u},
                                  std::pair{"QB2150_Dev6532Implementation", 0x2B028u}}) {
    SCOPED_TRACE(className);
    auto wheel = make(className, model);
    EXPECT_FALSE(wheel.device->deviceProperties().contains("buttonTaskAssignments"));
    const plist::Dictionary defaults = wheel.defaults();
    EXPECT_EQ(defaults.getInteger("thumbwheelSensitivity"), 50);
    EXPECT_EQ(defaults.getString("currentSettingsGroup", "absent"), "");
    const plist::Dictionary& thumbwheel = entry(defaults, "0xff01");
    EXPECT_EQ(thumbwheel.keys(),
              (std::vector<std::string>{"name", "currentAssignment", "assignmentList", "assignmentData"}));
    EXPECT_EQ(thumbwheel.getString("name"), "ThumbWheel");
    EXPECT_EQ(thumbwheel.getInteger("currentAssignment"), 405);
    EXPECT_EQ(thumbwheel.getString("assignmentList"), "6b023_ThumbwheelAssignmentList");
    const plist::Dictionary* data = thumbwheel.getDict("assignmentData");
    EXPECT_EQ(data->keys(), (std::vector<std::string>{"0x1f8", "0x134", "0x12d", "0x12f", "0x12e", "0x130", "0x131",
                                                      "0x132", "0x133", "0x195", "0x1f9"}));
    for (const auto& task : *data) EXPECT_EQ(task.value.asDict()->getReal("dxMultiplier"), 2.0) << task.key;
    // Handler 504 finds its keystrokes beside the multiplier.
    const plist::Dictionary* keystrokes = data->getDict("0x1f8");
    EXPECT_EQ(keystrokes->getString("name"), "keystrokeLeftRight");
    EXPECT_EQ(*keystrokes->get("left"), plist::Value::dict({{"keystroke", 0}, {"modifiers", plist::Array()}}));
    EXPECT_TRUE(keystrokes->contains("right"));
    EXPECT_EQ(*fnGroup(defaults)->get("0xff01"), plist::Value::dict({{"name", "ThumbWheel"}, {"currentAssignment", 305}}));
  }
}

TEST(ModelDefaults, KeyboardsGiveTheirKeysInFourKinds) {
  const struct {
    const char* className;
    std::uint32_t model;
    std::size_t entries;
    const char* key;
    std::vector<std::string> keys;  // the entry's keys, in order
    std::int64_t task;
  } cases[] = {
      {"QB1B04_Dev6527Implementation", 0x6B359, 17, "0x0a",
       {"name", "defaultTask", "currentAssignment", "assignmentList", "assignmentData"}, 10},
      {"QB1B04_Dev6527Implementation", 0x6B359, 17, "0x100",
       {"name", "defaultTask", "currentAssignment", "assignmentList", "assignmentData"}, 213},
      {"QB1B04_Dev650AImplementation", 0x1B342, 9, "0xbe", {"name", "currentAssignment"}, 154},
      {"QB1B04_Dev650AImplementation", 0x1B342, 9, "0xc1", {"name", "currentAssignment", "assignments", "assignmentData"},
       112},
      {"QB1B04_Dev650AImplementation", 0x1B342, 9, "0xbb",
       {"name", "defaultTask", "currentAssignment", "assignmentList", "assignmentData"}, 151},
      {"QB1B04_Dev6513Implementation", 0x6B34D, 8, "0x0a", {"name", "currentAssignment", "assignments"}, 10},
      {"QB1B04_Dev6513Implementation", 0x6B34D, 8, "0xd6",
       {"name", "defaultTask", "currentAssignment", "assignmentList", "assignmentData"}, 179},
      {"QB1B04_Dev6510Implementation", 0x6B33B, 6, "0xbe", {"name", "currentAssignment"}, 154},
      {"QB1B04_Dev6540Implementation", 0x2B369, 12, "0x10a",
       {"name", "defaultTask", "currentAssignment", "assignmentList", "assignmentData"}, 223},
      {"QB1B04_Dev6540Implementation", 0x2B369, 12, "0x11c",
       {"name", "defaultTask", "currentAssignment", "assignmentList", "assignmentData"}, 241},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.className) + " " + c.key);
    auto keyboard = make(c.className, c.model);
    const plist::Dictionary defaults = keyboard.defaults();
    EXPECT_EQ(defaults.keys(), std::vector<std::string>{"controlIDPreferences"});
    EXPECT_EQ(defaults.getDict("controlIDPreferences")->size(), c.entries);
    EXPECT_EQ(entry(defaults, c.key).keys(), c.keys);
    EXPECT_EQ(entry(defaults, c.key).getInteger("currentAssignment"), c.task);
    // The Fn key is the same single-task entry on every keyboard.
    EXPECT_EQ(*defaults.getDict("controlIDPreferences")->get("0x34"),
              plist::Value::dict({{"name", "FnKey"}, {"currentAssignment", 129},
                                  {"assignments", plist::Value::dict({{"0x81", plist::Dictionary()}})}}));
    EXPECT_EQ(*keyboard.implementation->defaultFeatureSettings(&defaults), defaults);
    EXPECT_TRUE(keyboard.device->deviceProperties().contains("buttonTaskAssignments"));
  }
  const plist::Dictionary brightness = make("QB1B04_Dev650AImplementation", 0x1B342).defaults();
  EXPECT_EQ(*entry(brightness, "0xc0").get("assignments"), plist::Value::dict({{"0x6f", plist::Dictionary()}}));
  EXPECT_EQ(entry(make("QB1B04_Dev6527Implementation", 0x6B359).defaults(), "0xe5").getString("name"), "CidUnknown");
}

TEST(ModelDefaults, KeyboardUpgradeGivesTwoKeysTheirListsAndCreatesNothing) {
  auto keyboard = make("QB1B04_Dev6513Implementation", 0x6B34D);
  const struct {
    const char* what;
    plist::Dictionary stored;
    plist::Dictionary expected;
  } cases[] = {
      {"other lists",
       {{"controlIDPreferences",
         plist::Dictionary{{"0xc2", plist::Dictionary{{"assignmentList", "Old"}, {"currentAssignment", 3}}},
                           {"0xdd", plist::Dictionary{{"assignmentList", "Older"}, {"currentAssignment", 4}}}}}},
       {{"controlIDPreferences",
         plist::Dictionary{
             {"0xc2",
              plist::Dictionary{{"assignmentList", "FKeyAssignmentList6B34D-F11"}, {"currentAssignment", 3}}},
             {"0xdd",
              plist::Dictionary{{"assignmentList", "FKeyAssignmentList6B34D-F12"}, {"currentAssignment", 4}}}}}}},
      {"no entries", {{"controlIDPreferences", plist::Dictionary{}}}, {{"controlIDPreferences", plist::Dictionary{}}}},
      {"no preferences", {{"profilesEnabled", false}}, {{"profilesEnabled", false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    plist::Dictionary settings = c.stored;
    EXPECT_TRUE(keyboard.implementation->upgradeSettingsInDictionary(settings));
    EXPECT_EQ(settings, c.expected);
  }
  plist::Dictionary untouched{{"controlIDPreferences", plist::Dictionary{{"0xc2", plist::Dictionary()}}}};
  EXPECT_FALSE(make("QB1B04_Dev6510Implementation", 0x6B33B).implementation->upgradeSettingsInDictionary(untouched));
}

TEST(ModelDefaults, KeyboardsLogOnlyTheirHooksUnderTheClassThatDefinesThem) {
  const struct {
    const char* className;
    std::uint32_t model;
    const char* tag;
  } cases[] = {
      {"QB1B04_Dev6527Implementation", 0x6B359, "QB1B04_Dev6527Implementation"},
      {"QB1B04_Dev6540Implementation", 0x2B369, "QB1B04_Dev653FImplementation"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.className);
    TraceRecorder recorder;
    auto keyboard = make(c.className, c.model);
    EXPECT_TRUE(recorder.lines.empty()) << recorder.lines.front();
    keyboard.implementation->onConnected(true);
    keyboard.implementation->setupDevicePidDictContext({}, {}, 1);
    keyboard.defaults();
    std::vector<std::string> own;
    for (const auto& line : recorder.lines)
      if (line.rfind(c.tag, 0) == 0) own.push_back(line);
    EXPECT_EQ(own,
              (std::vector<std::string>{std::string(c.tag) + ": " + c.className + "::onConnected(settingsRetained = 1)",
                                        std::string(c.tag) + ": " + c.className + "::setupDevice"}));
  }
}

TEST(ModelDefaults, PlainMiceOfThePluginFamilyLockNineKeysTheyHold) {
  const plist::Dictionary stored{
      {"scrollDirectionNatural", true}, {"trackingSpeed", 60}, {"smoothScrolling", false},
      {"horizontalDirectionNatural", true}, {"pivexWheelMode", 1}, {"pivex", true}, {"pivexAutoDisengage", 12},
      {"scrollingSpeed", 0.4}, {"profilesEnabled", true}};
  for (auto [className, model] : {std::pair{"QBMouse_Dev6538Implementation", 0x6B023u},
                                  std::pair{"QBMouse_Dev6539Implementation", 0x2B028u}}) {
    SCOPED_TRACE(className);
    auto mouse = make(className, model);
    EXPECT_EQ(mouse.defaults(), plist::Dictionary());
    auto profile = mouse.implementation->defaultNewProfileSettings(stored);
    ASSERT_TRUE(profile);
    // Without a stored thumbwheel sensitivity: the other eight keys, in their order.
    EXPECT_EQ(profile->getDict("lockedSettings")->keys(),
              (std::vector<std::string>{"smoothScrolling", "horizontalDirectionNatural", "pivexWheelMode", "pivex",
                                        "trackingSpeed", "pivexAutoDisengage", "scrollingSpeed",
                                        "scrollDirectionNatural"}));
    plist::Dictionary withSensitivity = stored;
    withSensitivity.set("thumbwheelSensitivity", 30);
    EXPECT_EQ(mouse.implementation->defaultNewProfileSettings(withSensitivity)->getDict("lockedSettings")->size(), 9u);
  }
}

}  // namespace
}  // namespace assignments
