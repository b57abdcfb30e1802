// Task ids by name from a plug-in whose tools manifest lists 200 tasks, the manifests
// parsed before the loop, so only the search runs: each name is folded (case and
// diacritics) and every task name before the match is folded and compared.
//   BM_MetadataTaskIdFromName/0  an exact name of the last task ("TACHE 199", folded
//                                against "Tâche 199")
//   BM_MetadataTaskIdFromName/1  wildcards: "tâche 19?*" first matches "Tâche 190", the
//                                191st task
//   BM_MetadataTaskIdFromName/2  a name that matches nothing (all 200 compared)
//   BM_MetadataTaskIdFromName/3  plain ASCII names, an exact name of the last task
// Compare /0 with /3 for the cost of the Unicode folding.

#include <benchmark/benchmark.h>

#include <string>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/pluginmetadata/PluginMetadataReader.h"
#include "Mac/Daemon/features/QBPluginHost.h"

namespace {

std::string toolsWithTasksNamed(const std::string& prefix) {
  std::string tools = R"({"tasks": [)";
  for (int task = 0; task < 200; ++task) {
    if (task) tools += ", ";
    tools += R"({"name": ")" + prefix + std::to_string(task) + R"(", "mac_id": )" + std::to_string(30000 + task) + "}";
  }
  return tools + "]}";
}

struct Lookup {
  const char* taskPrefix;
  const char* name;
};
constexpr Lookup kLookups[] = {
    {"Tâche ", "TACHE 199"},
    {"Tâche ", "tâche 19?*"},
    {"Tâche ", "Trait 199"},
    {"Task ", "task 199"},
};

void BM_MetadataTaskIdFromName(benchmark::State& state) {
  corv::setTraceSink([](std::string_view, int, std::string_view) {});
  const Lookup& lookup = kLookups[state.range(0)];
  const std::string tools = toolsWithTasksNamed(lookup.taskPrefix);
  QBPluginHost withoutPlugins;
  PluginMetadataReader reader(
      0x6B025, "bench",
      [&](const std::string& name) -> std::optional<std::string> {
        if (name == "tools.json") return tools;
        return std::nullopt;
      },
      withoutPlugins);
  reader.taskIdFromName(lookup.name);  // parses the manifests
  for (auto _ : state) benchmark::DoNotOptimize(reader.taskIdFromName(lookup.name));
}
BENCHMARK(BM_MetadataTaskIdFromName)->DenseRange(0, 3);

}  // namespace
