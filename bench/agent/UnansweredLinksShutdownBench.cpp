// The time from SIGTERM to the agent's exit while the simulated receiver, which serves two
// mice, leaves the agent's ask for its links unanswered (it reports but never acknowledges;
// the ask was set off by one mouse leaving), as a ratio to the same agent's SIGTERM to exit
// with nothing outstanding, each iteration measuring both. Also the asks the receiver took
// after the signal.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "bench/agent/SimulatedAgentRun.h"

namespace agent::testing {
namespace {

using Clock = std::chrono::steady_clock;
constexpr unsigned kBack = 0x53;
constexpr const char* kNoReply = "3";  // corv-sim-receiver's linkanswers order

// The agent on private buses beside a receiver with two mice, both set up.
struct SharedReceiverRun : SimulatedAgentRun {
  bool start() {
    return serve({"--device", "0:0x4082:Shared Mouse 0", "--device", "1:0x4082:Shared Mouse 1"}) &&
           receiver->waitUntilDiverted(kBack, 0) && receiver->waitUntilDiverted(kBack, 1) &&
           agent->waitForLog("QBDravikDevice::onConnected ...End");
  }
  // Has one mouse leave while the receiver no longer acknowledges: the agent's ask for the
  // links then stays unanswered.
  bool leaveUnanswered() {
    const int asks = receiver->linkAsks();
    if (!receiver->command(std::string("linkanswers 0 ") + kNoReply) || !receiver->command("disconnect 1"))
      return false;
    for (auto until = Clock::now() + kGuard; Clock::now() < until;) {
      if (receiver->linkAsks() > asks) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  double secondsToExit() {
    const auto t0 = Clock::now();
    agent->signal(SIGTERM);
    agent->wait();
    return std::chrono::duration<double>(Clock::now() - t0).count();
  }
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void SigtermToExitWithTheLinksAskUnanswered(benchmark::State& state) {
  if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) {
    state.SkipWithError(why.c_str());
    return;
  }
  std::vector<double> floors, unanswered;
  double asksAfterSignal = 0;
  for (auto _ : state) {
    SharedReceiverRun floor;
    if (!floor.start()) {
      state.SkipWithError("the agent did not set up both mice");
      return;
    }
    floors.push_back(floor.secondsToExit());
    SharedReceiverRun run;
    if (!run.start() || !run.leaveUnanswered()) {
      state.SkipWithError("the agent did not ask for the links");
      return;
    }
    const int asks = run.receiver->linkAsks();
    const double elapsed = run.secondsToExit();
    state.SetIterationTime(elapsed);
    unanswered.push_back(elapsed);
    asksAfterSignal += run.receiver->linkAsks() - asks;
  }
  const double floorSeconds = median(floors);
  state.counters["floor_median_s"] = floorSeconds;
  state.counters["exit_median_s"] = median(unanswered);
  state.counters["exit_max_s"] = *std::max_element(unanswered.begin(), unanswered.end());
  state.counters["ratio_to_floor"] = median(unanswered) / floorSeconds;
  state.counters["asks_after_signal"] = asksAfterSignal / double(state.iterations());
}
BENCHMARK(SigtermToExitWithTheLinksAskUnanswered)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace agent::testing
