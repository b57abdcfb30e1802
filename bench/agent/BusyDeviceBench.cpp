// The agent while the simulated mouse answers Busy (8) to its setup after a reconnection
// that lost its configuration (nine answers, the library's full retry delays, about 5 s):
// the round trips of getDaemonVersion made during the series (p50, p99, the longest) and
// their ratio to the same call with the mouse idle, and the time from SIGTERM in the middle
// of the series to the agent's exit.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "bench/agent/SimulatedAgentRun.h"
#include "Platform/ipc/DaemonAccessClient.h"

namespace agent::testing {
namespace {

using Clock = std::chrono::steady_clock;
constexpr unsigned kBack = 0x53;

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

// A receiver with the mouse, the agent on private buses, Back diverted.
struct BusyMouseRun : SimulatedAgentRun {
  bool start() { return serve() && receiver->waitUntilDiverted(kBack); }
  // The mouse turns busy and comes back without its configuration; returns once the agent's
  // setup met the first Busy answer.
  bool reconnectBusy() {
    receiver->command("busy 0 9");
    receiver->command("disconnect 0");
    receiver->command("forget 0");
    receiver->command("connect 0");
    for (auto until = Clock::now() + kGuard; Clock::now() < until;) {
      if (receiver->busyLeft() < 9) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
};

bool unavailable(benchmark::State& state) {
  if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) {
    state.SkipWithError(why.c_str());
    return true;
  }
  return false;
}

void GetDaemonVersionDuringBusySetup(benchmark::State& state) {
  if (unavailable(state)) return;
  std::vector<double> busy, idle;
  for (auto _ : state) {
    BusyMouseRun run;
    if (!run.start()) {
      state.SkipWithError("the agent did not set the mouse up");
      return;
    }
    ipc::DaemonAccessClient client(run.buses.session.address());
    for (int i = 0; i < 50; ++i) {
      auto t0 = Clock::now();
      benchmark::DoNotOptimize(client.getDaemonVersion());
      idle.push_back(micros(Clock::now() - t0));
    }
    if (!run.reconnectBusy()) {
      state.SkipWithError("the mouse's setup met no Busy answer");
      return;
    }
    auto seriesStart = Clock::now();
    while (run.receiver->busyLeft() > 0) {
      auto t0 = Clock::now();
      benchmark::DoNotOptimize(client.getDaemonVersion());
      busy.push_back(micros(Clock::now() - t0));
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - seriesStart).count());
    run.agent->signal(SIGTERM);
    run.agent->wait();
  }
  state.counters["calls_in_series"] = double(busy.size()) / double(state.iterations());
  state.counters["busy_p50_us"] = percentile(busy, 0.5);
  state.counters["busy_p99_us"] = percentile(busy, 0.99);
  state.counters["busy_max_us"] = percentile(busy, 1.0);
  state.counters["idle_p50_us"] = percentile(idle, 0.5);
  state.counters["p99_ratio_to_idle"] = percentile(busy, 0.99) / percentile(idle, 0.99);
}
BENCHMARK(GetDaemonVersionDuringBusySetup)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void SigtermToExitDuringBusySetup(benchmark::State& state) {
  if (unavailable(state)) return;
  std::vector<double> samples;
  double leftAtExit = 0;
  for (auto _ : state) {
    BusyMouseRun run;
    if (!run.start() || !run.reconnectBusy()) {
      state.SkipWithError("the mouse's setup met no Busy answer");
      return;
    }
    auto t0 = Clock::now();
    run.agent->signal(SIGTERM);
    run.agent->wait();
    const auto elapsed = Clock::now() - t0;
    state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    samples.push_back(micros(elapsed));
    leftAtExit += run.receiver->busyLeft();
  }
  state.counters["exit_p50_ms"] = percentile(samples, 0.5) / 1000;
  state.counters["exit_max_ms"] = percentile(samples, 1.0) / 1000;
  state.counters["busy_answers_left_at_exit"] = leftAtExit / double(state.iterations());
}
BENCHMARK(SigtermToExitDuringBusySetup)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace agent::testing
