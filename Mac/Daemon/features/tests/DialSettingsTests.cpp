// Dial settings from manifest fixtures: task ids (built-in below 30000, plug-in tasks from
// 0x7530 for the device's own settings and 0x7724 for a plug-in, one id per task name),
// default, recommended and last tasks, task mappings, assignment data with the zoom
// factor, Lightroom's develop tool options, and manifests that are missing or hold values
// of the wrong type.

#include <gtest/gtest.h>

#include "Mac/Common/Utils/NSJSONSerialization+CorvaneAdditions.h"
#include "Mac/Daemon/features/dial/QB4600DialSettings.h"

namespace {

using Dial = QB4600DialSettings;

std::optional<plist::Value> json(const char* text) { return CorvaneAdditions::JSONObjectWithString(std::string(text)); }

const char* kDefaults = R"({"vantor": {
  "rotate": {"default_task": "zoom", "short_list": ["brush_size"], "tasks": ["zoom", "brush_size", "none"]},
  "press": {"default_task": "undo", "short_list": [], "tasks": ["undo", "brush_size"]},
  "pressandrotate": {"default_task": "big_tool", "tasks": ["big_tool"]}}})";
const char* kTools = R"({"tasks": [
  {"name": "zoom", "mac_id": 304}, {"name": "undo", "mac_id": 12}, {"name": "undo", "mac_id": 13},
  {"name": "big_tool", "mac_id": 30001}, {"name": "none", "mac_id": 0}],
  "tools": [{"name": "develop", "tool_options": [{"name": "exposure", "enabled": true}, {"name": "tint", "enabled": false}]}]})";

std::optional<plist::Dictionary> zoomData(int taskId) {
  if (taskId == 0x130) return plist::Dictionary{{"zoomStep", 1}};
  return std::nullopt;
}

const plist::Dictionary& event(const plist::Dictionary& settings, const char* action) {
  return *settings.getDict("0x4600")->getDict("events")->getDict(action);
}

TEST(DialSettings, TaskIdsFlagsAndMappings) {
  struct Case {
    const char* guid;
    const char* brushId;   // first plug-in task met
    const char* bigToolId; // mac_id 30001 counts as a plug-in task
  } cases[] = {{Dial::kDaemonGlobalPluginGUID, "0x7530", "0x7531"},
               {"0f0f0f0f-made-up0-plug-in000000001", "0x7724", "0x7725"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.guid);
    const plist::Dictionary settings = Dial::settingsForPlugin(c.guid, json(kDefaults), json(kTools), zoomData);
    const plist::Dictionary& rotate = event(settings, "rotate");
    EXPECT_EQ(rotate.getInteger("currentAssignment"), 0x130);
    const plist::Dictionary* assignments = rotate.getDict("assignments");
    ASSERT_TRUE(assignments);
    EXPECT_EQ(*assignments->getDict("0x130"), (plist::Dictionary{{"default", true}}));
    EXPECT_EQ(*assignments->getDict(c.brushId), (plist::Dictionary{{"recommendedPriority", 1}}));
    EXPECT_EQ(*assignments->getDict("0x00"), (plist::Dictionary{{"last", true}}));
    // The zoom task's assignment data with its multiplication factor.
    EXPECT_EQ(*rotate.getDict("assignmentData")->getDict("0x130"),
              (plist::Dictionary{{"zoomStep", 1}, {"zoomMultiplicationFactor", 4.0}}));

    const plist::Dictionary& press = event(settings, "press");
    EXPECT_EQ(press.getInteger("currentAssignment"), 13);  // the last "undo" entry counts
    EXPECT_TRUE(press.getDict("assignments")->contains(c.brushId));  // one id per name
    EXPECT_EQ(event(settings, "pressandrotate").getInteger("currentAssignment"), std::stoi(c.bigToolId, nullptr, 16));

    const plist::Dictionary* mappings = settings.getDict("0x4600")->getDict("taskMappings");
    EXPECT_EQ(mappings->getString(c.brushId), std::string(c.guid) + ":brush_size");
    EXPECT_EQ(mappings->getString("0x130"), std::string(c.guid) + ":zoom");
    EXPECT_EQ(mappings->size(), 5u);
  }
}

TEST(DialSettings, MissingOrMistypedManifestsLoseTheCurrentAssignment) {
  struct Case {
    const char* what;
    std::optional<plist::Value> defaults, tools;
  } cases[] = {
      {"no manifests", std::nullopt, std::nullopt},
      {"vantor of the wrong type", json(R"({"vantor": ["rotate"]})"), json(kTools)},
      {"actions of the wrong type", json(R"({"vantor": {"rotate": 1, "press": "x", "pressandrotate": []}})"), json(kTools)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const plist::Dictionary settings = Dial::settingsForPlugin(Dial::kDaemonGlobalPluginGUID, c.defaults, c.tools, zoomData);
    for (const char* action : Dial::kDialActions) {
      EXPECT_FALSE(event(settings, action).contains("currentAssignment")) << action;
      EXPECT_TRUE(event(settings, action).getDict("assignments")->empty()) << action;
    }
  }
  // Tasks of the wrong type are skipped; a mac_id that is no number makes a plug-in task.
  const plist::Dictionary settings = Dial::settingsForPlugin(
      Dial::kDaemonGlobalPluginGUID,
      json(R"({"vantor": {"rotate": {"default_task": 7, "tasks": [1, "zoom", {"a": 1}]}}})"),
      json(R"({"tasks": [{"name": "zoom", "mac_id": "304"}]})"), zoomData);
  const plist::Dictionary& rotate = event(settings, "rotate");
  EXPECT_FALSE(rotate.contains("currentAssignment"));
  EXPECT_EQ(rotate.getDict("assignments")->size(), 1u);
  EXPECT_TRUE(rotate.getDict("assignments")->contains("0x7530"));
}

TEST(DialSettings, LightroomRotateTasksCarryTheDevelopToolOptions) {
  const char* defaults = R"({"vantor": {"rotate": {"default_task": "exposure_dial", "tasks": ["exposure_dial", "tint_dial"]}}})";
  int customizationReads = 0;
  auto customization = [&]() -> std::optional<plist::Value> {
    if (customizationReads++ > 0) return std::nullopt;  // read once, then gone
    return json(R"({"tools": [{"name": "develop", "tool_options": [{"name": "clarity", "enabled": true}]}]})");
  };
  const plist::Dictionary settings =
      Dial::settingsForPlugin(Dial::kLightroomPluginGUID, json(defaults), json(kTools), zoomData, customization);
  const plist::Dictionary* data = event(settings, "rotate").getDict("assignmentData");
  ASSERT_TRUE(data);
  auto options = [&](const char* id) { return *data->getDict(id)->getDict("develop")->getDict("toolOptions"); };
  EXPECT_EQ(options("0x7724"), (plist::Dictionary{{"clarity", true}}));
  EXPECT_EQ(options("0x7725"), (plist::Dictionary{{"exposure", true}, {"tint", false}}));
}

TEST(DialSettings, TaskIdText) {
  EXPECT_EQ(Dial::taskIdText(0x130), "0x130");
  EXPECT_EQ(Dial::taskIdText(0x7530), "0x7530");
  EXPECT_EQ(Dial::taskIdText(5), "0x05");
}

}  // namespace
