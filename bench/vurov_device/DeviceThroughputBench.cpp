// Device objects on one manager (one internal job queue shared by all of them, as in the
// library) against simulated devices whose answers arrive one round trip after the write:
// requests per second for 1, 4, 16 and 64 devices at 1 ms and 8 ms round trips, and each
// device's rate as a share of 1/RTT (one request in flight per device, so 1.0 is the most
// a device can reach).

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "CrossPlatform/vurov/tests/DeviceLifecycleRig.h"

namespace {

using vurov::Byte;
using vurov::Cached;
using vurov::RequestOptions;
using Bytes = std::vector<Byte>;

const Bytes kGetFeature{0x10, 0xFF, 0x00, 0x0B, 0x00, 0x01};

void BM_DevicesOnOneManager(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const auto rtt = std::chrono::microseconds(state.range(1));
  auto manager = std::make_shared<vurov::testing::RigManager>();
  manager->setConfig(vurov::ConfigItem::ResetPolicy2, false);
  std::vector<std::shared_ptr<vurov::testing::RigHardwareDevice>> hardware;
  std::vector<std::shared_ptr<vurov::Device>> devices;
  for (int i = 0; i < count; ++i) {
    hardware.push_back(std::make_shared<vurov::testing::RigHardwareDevice>(std::make_shared<sim::VextorDevice>()));
    hardware.back()->setLatency(rtt);
    hardware.back()->connect();
    devices.push_back(vurov::Device::CreateDevice(manager, hardware.back(), 0xB));
    devices.back()->initDevice(manager);
    devices.back()->send(kGetFeature, Cached::No, {}, {}, 0, RequestOptions::None).get();
  }
  for (auto _ : state) {
    std::vector<vurov::future<Bytes>> pending;
    pending.reserve(devices.size());
    for (auto& device : devices) pending.push_back(device->send(kGetFeature, Cached::No, {}, {}, 0, RequestOptions::None));
    for (auto& answer : pending) benchmark::DoNotOptimize(answer.get());
  }
  state.counters["requests_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * count), benchmark::Counter::kIsRate);
  // Per device: requests per second times the round trip.
  state.counters["share_of_1_over_rtt"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * std::chrono::duration<double>(rtt).count(), benchmark::Counter::kIsRate);
  for (auto& device : devices) device->uninitDevice();
  for (auto& hw : hardware) hw->settle();
  devices.clear();
  manager->settle(2);
}
BENCHMARK(BM_DevicesOnOneManager)
    ->ArgsProduct({{1, 4, 16, 64}, {1000, 8000}})
    ->ArgNames({"devices", "rtt_us"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
