// A plug-in profile of the list mouse built from a plug-in whose tools manifest lists 200
// tasks (keystrokes in two languages, zoom, pan), beside a floor measured in the same run:
//   PluginProfile200Tasks       the profile settings as settingsForPlugin:applicationPath:
//                               builds them: a new reader, the manifests parsed, five
//                               controls and five gesture-settings controls with their task
//                               data, the stored profile merged in
//   PluginProfile200TasksFloor  parsing the same three manifests once
// Report the first as a ratio to the second.

#include <benchmark/benchmark.h>

#include <string>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Common/Utils/NSJSONSerialization+CorvaneAdditions.h"
#include "Mac/Daemon/assignments/QB1B04_Dev653CImplementation.h"
#include "Mac/Daemon/assignments/plugins/PluginAssignmentData.h"
#include "Mac/Daemon/pluginmetadata/PluginMetadataReader.h"
#include "Mac/Daemon/features/QBPluginHost.h"

namespace {

struct Manifests {
  std::string defaults;
  std::string tools;
  std::string info;
};

const Manifests& manifests() {
  static const Manifests made = [] {
    corv::setTraceSink([](std::string_view, int, std::string_view) {});
    Manifests m;
    m.defaults = R"({"control_ids": [{"id": "0xc4", "default_task": "Zoom In"}, {"id": "0x52", "default_task": "Pan"},)"
                 R"({"id": "0x53", "default_task": "Task 30100"}, {"id": "0x56", "default_task": "Task 30199"}]})";
    m.tools = R"({"tasks": [)"
              R"({"name": "Zoom In", "mac_id": 621, "mac_params": [{"name": "intervalBetweenActions", "value": 200},)"
              R"({"name": "zoomMultiplicationPercent", "value": 125}, {"name": "initialDelta", "value": 2}]},)"
              R"({"name": "Zoom Out", "mac_id": 622, "mac_params": [{"name": "intervalBetweenActions", "value": 200}]},)"
              R"({"name": "Pan", "mac_id": 623, "mac_params": [{"name": "scrollingSpeedPercent", "value": 80}]})";
    for (int task = 30000; task < 30197; ++task) {
      const std::string id = std::to_string(task);
      m.tools += R"(, {"name": "Task )" + id + R"(", "mac_id": )" + id +
                 R"(, "mac_subid": 73, "mac_params": [{"name": "modifiers", "value": ["control", "shift"], )"
                 R"("language": ["de", "fr"]}, {"name": "keystroke", "value": "k"}, )"
                 R"({"name": "keystroke", "value": "q", "language": "fr"}]})";
    }
    m.tools += "]}";
    m.info = R"({"info": {"mac_params": [{"name": "language_key", "value": "com.corvane.layout"}]}})";
    return m;
  }();
  return made;
}

std::optional<std::string> manifestText(const std::string& name) {
  const Manifests& m = manifests();
  if (name == "defaults.json") return m.defaults;
  if (name == "tools.json") return m.tools;
  return m.info;
}

void PluginProfile200Tasks(benchmark::State& state) {
  const auto& profile = assignments::dev653CPluginProfile();
  const plist::Dictionary stored{
      {"controlIDPreferences", plist::Dictionary{{"0x52", plist::Dictionary{{"assignmentList", "kept"}}}}}};
  QBPluginHost withoutPlugins;
  for (auto _ : state) {
    PluginMetadataReader reader(0x6B025, "bench", manifestText, withoutPlugins);
    benchmark::DoNotOptimize(assignments::PluginAssignmentData::profileSettings(
        reader, profile.controls, profile.gestureSettingsControls, stored));
  }
}
BENCHMARK(PluginProfile200Tasks);

void PluginProfile200TasksFloor(benchmark::State& state) {
  const Manifests& m = manifests();
  for (auto _ : state) {
    benchmark::DoNotOptimize(CorvaneAdditions::JSONObjectWithString(m.defaults));
    benchmark::DoNotOptimize(CorvaneAdditions::JSONObjectWithString(m.tools));
    benchmark::DoNotOptimize(CorvaneAdditions::JSONObjectWithString(m.info));
  }
}
BENCHMARK(PluginProfile200TasksFloor);

}  // namespace
