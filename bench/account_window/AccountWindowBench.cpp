// A click on a button whose action asks the account controller for the user's information,
// to the reply callback, with the window over CorvMgrDaemon as a process (signed out, so the
// agent answers from its own state). Each iteration is one click; p50 and p99 are reported
// over the samples.

#include <benchmark/benchmark.h>

#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <vector>

#include "Mac/Daemon/account/tests/AccountProcessRig.h"
#include "Mac/PreferencePane/tests/WindowOnRealAgent.h"

namespace {

using namespace std::chrono_literals;

void BM_RequestRoundTripUI(benchmark::State& state) {
  if (!ipc::testing::DbusMockTemplate::unavailableReason().empty()) {
    state.SkipWithError("python3-dbusmock is not available");
    return;
  }
  corv::testing::TempDir home;
  agent::testing::AgentBuses buses;
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("XDG_CONFIG_HOME");
  agent::testing::AgentProcess agent(home, buses.session.address(), buses.system.address(), "agent.log");
  for (auto until = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < until;) {
    try {
      ipc::DaemonAccessClient(buses.session.address()).getDaemonVersion();
      break;
    } catch (const sdbus::Error&) {
      std::this_thread::sleep_for(20ms);
    }
  }
  prefpane::testing::WindowOnRealAgent window(buses.session.address(), home.path());
  if (!window.open()) {
    state.SkipWithError("the window did not show its first page");
    return;
  }
  QPushButton button;
  int replies = 0;
  QObject::connect(&button, &QPushButton::clicked, [&] {
    window.pane->sso().getInfo([&](bool, const plist::Dictionary&, const std::string&) { ++replies; });
  });
  std::vector<double> samples;
  for (auto _ : state) {
    const int before = replies;
    const auto start = std::chrono::steady_clock::now();
    button.click();
    if (!prefpane::testing::turnUntil(window.loop, [&] { return replies > before; })) {
      state.SkipWithError("no reply");
      break;
    }
    samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  state.counters["p50_us"] = samples[samples.size() / 2];
  state.counters["p99_us"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
}
BENCHMARK(BM_RequestRoundTripUI)->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace
