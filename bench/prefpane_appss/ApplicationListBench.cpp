// The application list of the popup: 300 installed applications (desktop entries in the
// system folder), 500 processes of which 200 run one of them, the agent in process with 20
// profiles and 10 plug-ins of a model with plug-in profiles.

#include <benchmark/benchmark.h>

#include "Mac/PreferencePane/AppSS/AppSSApplicationList.h"
#include "Mac/PreferencePane/AppSS/tests/FixtureDesktop.h"

namespace {

using namespace prefpane;
using namespace prefpane::testing;

constexpr int kApplications = 300;
constexpr int kProcesses = 500;
constexpr int kRunningApplications = 200;

struct Desktop {
  Desktop() {
    for (int i = 0; i < kApplications; ++i) {
      const std::string name = "app" + std::to_string(i);
      programs.push_back(desktop.program(name));
      desktop.entry(desktop.systemApplications(), "org.example.App" + std::to_string(i), "Application " + std::to_string(i),
                    name);
    }
    const std::string helper = desktop.program("helper");
    for (int pid = 0; pid < kProcesses; ++pid)
      desktop.run(1000 + pid, pid < kRunningApplications ? programs[pid] : helper);
    for (int i = 0; i < 20; ++i) agent.addProfileFor("Application " + std::to_string(i * 7), programs[i * 7]);
    for (int i = 0; i < 10; ++i) agent.addPlugin("{BENCH-" + std::to_string(i) + "}", programs[250 + i], "Plug-in app");
  }
  FixtureDesktop desktop;
  FakeAppSSAgent agent;
  std::vector<std::string> programs;
};

void ApplicationListOf300ApplicationsAnd500Processes(benchmark::State& state) {
  Desktop fixture;
  const AppSSDiscoveryEnvironment environment = fixture.desktop.environment();
  std::size_t rows = 0;
  for (auto _ : state) {
    AppSSApplicationDiscovery discovery(environment);
    AppSSApplicationList list(discovery, true, 0x2B030, 0);
    const AppSSComputedLists lists = list.compute(&fixture.agent);
    rows = lists.applications ? lists.applications->size() : 0;
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(ApplicationListOf300ApplicationsAnd500Processes)->Unit(benchmark::kMillisecond);

}  // namespace
