// The plug-in metadata reader over packages the plug-in host serves: task ids by name
// pattern and by control, the task-id mappings, the task repeats and integer parameters
// the host reads, "info.json" tried again until it is read, and the reader's log lines.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/pluginmetadata/PluginMetadataReader.h"
#include "Mac/Daemon/pluginmetadata/PluginTaskRepeat.h"
#include "testing/agent/PluginPackages.h"

namespace {

constexpr const char* kSketcher = "3a7c9e1f-5b2d-4e6f-8a0c-1d3e5f7a9b2c";
constexpr const char* kBare = "6e8a0c2e-4f6a-4b8c-9d0e-2f4a6c8e0b1d";
constexpr const char* kSketcherPath = "/opt/sketcher/bin/sketcher";
constexpr std::uint32_t kMouse = 0x6B025;

constexpr const char* kDefaults = R"({
  "control_ids": [
    {"id": "0xC4", "default_task": "Zoom*", "default_colvet_task": "pan ?ight"},
    {"id": "0x52", "default_task": "Zoom Ávant"},
    {"id": "0x53", "default_task": "Lasso"},
    {"id": "0xff01", "default_task": "Opacity"}],
  "thumbwheel": {"rotate": {"default_task": "Brush Size", "default_colvet_task": "Opacity"}}})";
constexpr const char* kTools = R"({"tools": [], "tasks": [
  {"name": "Zoom Avant", "mac_id": 621, "delay": 300, "repeat": 50},
  {"name": "Zoom Arrière", "mac_id": 622, "delay": 250},
  {"name": "Pan Right", "mac_id": 30501, "mac_params": [{"name": "scrollingSpeedPercent", "value": 120}]},
  {"name": "brush size", "mac_id": 30505},
  {"name": "Opacity", "mac_id": 30506, "repeat": 40},
  {"name": "Unnumbered"}]})";

struct LogLine {
  std::string tag;
  int level;
  std::string text;
};

class PluginMetadataReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    packages_.add(kSketcher, {{"info.json", plugin_fixture::infoManifest(kSketcher, "Sketcher", kSketcherPath,
                                                                         R"([{"name": "language_key",
                                                                             "value": "com.corvane.sketch"}])")},
                              {"defaults_6b025.json", kDefaults},
                              {"tools_6b025.json", kTools}});
    packages_.add(kBare, {{"info.json", plugin_fixture::infoManifest(kBare, "Bare", "/opt/bare/bin/bare")},
                          {"tools_6b025.json", kTools}});
    packages_.start();
    manifests_ = packages_.manifestPaths();
    corv::setTraceSink([this](std::string_view tag, int level, std::string_view text) {
      std::lock_guard lock(logMutex_);
      log_.push_back({std::string(tag), level, std::string(text)});
    });
  }
  void TearDown() override { corv::setTraceSink({}); }

  bool logged(int level, const std::string& text) {
    std::lock_guard lock(logMutex_);
    for (const LogLine& line : log_)
      if (line.tag == "Untagged" && line.level == level && line.text == text) return true;
    return false;
  }

  plugin_fixture::PluginPackages packages_;
  std::shared_ptr<QBFeatureServices> manifests_;
  std::mutex logMutex_;
  std::vector<LogLine> log_;
};

// A reader takes its task repeats from a host it is handed, or from the services' one:
// a reader without either does not compile.
static_assert(!std::is_constructible_v<PluginMetadataReader, std::uint32_t, std::string,
                                       PluginMetadataReader::ManifestSource>);

TEST_F(PluginMetadataReaderTest, TaskNamesArePatternsWithoutRegardToCaseOrDiacritics) {
  const struct {
    const char* name;
    std::int32_t task;
  } cases[] = {
      {"Zoom*", 621},          // a trailing "*": the first task whose name begins so
      {"zoom avant", 621},     // case
      {"ZOOM ARRIERE", 622},   // and diacritics do not count
      {"Zoom Arrière", 622},
      {"Pan ?ight", 30501},    // "?": one character
      {"Pan ?", 0},            // ... not more
      {"Zoom", 0},             // without wildcards the whole name
      {"*SIZE", 30505},
      {"*", 621},
      {"Unnumbered", 0},       // no "mac_id"
      {"Lasso", 0},
      {"", 0},
  };
  PluginMetadataReader reader(*manifests_, packages_.host(), kMouse, kSketcher);
  for (const auto& c : cases) EXPECT_EQ(reader.taskIdFromName(c.name), c.task) << c.name;
}

TEST_F(PluginMetadataReaderTest, ControlsFindTheirTasksByEitherKey) {
  const struct {
    std::uint32_t control;
    std::int32_t defaultTask;
    std::int32_t colvetTask;
  } cases[] = {
      {0xc4, 621, 30501},      // "0xC4" is the control 0xc4; its names are patterns
      {0x52, 621, 0},          // "Zoom Ávant" names "Zoom Avant"; no "default_colvet_task"
      {0x53, 0, 0},            // a task the tools do not list
      {0xc3, 0, 0},            // a control the defaults do not list
      {0xff01, 30505, 30506},  // the thumbwheel's rotation, not its "control_ids" entry
  };
  PluginMetadataReader reader(*manifests_, packages_.host(), kMouse, kSketcher);
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.control);
    EXPECT_EQ(reader.defaultTaskIdForControlId(c.control), c.defaultTask);
    EXPECT_EQ(reader.defaultColvetTaskIdForControlId(c.control), c.colvetTask);
    EXPECT_EQ(reader.taskIdForControlIdTaskKey(c.control, "default_task"), c.defaultTask);
  }
}

TEST_F(PluginMetadataReaderTest, MissingDefaultsAnswerNoTaskForAnyControlAndAreNotReadAgain) {
  PluginMetadataReader reader(*manifests_, packages_.host(), kMouse, kBare);
  EXPECT_EQ(reader.defaultTaskIdForControlId(0xc4), 0);
  EXPECT_TRUE(logged(0, "-- couldn't read manifest defaults.json."));
  packages_.add(kBare, {{"defaults_6b025.json", kDefaults}});
  EXPECT_EQ(reader.defaultTaskIdForControlId(0xc4), 0);
  EXPECT_EQ(reader.defaultTaskIdForControlId(0xff01), 0);
  EXPECT_EQ(reader.taskIdFromName("Zoom*"), 621);  // the tools were read
}

TEST_F(PluginMetadataReaderTest, TaskIdMappingsNameEveryNumberedTask) {
  PluginMetadataReader reader(*manifests_, packages_.host(), kMouse, kSketcher);
  const std::string guid = kSketcher;
  EXPECT_EQ(reader.taskIdMappings(), (std::map<std::int32_t, std::string>{{621, guid + ":Zoom Avant"},
                                                                          {622, guid + ":Zoom Arrière"},
                                                                          {30501, guid + ":Pan Right"},
                                                                          {30505, guid + ":brush size"},
                                                                          {30506, guid + ":Opacity"}}));
  // No tools for that model.
  EXPECT_EQ(PluginMetadataReader(*manifests_, packages_.host(), 0xB023, kSketcher).taskIdMappings(), std::nullopt);

  // The numbered tasks in order; an empty block is not called.
  std::vector<std::int64_t> order;
  EXPECT_TRUE(reader.enumerateMacTasksWithBlock(
      [&](const plist::Dictionary& task) { order.push_back(task.getInteger("mac_id")); }));
  EXPECT_EQ(order, (std::vector<std::int64_t>{621, 622, 30501, 30505, 30506}));
  EXPECT_TRUE(reader.enumerateMacTasksWithBlock(nullptr));
}

TEST_F(PluginMetadataReaderTest, TaskRepeatsAreTheHostsDelayAndRepeat) {
  const struct {
    std::int32_t task;
    bool repeats;
    std::int32_t delay;
    std::int32_t repeat;
    const char* line;
  } cases[] = {
      {621, true, 300, 50, "-- task id: 621 has initial delay of 300 [ms] and repeat interval of 50 [ms]"},
      {622, false, 250, -1, "-- task id: 622 does not have auto repeat required."},  // delay written, no repeat
      {30506, false, -1, -1, "-- task id: 30506 does not have auto repeat required."},  // a repeat alone is not read
      {30501, false, -1, -1, "-- task id: 30501 does not have auto repeat required."},
      {9999, false, -1, -1, "-- task id: 9999 does not have auto repeat required."},
  };
  PluginMetadataReader reader(*manifests_, packages_.host(), kMouse, kSketcher);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.task);
    std::int32_t delay = -1, repeat = -1;
    bool found = !c.repeats;
    EXPECT_EQ(reader.pluginTaskHasAutoRepeatOutDelayOutRepeatFound(c.task, &delay, &repeat, &found), c.repeats);
    EXPECT_EQ(found, c.repeats);
    EXPECT_EQ(delay, c.delay);
    EXPECT_EQ(repeat, c.repeat);
    EXPECT_TRUE(logged(3, c.line));
  }
  EXPECT_TRUE(reader.pluginTaskHasAutoRepeatOutDelayOutRepeatFound(621, nullptr, nullptr, nullptr));  // no out values

  // An application's plug-in declares the same repeats.
  const auto declared = PluginTaskRepeat::forApplicationTask(packages_.host(), kMouse, kSketcherPath, 621);
  ASSERT_TRUE(declared);
  EXPECT_EQ(declared->delayMilliseconds, 300);
  EXPECT_EQ(declared->repeatMilliseconds, 50);
  EXPECT_FALSE(PluginTaskRepeat::forApplicationTask(packages_.host(), kMouse, kSketcherPath, 622));
  EXPECT_FALSE(PluginTaskRepeat::forApplicationTask(packages_.host(), kMouse, "/opt/other/bin/other", 621));
  EXPECT_FALSE(PluginTaskRepeat::forApplicationTask(packages_.host(), kMouse, "", 621));
}

TEST_F(PluginMetadataReaderTest, IntegerParametersAnswerAsTheHostsManifestValues) {
  const struct {
    std::int32_t task;
    const char* name;
  } cases[] = {
      {30501, "scrollingSpeedPercent"},
      {30501, "SCROLLINGSPEEDPERCENT"},
      {30501, "absent"},
      {621, "scrollingSpeedPercent"},
      {9999, "scrollingSpeedPercent"},
  };
  PluginMetadataReader reader(*manifests_, packages_.host(), kMouse, kSketcher);
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.task << " " << c.name);
    char task[48], parameter[96];
    std::snprintf(task, sizeof task, "[mac_id=%d] mac_params", c.task);
    std::snprintf(parameter, sizeof parameter, "[name=%s] value", c.name);
    const auto host = packages_.host().ManifestIntValue("tools.json", kMouse, kSketcher, {"tasks", task, parameter});
    bool found = !host;
    const std::int64_t value = reader.getIntMacParamForTaskWithNameFound(c.task, c.name, &found);
    EXPECT_EQ(found, host.has_value());
    EXPECT_EQ(value, host.value_or(0));
  }
}

TEST_F(PluginMetadataReaderTest, InfoManifestThatFailedIsReadAtTheNextCall) {
  PluginMetadataReader reader(*manifests_, packages_.host(), kMouse, kSketcher);
  const std::string info = packages_.manifestFolder(kSketcher) + "info.json";
  const std::string kept = info + ".kept";
  std::filesystem::rename(info, kept);
  bool found = true;
  EXPECT_EQ(reader.getStringMacParamWithNameFound("language_key", &found), "");
  EXPECT_FALSE(found);
  EXPECT_TRUE(logged(0, "-- couldn't read manifest info.json."));
  std::filesystem::rename(kept, info);
  EXPECT_EQ(reader.getStringMacParamWithNameFound("language_key", &found), "com.corvane.sketch");
  EXPECT_TRUE(found);
  EXPECT_TRUE(logged(3, "Parsing manifest: " + info));
}

}  // namespace
