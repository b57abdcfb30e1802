// Costs of the legacy path, each beside a floor measured in the same run:
// - a driver record to its handler: a button record from the fake driver's completion
//   through the event-service client to the device object, beside the same loop
//   hand-off of a 56-byte record to a function that only reads its type;
// - the battery timer queue: 64 timers inserted at scattered delays and cancelled again,
//   beside 64 run-loop timers added and cancelled on the same loop (the system timer's own
//   cost inside each insertion).
// The counter "ratio" is the time of our path over the floor's.
#include <benchmark/benchmark.h>

#include <chrono>

#include "Mac/Common/DeviceInfo/QBDeviceInfoManager.h"
#include "Mac/Daemon/devices/legacy/LegacyHIDTasks.h"
#include "Mac/Daemon/devices/legacy/QBEventServiceClient.h"
#include "Mac/Daemon/devices/legacy/YMLegacyHIDDevice.h"
#include "Mac/Driver/FakeDriver.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Owner : QBEventServiceClientOwner {
  YMLegacyHIDDevice* device = nullptr;
  YMLegacyHIDDevice* hidDevice() override { return device; }
  void postTouchEvent(const std::array<uint8_t, driverclient::kTouchRecordSize>&) override {}
};

void BM_RecordToHandler(benchmark::State& state) {
  runloop::ManualRunLoop loop;
  QBDeviceInfoManager info(std::filesystem::temp_directory_path() / "corv-legacy-bench.plist");
  LegacyContext context{info, loop};
  YMLegacyHIDDevice device(context);
  Owner owner;
  owner.device = &device;
  auto driver = std::make_shared<driverclient::FakeDriver>(loop, nullptr, driverclient::FakeDriver::Script{});
  QBEventServiceClient client(loop, driver, &owner);
  loop.runUntilIdle();
  // A button record with the bits the device last saw: dispatched to the device object,
  // which compares and keeps them.
  const auto record = driverclient::makeRecord(driverclient::kRecordMouseButtons, 0, std::vector<uint8_t>{0, 0, 0, 0});
  double ours = 0, floor = 0;
  uint32_t seen = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    driver->deliver(record);
    loop.runUntilIdle();
    auto t1 = Clock::now();
    loop.perform([&seen, record] { seen += driverclient::recordType(record); });
    loop.runUntilIdle();
    auto t2 = Clock::now();
    ours += std::chrono::duration<double>(t1 - t0).count();
    floor += std::chrono::duration<double>(t2 - t1).count();
  }
  benchmark::DoNotOptimize(seen);
  if (floor > 0) state.counters["ratio"] = ours / floor;
}
BENCHMARK(BM_RecordToHandler);

void BM_BatteryQueue64Timers(benchmark::State& state) {
  runloop::ManualRunLoop loop;
  QBDeviceInfoManager info(std::filesystem::temp_directory_path() / "corv-legacy-bench.plist");
  LegacyContext context{info, loop};
  QBHIDGlobalBatteryStates queue(context);
  double ours = 0, floor = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (int32_t i = 1; i <= 64; ++i) queue.setTimer(i, i, (i * 37) % 97 + 1, 0);
    for (int32_t i = 1; i <= 64; ++i) queue.cancelTimer(i, i);
    auto t1 = Clock::now();
    for (int32_t i = 1; i <= 64; ++i) {
      auto timer = loop.addTimer(std::chrono::seconds((i * 37) % 97 + 1), [] {});
      timer->cancel();
    }
    auto t2 = Clock::now();
    ours += std::chrono::duration<double>(t1 - t0).count();
    floor += std::chrono::duration<double>(t2 - t1).count();
  }
  if (floor > 0) state.counters["ratio"] = ours / floor;
}
BENCHMARK(BM_BatteryQueue64Timers);

}  // namespace
