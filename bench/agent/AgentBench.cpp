// The agent: start to "daemon.started" (no network), round trips of getDeviceInfoList and
// of setDeviceSettings:unitId:settings: with a 50 KB settings dictionary (p50/p99), the
// same call served in the agent with 1k, 10k and 100k keys against a dictionary copy, and
// the agent's wake-ups per minute with no device activity once its start-up's work has
// settled (bench/agent/AgentAtRest.h). Each figure also comes as a ratio to a floor
// measured in the same run: starting /bin/true and waiting for its end, and a bus round
// trip to the same connection that does nothing (Peer.Ping).

#include <benchmark/benchmark.h>
#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <chrono>

#include "Mac/Daemon/app/tests/AgentProcess.h"
#include "bench/agent/AgentAtRest.h"
#include "testing/agent/ServedAgent.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "Platform/ipc/MethodServer.h"
#include "Platform/ipc/tests/DbusMockTemplate.h"
#include "Platform/ipc/tests/PrivateBus.h"

namespace agent::testing {
namespace {

using Clock = std::chrono::steady_clock;

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

// Starting a trivial process and reaping it: the floor of the start benchmark.
double spawnFloorMicros() {
  std::vector<double> samples;
  for (int i = 0; i < 20; ++i) {
    auto t0 = Clock::now();
    pid_t pid = -1;
    const char* argv[] = {"/bin/true", nullptr};
    posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ);
    waitpid(pid, nullptr, 0);
    samples.push_back(micros(Clock::now() - t0));
  }
  return percentile(samples, 0.5);
}

void AgentStartToStarted(benchmark::State& state) {
  if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) {
    state.SkipWithError(why.c_str());
    return;
  }
  ipc::testing::PrivateBus session, system;
  ipc::testing::DbusMockTemplate logind(system.address(), "logind");
  logind.waitForName("org.freedesktop.login1");
  std::vector<double> samples;
  for (auto _ : state) {
    corv::testing::TempDir home;
    NotificationLog notes(session.address());
    auto t0 = Clock::now();
    AgentProcess agent(home, session.address(), system.address(), "agent.log");
    if (!notes.waitFor(kNotificationDaemonLaunched)) {
      state.SkipWithError("the agent did not start");
      return;
    }
    const double elapsed = micros(Clock::now() - t0);
    state.SetIterationTime(elapsed / 1e6);
    samples.push_back(elapsed);
    state.PauseTiming();
    agent.signal(SIGTERM);
    agent.wait();
    state.ResumeTiming();
  }
  const double floor = spawnFloorMicros();
  state.counters["p50_us"] = percentile(samples, 0.5);
  state.counters["floor_spawn_us"] = floor;
  state.counters["ratio_to_floor"] = percentile(samples, 0.5) / floor;
}
BENCHMARK(AgentStartToStarted)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// A settings dictionary of about 50 KB: assignments of many controls.
plist::Dictionary settingsOf50KB(int generation) {
  plist::Dictionary settings;
  for (int control = 0; settings.size() < 400; ++control) {
    plist::Dictionary assignment{{"taskId", control % 97},
                                 {"name", "control assignment " + std::to_string(control)},
                                 {"applicationPath", "/usr/share/applications/app-" + std::to_string(control)},
                                 {"generation", generation}};
    settings.set("control" + std::to_string(control), assignment);
  }
  return settings;
}

template <class Call>
void roundTrips(benchmark::State& state, Call call) {
  if (auto why = ipc::testing::PrivateBus::unavailableReason(); !why.empty()) {
    state.SkipWithError(why.c_str());
    return;
  }
  ipc::testing::PrivateBus bus;
  ServedAgent agent(bus.address());
  ipc::DaemonAccessClient client(bus.address());
  // The floor: a call the bus library answers by itself, on a connection like the client's.
  auto pingConnection = sdbus::createSessionBusConnectionWithAddress(bus.address());
  auto ping = sdbus::createProxy(*pingConnection, kDaemonBusName, kDaemonObjectPath);
  std::vector<double> samples, floor;
  int generation = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    call(client, ++generation);
    const auto elapsed = Clock::now() - t0;
    state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    samples.push_back(micros(elapsed));
  }
  for (int i = 0; i < 200; ++i) {
    auto t0 = Clock::now();
    ping->callMethod("Ping").onInterface("org.freedesktop.DBus.Peer");
    floor.push_back(micros(Clock::now() - t0));
  }
  state.counters["p50_us"] = percentile(samples, 0.5);
  state.counters["p99_us"] = percentile(samples, 0.99);
  state.counters["floor_ping_p50_us"] = percentile(floor, 0.5);
  state.counters["p50_ratio"] = percentile(samples, 0.5) / percentile(floor, 0.5);
  state.counters["p99_ratio"] = percentile(samples, 0.99) / percentile(floor, 0.99);
}

void GetDeviceInfoListRoundTrip(benchmark::State& state) {
  roundTrips(state, [](ipc::DaemonAccessClient& client, int) { benchmark::DoNotOptimize(client.getDeviceInfoList()); });
}
BENCHMARK(GetDeviceInfoListRoundTrip)->UseManualTime()->Iterations(500)->Unit(benchmark::kMicrosecond);

void SetDeviceSettings50KBRoundTrip(benchmark::State& state) {
  // Each call changes the dictionary, so it is compared, stored and queued for writing;
  // the reading call behind it waits until that is done.
  roundTrips(state, [](ipc::DaemonAccessClient& client, int generation) {
    client.setDeviceSettingsUnitIdSettings(0x4082, 0, settingsOf50KB(generation));
    benchmark::DoNotOptimize(client.getDaemonVersion());
  });
}
BENCHMARK(SetDeviceSettings50KBRoundTrip)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

// A device's settings of `count` flat keys; each generation gives every key a new value.
plist::Dictionary settingsWithKeys(std::size_t count, int generation) {
  plist::Dictionary settings;
  settings.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    settings.appendUnchecked("setting" + std::to_string(i), static_cast<std::int64_t>(i) + generation);
  return settings;
}

// setDeviceSettings:unitId:settings: with 1k, 10k and 100k keys, as the agent's main thread
// serves it: compared with the stored settings, merged into them and queued for writing.
// The floor is a plain copy of a dictionary of the same size; the ratio stays about the
// same for every size while the merge is linear.
void SetDeviceSettingsKeys(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  AgentRig rig;
  rig.api->setDeviceSettingsUnitIdSettings(0x4082, 0, settingsWithKeys(count, 0));
  rig.settings->waitForPendingWrites();
  std::vector<double> samples;
  int generation = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto settings = settingsWithKeys(count, ++generation);
    state.ResumeTiming();
    auto t0 = Clock::now();
    rig.api->setDeviceSettingsUnitIdSettings(0x4082, 0, settings);
    samples.push_back(micros(Clock::now() - t0));
    state.PauseTiming();
    rig.settings->waitForPendingWrites();
    state.ResumeTiming();
  }
  const auto plain = settingsWithKeys(count, 0);
  std::vector<double> floor;
  for (int i = 0; i < 5; ++i) {
    auto t0 = Clock::now();
    plist::Dictionary copy = plain;
    benchmark::DoNotOptimize(copy);
    floor.push_back(micros(Clock::now() - t0));
  }
  state.counters["p50_us"] = percentile(samples, 0.5);
  state.counters["floor_copy_p50_us"] = percentile(floor, 0.5);
  state.counters["ratio_to_copy"] = percentile(samples, 0.5) / percentile(floor, 0.5);
}
BENCHMARK(SetDeviceSettingsKeys)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond);

void IdleWakeupsPerMinute(benchmark::State& state) {
  if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) {
    state.SkipWithError(why.c_str());
    return;
  }
  ipc::testing::PrivateBus session, system;
  ipc::testing::DbusMockTemplate logind(system.address(), "logind");
  logind.waitForName("org.freedesktop.login1");
  corv::testing::TempDir home;
  NotificationLog notes(session.address());
  AgentProcess agent(home, session.address(), system.address(), "agent.log");
  if (!notes.waitFor(kNotificationDaemonLaunched)) {
    state.SkipWithError("the agent did not start");
    return;
  }
  // At rest: the start-up's own work (its first seconds) is no idle wake-up.
  RestFigures rest;
  for (auto _ : state) rest = atRest(agent.pid());
  state.counters["wakeups_per_minute"] = rest.wakeupsPerMinute;
  state.SetLabel("woke: " + rest.threadsThatWoke);
  agent.signal(SIGTERM);
  agent.wait();
}
BENCHMARK(IdleWakeupsPerMinute)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace agent::testing
