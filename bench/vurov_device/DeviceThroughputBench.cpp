// Device objects on one manager (each on its own lane over the manager's lane pool, as in
// the library) against simulated devices whose answers arrive one round trip after the
// write, for 1, 4, 16 and 64 devices at 1 ms and 8 ms round trips. Each device has a
// caller thread of its own that keeps one request in flight, as each device's own code
// does, so a device is held up only where the library makes it wait for another.
//
// Each caller times its own trips, from its first write to its last answer: a device's
// rate is its own, not that of the slowest device of the round, and the wake-up of all
// callers at the start of a round counts for none of them. The callers of a round run at
// the same time, so a device that waits behind another device's work shows it in its own
// time.
//
// Reported: the devices' mean rate as a share of 1/RTT (1.0 is the most one request in
// flight allows) and the slowest device's share, and beside them the floor's shares
// measured in the same run: the same callers driving chains of the same thread hand-offs
// (caller, write thread, device holding the answer for the round trip, write thread,
// caller) without the library.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

#include "CrossPlatform/vurov/tests/DeviceLifecycleRig.h"
#include "bench/support/HandOffChain.h"

namespace {

using vurov::Byte;
using vurov::Cached;
using vurov::RequestOptions;
using Bytes = std::vector<Byte>;

const Bytes kGetFeature{0x10, 0xFF, 0x00, 0x0B, 0x00, 0x01};
// Round trips each caller makes per benchmark iteration: long enough that the callers'
// staggered starts leave their trips overlapping almost all the time.
constexpr int kTripsPerIteration = 25;

using Duration = std::chrono::steady_clock::duration;

// One thread per caller; run() has every caller make its trips and returns, when all are
// done, the time each caller took for its own.
class Callers {
 public:
  explicit Callers(std::vector<std::function<void()>> trips) : trips_(std::move(trips)) {
    for (size_t i = 0; i < trips_.size(); ++i) threads_.emplace_back([this, i] { serve(i); });
  }
  ~Callers() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    start_.notify_all();
    for (auto& thread : threads_) thread.join();
  }

  std::vector<Duration> run(int trips) {
    std::unique_lock lock(mutex_);
    trips_each_ = trips;
    busy_ = threads_.size();
    took_.assign(threads_.size(), Duration{});
    ++round_;
    start_.notify_all();
    done_.wait(lock, [this] { return busy_ == 0; });
    return took_;
  }

 private:
  void serve(size_t index) {
    unsigned long seen = 0;
    for (;;) {
      int trips = 0;
      {
        std::unique_lock lock(mutex_);
        start_.wait(lock, [&] { return stop_ || round_ != seen; });
        if (stop_) return;
        seen = round_;
        trips = trips_each_;
      }
      const auto started = std::chrono::steady_clock::now();
      for (int i = 0; i < trips; ++i) trips_[index]();
      const auto took = std::chrono::steady_clock::now() - started;
      std::lock_guard lock(mutex_);
      took_[index] = took;
      if (--busy_ == 0) done_.notify_one();
    }
  }

  std::vector<std::function<void()>> trips_;
  std::vector<std::thread> threads_;
  std::vector<Duration> took_;
  std::mutex mutex_;
  std::condition_variable start_;
  std::condition_variable done_;
  unsigned long round_ = 0;
  size_t busy_ = 0;
  int trips_each_ = 0;
  bool stop_ = false;
};

void BM_DevicesOnOneManager(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const auto rtt = std::chrono::microseconds(state.range(1));
  auto manager = std::make_shared<vurov::testing::RigManager>();
  manager->setConfig(vurov::ConfigItem::ResetPolicy2, false);
  std::vector<std::shared_ptr<vurov::testing::RigHardwareDevice>> hardware;
  std::vector<std::shared_ptr<vurov::Device>> devices;
  std::vector<std::unique_ptr<corv::bench::HandOffChain>> chains;
  std::vector<std::function<void()>> libraryTrips, floorTrips;
  for (int i = 0; i < count; ++i) {
    hardware.push_back(std::make_shared<vurov::testing::RigHardwareDevice>(std::make_shared<sim::VextorDevice>()));
    hardware.back()->setLatency(rtt);
    hardware.back()->connect();
    devices.push_back(vurov::Device::CreateDevice(manager, hardware.back(), 0xB));
    devices.back()->initDevice(manager);
    devices.back()->send(kGetFeature, Cached::No, {}, {}, 0, RequestOptions::None).get();
    libraryTrips.push_back([device = devices.back()] {
      benchmark::DoNotOptimize(device->send(kGetFeature, Cached::No, {}, {}, 0, RequestOptions::None).get());
    });
    chains.push_back(std::make_unique<corv::bench::HandOffChain>(
        std::vector<int>{0, 1, 0}, std::vector<std::chrono::microseconds>{{}, rtt, {}}));
    floorTrips.push_back([chain = chains.back().get()] { chain->trip(); });
  }
  // Per caller: the seconds its trips took, summed over the iterations.
  std::vector<double> librarySeconds(count, 0.0), floorSeconds(count, 0.0);
  const auto add = [](std::vector<double>& sums, const std::vector<Duration>& took) {
    for (size_t i = 0; i < took.size(); ++i) sums[i] += std::chrono::duration<double>(took[i]).count();
  };
  {
    Callers library(std::move(libraryTrips));
    Callers floor(std::move(floorTrips));
    for (auto _ : state) {
      const auto took = library.run(kTripsPerIteration);
      add(librarySeconds, took);
      // The iteration's time: the mean time a device took for its trips.
      state.SetIterationTime(std::chrono::duration<double>(std::accumulate(took.begin(), took.end(), Duration{})).count() /
                             static_cast<double>(took.size()));
      add(floorSeconds, floor.run(kTripsPerIteration));
    }
  }
  const double trips = static_cast<double>(state.iterations()) * kTripsPerIteration;
  const double rttSeconds = std::chrono::duration<double>(rtt).count();
  // A device's share: its round trips per second times the round trip.
  const auto shares = [&](const std::vector<double>& seconds) {
    std::vector<double> result;
    for (double s : seconds) result.push_back(trips * rttSeconds / s);
    return result;
  };
  const auto mean = [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0) / v.size(); };
  const auto least = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
  const auto share = shares(librarySeconds), floorShare = shares(floorSeconds);
  state.counters["requests_per_s"] = mean(share) * count / rttSeconds;
  state.counters["share_of_1_over_rtt"] = mean(share);
  state.counters["slowest_device_share"] = least(share);
  state.counters["floor_share"] = mean(floorShare);
  state.counters["floor_slowest_share"] = least(floorShare);
  state.counters["share_ratio_to_floor"] = mean(share) / mean(floorShare);
  for (auto& device : devices) device->uninitDevice();
  for (auto& hw : hardware) hw->settle();
  devices.clear();
  manager->settle(2);
}
BENCHMARK(BM_DevicesOnOneManager)
    ->ArgsProduct({{1, 4, 16, 64}, {1000, 8000}})
    ->ArgNames({"devices", "rtt_us"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
