// The request engine's own cost and throughput against a simulated device model:
// send-to-future round trips at zero latency (with p50 and p99, and their ratios to a
// floor of the same thread hand-offs measured in the same run), throughput at 1 ms and
// 8 ms round trips, several engines side by side, cached answers, and the classification
// of a notification with 0, 1 and 4 subscribers of its feature.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "CrossPlatform/vurov/Source/Feature.h"
#include "CrossPlatform/vurov/tests/EngineTestHost.h"
#include "bench/support/HandOffChain.h"

namespace {

using vurov::Byte;
using vurov::Cached;
using vurov::RequestOptions;
using Bytes = std::vector<Byte>;

const Bytes kGetFeature{0x10, 0xFF, 0x00, 0x0B, 0x00, 0x01};

void reportPercentiles(benchmark::State& state, std::vector<double>& micros) {
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  state.counters["p50_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

double percentile(std::vector<double>& values, int percent) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, values.size() * static_cast<std::size_t>(percent) / 100)];
}

// A round trip makes four thread hand-offs: the caller to the write thread, the write to
// the delivery thread that classifies the answer, the answer back to the write thread,
// and the completed request to the caller. At zero latency each round trip is followed
// by a trip of the floor with the same hand-offs (caller, A, B, A, caller), and p50 and
// p99 are also given as ratios to the floor's; the time per iteration then covers both.
void BM_RoundTrip(benchmark::State& state) {
  vurov::testing::EngineTestHost host(std::make_shared<sim::VextorDevice>());
  host.setLatency(std::chrono::microseconds(state.range(0)));
  auto engine = host.makeEngine(0xB);
  std::unique_ptr<corv::bench::HandOffChain> floor;
  if (state.range(0) == 0) floor = std::make_unique<corv::bench::HandOffChain>(std::vector<int>{0, 1, 0});
  std::vector<double> micros;
  std::vector<double> floorMicros;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(engine->send(kGetFeature, Cached::No, {}, {}, 0, RequestOptions::None).get());
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    if (floor) floorMicros.push_back(std::chrono::duration<double, std::micro>(floor->trip()).count());
  }
  if (!floorMicros.empty() && !micros.empty()) {
    std::vector<double> ours = micros;
    const double floor50 = percentile(floorMicros, 50), floor99 = percentile(floorMicros, 99);
    state.counters["floor_p50_us"] = floor50;
    state.counters["floor_p99_us"] = floor99;
    state.counters["p50_ratio"] = percentile(ours, 50) / floor50;
    state.counters["p99_ratio"] = percentile(ours, 99) / floor99;
  }
  state.counters["requests_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  if (state.range(0) > 0) {
    // Requests per second times the round trip: 1.0 is the most one request in flight allows.
    state.counters["share_of_1_over_rtt"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(state.range(0)) / 1e6, benchmark::Counter::kIsRate);
  }
  reportPercentiles(state, micros);
  host.attach(nullptr);
  host.settle();
}
BENCHMARK(BM_RoundTrip)->Arg(0)->Arg(1000)->Arg(8000)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_SeveralDevices(benchmark::State& state) {
  const int devices = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<vurov::testing::EngineTestHost>> hosts;
  std::vector<std::unique_ptr<vurov::DeviceRequestEngine>> engines;
  for (int i = 0; i < devices; ++i) {
    hosts.push_back(std::make_unique<vurov::testing::EngineTestHost>(std::make_shared<sim::VextorDevice>()));
    engines.push_back(hosts.back()->makeEngine(0xB));
  }
  for (auto _ : state) {
    std::vector<vurov::future<Bytes>> pending;
    for (auto& engine : engines) pending.push_back(engine->send(kGetFeature, Cached::No, {}, {}, 0, RequestOptions::None));
    for (auto& answer : pending) benchmark::DoNotOptimize(answer.get());
  }
  state.counters["requests_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * devices), benchmark::Counter::kIsRate);
  for (auto& host : hosts) {
    host->attach(nullptr);
    host->settle();
  }
}
BENCHMARK(BM_SeveralDevices)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_CachedAnswer(benchmark::State& state) {
  vurov::testing::EngineTestHost host(std::make_shared<sim::VextorDevice>());
  auto engine = host.makeEngine(0xB);
  engine->send(kGetFeature, Cached::Yes, {}, {}, 0, RequestOptions::None).get();
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine->send(kGetFeature, Cached::Yes, {}, {}, 0, RequestOptions::None).get());
  }
  host.attach(nullptr);
  host.settle();
}
BENCHMARK(BM_CachedAnswer)->UseRealTime()->Unit(benchmark::kMicrosecond);

class CountingSubscriber : public vurov::Subscriber<vurov::IIFeature::FeatureReport> {
 public:
  void onFeatureReport(int, std::vector<Byte>) override { ++count; }
  int count = 0;
};

class NotificationHost : public vurov::testing::EngineTestHost {
 public:
  using EngineTestHost::EngineTestHost;
  std::shared_ptr<vurov::Feature> feature_at(Byte index) override { return index == 4 ? feature : nullptr; }
  std::shared_ptr<vurov::Feature> feature =
      std::make_shared<vurov::Feature>(0x1D4B, 4, std::weak_ptr<vurov::IDevice>{}, vurov::FeatureProtocol::Vxr20);
};

void BM_ClassifyNotification(benchmark::State& state) {
  NotificationHost host(std::make_shared<sim::VextorDevice>());
  auto engine = host.makeEngine(0xB);
  std::vector<std::unique_ptr<CountingSubscriber>> subscribers;
  for (int i = 0; i < state.range(0); ++i) {
    subscribers.push_back(std::make_unique<CountingSubscriber>());
    subscribers.back()->subscribe(host.feature, vurov::safe_executor(vurov::immediate().get_executor_impl()));
  }
  const Bytes notification{0x11, 0xFF, 0x04, 0x00, 0x01, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (auto _ : state) benchmark::DoNotOptimize(engine->onReadHandler(notification));
}
BENCHMARK(BM_ClassifyNotification)->Arg(0)->Arg(1)->Arg(4);

}  // namespace
