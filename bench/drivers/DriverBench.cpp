// Costs of the filter drivers' logic, each beside a floor measured in the same run:
// - touchpad reports to records: a two-finger report of the touchpad through its driver
//   (finger table, motion, click, pointer posting, the touch record to the agent's
//   pending call), beside copying the same report into a record and completing the
//   same call with it;
// - the engine's round trip: an agent request through the user client and the in-driver
//   engine to a simulated Vextor 2.0 device over the simulated HID back end and its
//   answer back to a record, beside one report echoed by a simulated device over the
//   same back end and loop. Reported as p50 and p99 of each and their ratios.
// The counter "ratio" (p50_ratio, p99_ratio) is the time of our path over the floor's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "CorvBrivelDriver/bt/CorvaneQBBTHIDDriver_LegacyMouseB.h"
#include "CorvBrivelDriver/bt/CorvaneQBBTHIDDriver_LegacyTrackpadA.h"
#include "CorvBrivelDriver/testing/DriverFixture.h"
#include "CorvBrivelDriver/testing/SimulatedHidLink.h"
#include "bench/support/LatencyPercentiles.h"
#include "Simulator/legacy/LegacyBluetoothModels.h"
#include "Simulator/legacy/LegacyHidLink.h"

namespace {

using namespace corvdrv;
using Clock = std::chrono::steady_clock;

struct CountingRecords final : RecordSink {
  uint64_t count = 0;
  uint64_t last = 0;
  void complete(IOReturn, std::span<const uint64_t> words) override {
    ++count;
    last = words[0];
  }
};

// A two-finger frame moving a little each report.
std::array<uint8_t, 21> fingerReport(int step) {
  std::array<uint8_t, 21> r{};
  r[0] = 0x02;
  auto finger = [&](size_t at, uint8_t id, int x, int y) {
    r[at] = id;
    putLE<uint16_t>(r.data() + at + 1, static_cast<uint16_t>(x));
    putLE<uint16_t>(r.data() + at + 3, static_cast<uint16_t>(y));
    r[at + 5] = 0x55;
  };
  finger(9, 1, 1000 + step % 400, 900 + step % 300);
  finger(15, 2, 1600 - step % 400, 1200);
  return r;
}

void BM_TouchpadReportsToRecords(benchmark::State& state) {
  testing::PortsFixture fx;
  CorvaneQBBTHIDDriver_LegacyTrackpadA driver(fx.ports());
  driver.Start(0xB00C);
  CountingRecords records;
  auto client = testing::connectAgent(driver, records);
  ExternalMethodArguments pointing{{1}, {}, nullptr, {}};
  client->ExternalMethod(26, pointing);
  CountingRecords floorRecords;
  double ours = 0, floor = 0;
  int step = 0;
  for (auto _ : state) {
    const auto report = fingerReport(++step);
    auto t0 = Clock::now();
    driver.handleReport(0, report);
    auto t1 = Clock::now();
    EventRecord record{};
    record[0] = 50;
    std::memcpy(record.data() + 32, report.data(), 24 - 3);
    std::array<uint64_t, 7> words{};
    std::memcpy(words.data(), record.data(), record.size());
    floorRecords.complete(kIOReturnSuccess, words);
    auto t2 = Clock::now();
    ours += std::chrono::duration<double>(t1 - t0).count();
    floor += std::chrono::duration<double>(t2 - t1).count();
    // Keep the doubles' memory flat.
    fx.events.clear();
  }
  benchmark::DoNotOptimize(records.last);
  benchmark::DoNotOptimize(floorRecords.last);
  state.SetItemsProcessed(state.iterations());
  if (floor > 0) state.counters["ratio"] = ours / floor;
  if (ours > 0) state.counters["reports_per_s"] = static_cast<double>(state.iterations()) / ours;
}
BENCHMARK(BM_TouchpadReportsToRecords);

void BM_EngineRoundTrip(benchmark::State& state) {
  testing::PortsFixture fx;
  hid::SimulatedBackend backend;
  const auto model = sim::legacy::BluetoothModel::MouseB;
  auto device = sim::legacy::serveBluetoothModel(backend, fx.loop, model, sim::legacy::VextorAnswer::Supported,
                                                 "bench:bt");
  testing::SimulatedHidLink link(fx.loop, backend, sim::legacy::bluetoothDeviceInfo(model, "bench:bt"));
  CorvaneQBBTHIDDriver_LegacyMouseB driver({fx.loop, fx.events, fx.passOn, link, fx.log});
  link.onReport = [&](uint64_t t, std::span<const uint8_t> r) { driver.handleReport(t, r); };
  driver.Start(sim::legacy::infoOf(model).productId);
  CountingRecords records;
  auto client = testing::connectAgent(driver, records);
  fx.loop.runUntilIdle();
  ExternalMethodArguments query{{0x1000}, {}, nullptr, {}};
  client->ExternalMethod(5, query);
  fx.loop.runUntilIdle();

  // The floor: a device that echoes every report, on the same back end and loop.
  hid::DeviceInfo echoInfo = sim::legacy::bluetoothDeviceInfo(model, "bench:echo");
  auto echo = sim::legacy::LegacyHidLink::attach(backend, echoInfo, fx.loop, [](std::span<const uint8_t> r) {
    return std::vector<sim::Bytes>{sim::Bytes(r.begin(), r.end())};
  });
  testing::SimulatedHidLink echoLink(fx.loop, backend, echoInfo);
  uint64_t echoes = 0;
  echoLink.onReport = [&](uint64_t, std::span<const uint8_t>) { ++echoes; };

  LLVextor20FeatureStruct request;
  request.status = kStatusRequest;
  request.featureId = 0x1000;
  request.function = 1;
  request.count = 2;
  const auto bytes = featureStructBytes(request);
  const std::array<uint8_t, 7> ping = {0x10, 0xFF, 0x00, 0x1A, 0, 0, 0};
  std::vector<double> ours, floor;
  for (auto _ : state) {
    const uint64_t before = records.count;
    auto t0 = Clock::now();
    ExternalMethodArguments send{{}, {bytes.begin(), bytes.end()}, nullptr, {}};
    client->ExternalMethod(6, send);
    while (records.count == before) fx.loop.runOnce();
    auto t1 = Clock::now();
    const uint64_t echoed = echoes;
    echoLink.setReport(ping);
    while (echoes == echoed) fx.loop.runOnce();
    auto t2 = Clock::now();
    ours.push_back(corv::bench::micros(t1 - t0));
    floor.push_back(corv::bench::micros(t2 - t1));
  }
  corv::bench::reportAgainstFloor(state, ours, floor);
}
BENCHMARK(BM_EngineRoundTrip)->Iterations(2000);

}  // namespace
