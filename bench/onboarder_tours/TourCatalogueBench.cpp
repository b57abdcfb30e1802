// A tour's plug-in catalogue built through the window's agent link over a private bus: 60
// rows (20 plug-ins with three application paths each, half of them white-listed), one
// row call each, one presence call per plug-in and one developer-mode call per record.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QImage>

#include <cstdio>

#include "Mac/PreferencePane/Onboarding/DaemonProxyTourAgent.h"
#include "Mac/PreferencePane/Onboarding/Tours/TourPluginCatalogue.h"
#include "Mac/PreferencePane/Onboarding/Tours/tests/ServedPluginRows.h"

namespace {

using namespace onboarder::tours;

constexpr std::uint32_t kModel = 0x2B030;

void CatalogueOfSixtyAgentRows(benchmark::State& state) {
  if (!ipc::testing::PrivateBus::unavailableReason().empty()) {
    state.SkipWithError("no private bus can be started here");
    return;
  }
  testing::ServedPluginRows served;
  served.agent.onLoop([&] {
    served.agent.rig().devices.servedModelIds.insert(kModel);
    for (int plugin = 0; plugin < 20; ++plugin) {
      char guid[40];
      std::snprintf(guid, sizeof guid, "0b1c2d3e-4f50-4a6b-8c7d-%012x", plugin);
      for (int path = 0; path < 3; ++path)
        served.rows->rows.push_back({kModel, guid, "/opt/app" + std::to_string(plugin) + "/bin" + std::to_string(path),
                                     "Application " + std::to_string(plugin)});
      if (plugin % 2 == 0) served.rows->whiteListed.insert(guid);
    }
  });
  TourPluginCatalogueContext context;
  context.deviceModelId = kModel;
  context.deviceUnitId = 1;
  context.icons.questionMark = [] { return std::optional<QImage>(QImage(2, 2, QImage::Format_ARGB32)); };
  prefpane::DaemonProxyTourAgent agent(served.link);
  for (auto _ : state) {
    auto list = TourPluginCatalogue(context).pluginsToScanFor(agent);
    if (!list || list->size() != 10) {
      state.SkipWithError("the catalogue did not come out of the agent's rows");
      return;
    }
    benchmark::DoNotOptimize(list);
  }
}
BENCHMARK(CatalogueOfSixtyAgentRows)->Unit(benchmark::kMillisecond);

}  // namespace
