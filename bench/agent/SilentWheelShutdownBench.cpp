// The time from SIGTERM to the agent's exit while a Pivex mouse leaves the wheel-mode
// toggle's read unanswered, its tries under way, on each link the mouse comes on: paired to
// the simulated receiver, on its own USB cable, over Bluetooth (the mouse carries
// configuration change, whose cookie the library clears as it shuts down). Also the tries of
// the read the mouse met after the signal.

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
constexpr std::uint32_t kPivexMouse = 0x6B025;
constexpr unsigned kWheelModeButton = 0xC4;

// The agent on private buses with the Pivex mouse, the toggle's read held by the mouse.
struct SilentWheelRun : SimulatedAgentRun {
  bool start(const std::vector<std::string>& link) {
    std::vector<std::string> arguments{"--model", "0:0x6B025:Sim Pivex", "--pivex", "0:2110", "--cookie", "0"};
    arguments.insert(arguments.end(), link.begin(), link.end());
    if (!serve(arguments, kPivexMouse) || !receiver->waitUntilDiverted(kWheelModeButton) ||
        !agent->waitForLog("QBDravikDevice::onConnected ...End"))
      return false;
    receiver->command("pivex 0 1");
    receiver->command("press 0 C4");
    receiver->command("release 0 C4");
    // The read is held and tried again once.
    for (auto until = Clock::now() + kGuard; Clock::now() < until;) {
      if (receiver->pivexHeld() >= 2) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
};

void SigtermToExitWithTheToggleReadUnanswered(benchmark::State& state, std::vector<std::string> link) {
  if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) {
    state.SkipWithError(why.c_str());
    return;
  }
  std::vector<double> seconds;
  double laterTries = 0;
  for (auto _ : state) {
    SilentWheelRun run;
    if (!run.start(link)) {
      state.SkipWithError("the toggle's read did not reach the mouse");
      return;
    }
    const int triesAtSignal = run.receiver->pivexHeld();
    const auto t0 = Clock::now();
    run.agent->signal(SIGTERM);
    run.agent->wait();
    const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    state.SetIterationTime(elapsed);
    seconds.push_back(elapsed);
    laterTries += run.receiver->pivexHeld() - triesAtSignal;
  }
  std::sort(seconds.begin(), seconds.end());
  state.counters["exit_median_s"] = seconds[seconds.size() / 2];
  state.counters["exit_max_s"] = seconds.back();
  state.counters["tries_after_signal"] = laterTries / double(state.iterations());
}
BENCHMARK_CAPTURE(SigtermToExitWithTheToggleReadUnanswered, Receiver, std::vector<std::string>{})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SigtermToExitWithTheToggleReadUnanswered, UsbCable, std::vector<std::string>{"--direct", "0:usb"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SigtermToExitWithTheToggleReadUnanswered, Bluetooth,
                  std::vector<std::string>{"--direct", "0:bluetooth"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace agent::testing
