// Costs of cross-computer control on the main thread: merging another computer's full
// configuration, rebuilding the switch zones over three monitors, a host-switch message
// from one computer's peer to the other's over their tunnel, a pointer move from the mouse
// monitor's thread to the switch zones' decision on the main loop, and placing an arriving
// pointer.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "CrossPlatform/travex/src/AutoDiscoveryJob.h"
#include "CrossPlatform/travex/src/Travex.h"
#include "CrossPlatform/travex/src/TravexHostSwitchMessage.h"
#include "CrossPlatform/travex/src/tests/PeerComputer.h"

namespace corvane::travex {
namespace {

using testing::MakeBridge;
using testing::MakeHost;

// Three paired hosts with two monitors, keyboards and bridges each, as a settled mouse has.
TravexDeviceConfiguration FullConfiguration(std::uint32_t revision) {
  TravexDeviceConfiguration config = testing::ThreeHosts();
  config.global_settings.global_revision = revision;
  for (auto& [index, host] : config.hostsinfos) {
    host.revision = revision;
    host.monitors.push_back(TravexMonitorInfo(MonitorInfo(true, Rect(Point(0, 0), 2560, 1440))));
    host.monitors.push_back(TravexMonitorInfo(MonitorInfo(false, Rect(Point(2560, 0), 1920, 1080))));
    host.keyboards_device_info.push_back(KeyboardInfo(0xB3650, 0x100 + index, 1));
    host.bridges.insert(MakeBridge((index + 1) % 3, "right"));
    host.bridges.insert(MakeBridge((index + 2) % 3, "left"));
  }
  return config;
}

void MergeTwoFullConfigurations(benchmark::State& state) {
  testing::TestComputer computer;
  const TravexDeviceConfiguration ours = FullConfiguration(3);
  const TravexDeviceConfiguration theirs = FullConfiguration(4);
  for (auto _ : state) {
    TravexDeviceConfiguration merged = ours;
    TravexDeviceConfiguration received = theirs;
    benchmark::DoNotOptimize(merged.MergeWith(received, 1, 0, *computer.systemInfo, computer.now));
  }
}
BENCHMARK(MergeTwoFullConfigurations);

void UpdateSwitchZonesWithThreeMonitors(benchmark::State& state) {
  testing::MainLoop main;
  testing::PeerComputer a{main, "host-a", "127.0.0.2", 0};
  auto& config = a.mouse.configuration;
  config = testing::ThreeHosts();
  config.global_settings.enabled = 1;
  config.hostsinfos[0].monitors = {TravexMonitorInfo(MonitorInfo(true, Rect(Point(0, 0), 1920, 1080))),
                                   TravexMonitorInfo(MonitorInfo(false, Rect(Point(1920, 0), 1920, 1080))),
                                   TravexMonitorInfo(MonitorInfo(false, Rect(Point(0, 1080), 3840, 1080)))};
  config.hostsinfos[0].right_edge_threshold = config.hostsinfos[0].bottom_edge_threshold = 5;
  config.hostsinfos[0].bridges.insert(MakeBridge(1, "right"));
  config.hostsinfos[0].bridges.insert(MakeBridge(2, "bottom"));
  config.hostsinfos[1].bridges.insert(MakeBridge(0, "left"));
  config.hostsinfos[2].bridges.insert(MakeBridge(0, "top"));
  a.MakePeer();
  a.In([&] {
    for (auto _ : state) {
      TravexDeviceConfiguration copy = config;
      benchmark::DoNotOptimize(a.peer->UpdateSwitchZones(copy));
    }
  });
}
BENCHMARK(UpdateSwitchZonesWithThreeMonitors);

// The median and the 99th percentile of `microseconds` as the run's counters.
void ReportPercentiles(benchmark::State& state, std::vector<double> microseconds) {
  std::sort(microseconds.begin(), microseconds.end());
  if (microseconds.empty()) return;
  state.counters["p50_us"] = microseconds[microseconds.size() / 2];
  state.counters["p99_us"] = microseconds[std::min(microseconds.size() - 1, microseconds.size() * 99 / 100)];
}

// From A's peer writing the message to B's facade receiving it; p50 and p99 over the runs.
void HostSwitchMessageBetweenTwoComputers(benchmark::State& state) {
  testing::MainLoop main;
  auto bus = std::make_shared<net::MemoryDatagramBus>();
  testing::PeerComputer a{main, "host-a", "127.0.0.2", 0, bus};
  testing::PeerComputer b{main, "host-b", "127.0.0.3", 1, bus};
  for (testing::PeerComputer* computer : {&a, &b}) {
    computer->RefreshOwnEntry();
    computer->StartListening();
    computer->MakePeer();
    computer->In([&] { computer->peer->DeviceConnect(); });
  }
  a.In([&] { a.peer->StartDiscovery(true); });
  if (!main.RunUntil([&] { return a.In([&] { return a.peer->IsConnectedToHost("host-b"); }); })) {
    state.SkipWithError("the two computers did not connect");
    return;
  }
  const std::string text = TravexHostSwitchMessage(a.mouse.info, 0, 1, 3, 500, 1920, 1080, "right").Serialize();
  std::vector<double> microseconds;
  for (auto _ : state) {
    const size_t before = b.feature->arrivals.size();
    const auto start = std::chrono::steady_clock::now();
    a.In([&] { a.peer->WriteMessage(1, MESSAGE_ID_HOST_SWITCH, CONTENT_TYPE_TEXT, text); });
    main.RunUntil([&] { return b.feature->arrivals.size() > before; });
    microseconds.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  ReportPercentiles(state, std::move(microseconds));
}
BENCHMARK(HostSwitchMessageBetweenTwoComputers)->Iterations(200)->UseRealTime();

// A configuration of this computer (host 0, one 1920 x 1080 screen) with host 1 to its right.
TravexDeviceConfiguration BridgedToTheRight(const DeviceInfo& mouse) {
  TravexDeviceConfiguration config = testing::ThreeHosts();
  config.device = mouse;
  config.global_settings.enabled = 1;
  config.hostsinfos[0].monitors = {TravexMonitorInfo(MonitorInfo(true, Rect(Point(0, 0), 1920, 1080)))};
  config.hostsinfos[1].monitors = {TravexMonitorInfo(MonitorInfo(true, Rect(Point(0, 0), 2560, 1440))),
                                   TravexMonitorInfo(MonitorInfo(false, Rect(Point(2560, 0), 1920, 1080)))};
  config.hostsinfos[0].right_edge_threshold = 5;
  config.hostsinfos[0].bridges.insert(MakeBridge(1, "right"));
  return config;
}

// From a move the mouse monitor's thread sees to the switch zones' decision on the main
// loop (a move that stays short of the zone: the zones are tested, nothing switches).
void PointerEventToSwitchZoneDecision(benchmark::State& state) {
  testing::MainLoop main;
  testing::PeerComputer a{main, "host-a", "127.0.0.2", 0, {}, true};
  a.mouse.configuration = BridgedToTheRight(a.mouse.info);
  a.In([&] {
    a.travexFacade->Start();
    a.travexFacade->DeviceConnect(&a.mouse);
    TravexDeviceConfiguration copy = a.mouse.configuration;
    a.travexFacade->UpdateSwitchZones(&a.mouse, copy);
  });
  if (!main.RunUntil([&] { return a.motion->watching(); })) {
    state.SkipWithError("the mouse monitor did not start");
    return;
  }
  std::vector<double> microseconds;
  std::uint64_t at = 1'000'000'000;
  for (auto _ : state) {
    const int before = a.mouse.pointerMoves;
    at += 10'000'000;
    const auto start = std::chrono::steady_clock::now();
    a.motion->move(1000 + double(before % 2), 540, at);
    main.RunUntil([&] { return a.mouse.pointerMoves > before; });
    microseconds.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  ReportPercentiles(state, std::move(microseconds));
}
BENCHMARK(PointerEventToSwitchZoneDecision)->Iterations(2000)->UseRealTime();

void RepositionCursor(benchmark::State& state) {
  testing::MainLoop main;
  testing::PeerComputer b{main, "host-b", "127.0.0.3", 1, {}, true};
  b.mouse.configuration = BridgedToTheRight(b.mouse.info);
  const TravexHostSwitchMessage message(b.mouse.info, 0, 1, 1915, 540, 1920, 1080, "right");
  b.In([&] {
    b.travexFacade->DeviceConnect(&b.mouse);
    for (auto _ : state) {
      b.travexFacade->RepositionCursor(message);
      if (b.mouse.pointers.size() > 1000) b.mouse.pointers.clear();
    }
  });
}
BENCHMARK(RepositionCursor);

}  // namespace
}  // namespace corvane::travex
