// Round trip of a root ping from the host's write to the answer read on the device
// thread, against a simulated device served on a loop thread of its own.
// Reports p50 and p99 of the round trip in microseconds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "CrossPlatform/vurov/Source/MacOS/HidDeviceThread.h"
#include "Platform/runloop/AsioRunLoop.h"
#include "Simulator/DeviceProfiles.h"
#include "Simulator/SimulatedDevice.h"

namespace {

struct Answers {
  std::mutex mutex;
  std::condition_variable arrived;
  int last = -1;
};

void BM_PingRoundTrip(benchmark::State& state) {
  hid::SimulatedBackend backend;
  runloop::AsioRunLoop simLoop(runloop::AsioRunLoop::WhenIdle::kKeepRunning);
  auto info = sim::usbDevice("sim:bench", 0xC33A);
  auto device = sim::SimulatedDevice::attach(backend, info, simLoop, std::make_shared<sim::VextorDevice>());
  std::thread simThread([&] { simLoop.run(); });

  Answers answers;
  vurov::HidDeviceThread::Callbacks callbacks;
  callbacks.report = [&](std::span<const uint8_t> r) {
    if (r.size() < 7 || r[2] != 0x00) return;
    std::lock_guard lock(answers.mutex);
    answers.last = r[6];
    answers.arrived.notify_one();
  };
  auto thread = vurov::HidDeviceThread::start([&] { return backend.open(info); }, callbacks);
  auto channel = thread->channel();

  std::vector<double> micros;
  uint8_t ping = 0x10;
  for (auto _ : state) {
    ping = static_cast<uint8_t>(ping == 0xFF ? 0x10 : ping + 1);
    const std::vector<uint8_t> request = {0x10, 0xFF, 0x00, 0x1A, 0x00, 0x00, ping};
    auto start = std::chrono::steady_clock::now();
    if (channel->writeReport(request) != hid::IoResult::Success) {
      state.SkipWithError("write failed");
      break;
    }
    std::unique_lock lock(answers.mutex);
    if (!answers.arrived.wait_for(lock, std::chrono::seconds(5), [&] { return answers.last == ping; })) {
      state.SkipWithError("no answer");
      break;
    }
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  if (!micros.empty()) {
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
  }
  thread->stop();
  simLoop.stop();
  simThread.join();
  device.reset();
}
BENCHMARK(BM_PingRoundTrip)->UseRealTime();

}  // namespace
