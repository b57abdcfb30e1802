// A diverted button's press from the simulated device's report to the subscriber's
// callback, over the HID layer: the simulator's loop writes the report, the HID bus's
// thread reads it and the special keys feature decodes it, and the subscriber's own
// executor runs the callback. The floor makes the same thread hand-offs without the
// library: a block performed on the same simulator loop writes the report into a socket
// pair, a second run loop reads it, and a plain worker thread runs the callback. Each
// iteration measures one of each; p50 and p99 of both and their ratios are reported.

#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "CrossPlatform/vurov/Source/Device.h"
#include "CrossPlatform/vurov/Source/Feature1B04DivertedControls.h"
#include "CrossPlatform/vurov/Source/JobQueue.h"
#include "CrossPlatform/vurov/Source/MacOS/MacOSBus.h"
#include "CrossPlatform/vurov/Source/MacOS/tests/BusFixture.h"
#include "Platform/hid/SimulatedBackend.h"
#include "Platform/runloop/AsioRunLoop.h"
#include "Simulator/ConfigChangeFeature.h"
#include "Simulator/DeviceProfiles.h"
#include "Simulator/FirmwareInfoFeature.h"
#include "Simulator/SimulatedDevice.h"
#include "Simulator/DivertedControlsFeature.h"
#include "bench/support/LatencyPercentiles.h"

namespace {

using Clock = std::chrono::steady_clock;
using Keys = vurov::IIFeature1B04SpecialKeys;

// Hands the time of the callback to the measuring thread.
class Arrival {
 public:
  void arrived() {
    const auto now = Clock::now();
    std::lock_guard lock(mutex_);
    at_ = now;
    done_ = true;
    cv_.notify_one();
  }
  Clock::time_point wait() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return done_; });
    done_ = false;
    return at_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool done_ = false;
  Clock::time_point at_;
};

class Pressed : public vurov::Subscriber<Keys::KeyReport> {
 public:
  void onKeyChange(const std::vector<unsigned>&) override { arrival.arrived(); }
  Arrival arrival;
};

// The floor's worker: one thread taking callbacks from a queue.
class Worker {
 public:
  Worker() : thread_([this] { loop(); }) {}
  ~Worker() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    cv_.notify_one();
    thread_.join();
  }
  void post(std::function<void()> f) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(f));
    }
    cv_.notify_one();
  }

 private:
  void loop() {
    for (;;) {
      std::function<void()> f;
      {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return stop_ || !queue_.empty(); });
        if (stop_ && queue_.empty()) return;
        f = std::move(queue_.front());
        queue_.pop_front();
      }
      f();
    }
  }
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
  bool stop_ = false;
  std::thread thread_;
};

void BM_DivertedButtonToCallback(benchmark::State& state) {
  hid::SimulatedBackend backend;
  runloop::AsioRunLoop simLoop{runloop::AsioRunLoop::WhenIdle::kKeepRunning};
  std::thread simThread([&] { simLoop.run(); });
  char folder[] = "/tmp/corvane-keys-bench-XXXXXX";
  if (!mkdtemp(folder)) std::abort();

  auto model = std::make_shared<sim::VextorDevice>();
  model->addFeature(sim::firmwareInfoFeature(std::make_shared<sim::FirmwareInfoState>(sim::typicalFirmware()), 1));
  model->addFeature(sim::configChangeFeature(std::make_shared<sim::CookieStore>()));
  auto keysState = std::make_shared<sim::SpecialKeysState>(sim::typicalMouseControls());
  model->addFeature(sim::specialKeysFeature(keysState));
  auto simulated = sim::SimulatedDevice::attach(backend, sim::usbDevice("sim:bench", 0xC33A), simLoop, model);

  auto manager = std::make_shared<vurov::testing::FakeDeviceManager>();
  vurov::MacOSBus::Services services;
  services.power = std::make_shared<power::FakeSystemPower>();
  services.paired = std::make_shared<bluetooth::FakePairedDevices>();
  auto bus = vurov::MacOSBus::create(manager, backend, services);
  std::shared_ptr<vurov::IHardwareDevice> hardware;
  while (!hardware) {
    for (const auto& d : bus->devices())
      if (d->path() == "sim:bench") hardware = d;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  auto device = vurov::Device::CreateDevice(manager, hardware, 0xB);
  device->persistent_data_directory(std::string(folder) + "/");
  auto keys = std::dynamic_pointer_cast<vurov::IFeature1B04SpecialKeys>(device->feature_by_id(0x1B04));
  if (!keys || !keys->SetCtrlIdReporting(0xC3, 0x03, 0, 0)) {
    state.SkipWithError("the simulated device's special keys did not answer");
    return;
  }
  vurov::job_queue subscriberQueue("subscriber", vurov::job_queue_type::nonblocking, 1);
  Pressed pressed;
  pressed.subscribe(std::shared_ptr<vurov::Producer<Keys::KeyReport>>(keys),
                    vurov::safe_executor(subscriberQueue.get_executor_impl()));
  const sim::Bytes press = sim::specialKeysReports(*model, keysState->press(0xC3)).at(0);
  const sim::Bytes release = sim::specialKeysReports(*model, keysState->release(0xC3)).at(0);

  // The floor: the same loop writes into a socket pair that a second loop reads.
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair) != 0) std::abort();
  runloop::AsioRunLoop readLoop{runloop::AsioRunLoop::WhenIdle::kKeepRunning};
  Worker worker;
  Arrival floorArrival;
  auto readSource = readLoop.addFd(pair[1], runloop::kReadable, [&](unsigned) {
    uint8_t report[64];
    const ssize_t n = ::read(pair[1], report, sizeof report);
    if (n > 0) worker.post([&] { floorArrival.arrived(); });
  });
  std::thread readThread([&] { readLoop.run(); });

  std::vector<double> library, floor;
  for (auto _ : state) {
    auto sent = Clock::now();
    simulated->send(press);
    library.push_back(std::chrono::duration<double, std::micro>(pressed.arrival.wait() - sent).count());
    simulated->send(release);
    pressed.arrival.wait();  // the release is through before the floor's turn

    sent = Clock::now();
    simLoop.perform([&] { (void)!::write(pair[0], press.data(), press.size()); });
    floor.push_back(std::chrono::duration<double, std::micro>(floorArrival.wait() - sent).count());
  }
  corv::bench::reportAgainstFloor(state, library, floor);

  readSource->cancel();
  readLoop.stop();
  readThread.join();
  ::close(pair[0]);
  ::close(pair[1]);
  pressed.unsubscribe(std::shared_ptr<vurov::Producer<Keys::KeyReport>>(keys));
  subscriberQueue.stop();
  keys.reset();
  device->uninitDevice();
  std::weak_ptr<vurov::Device> ending = device;
  device.reset();
  while (!ending.expired()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  hardware.reset();
  std::weak_ptr<vurov::MacOSBus> busEnding = bus;
  bus.reset();
  while (!busEnding.expired()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  manager.reset();
  simLoop.stop();
  simThread.join();
  simulated.reset();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_DivertedButtonToCallback)->Iterations(2000)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
