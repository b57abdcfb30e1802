// A receiver with six paired devices behind the HID bus on the simulated back end, every
// answer of the receiver 8 ms late: from its plug until the last of its devices is
// configured. Each device is taken in as the agent does it when it arrives (its feature
// list), then its first settings write runs the configuration handshake (the receiver's
// software-present bit, the device's cookie). Besides the time per plug, the counters give
// each device's time from its arrival to its configuration (mean and longest).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "CrossPlatform/vurov/Source/CVurov.h"
#include "CrossPlatform/vurov/Source/Device.h"
#include "CrossPlatform/vurov/Source/DeviceManager.h"
#include "CrossPlatform/vurov/Source/MacOS/MacOSBus.h"
#include "CrossPlatform/vurov/Source/WeakExecutor.h"
#include "CrossPlatform/vurov/tests/ManagerTestDoubles.h"
#include "Platform/bluetooth/FakePairedDevices.h"
#include "Platform/hid/SimulatedBackend.h"
#include "Platform/power/FakeSystemPower.h"
#include "Platform/runloop/AsioRunLoop.h"
#include "Simulator/ConfigChangeFeature.h"
#include "Simulator/FirmwareInfoFeature.h"
#include "Simulator/SimulatedReceiver.h"
#include "Simulator/SimulatedReceiverLink.h"

namespace vurov::manager_testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned kDevices = 6;
constexpr uint16_t kFirstPid = 0x4080;
constexpr unsigned kSpecialKeys = 0x1B04;

// Takes each arriving paired device in and configures it, on the library's thread pool
// (waiting there is allowed), and notes when each arrived and when it was configured.
class ConfiguringAgent : public Subscriber<IIDeviceManager::ArrivalRemoval> {
 public:
  explicit ConfiguringAgent(std::shared_ptr<Journal> journal)
      : journal_(std::move(journal)), token_(std::make_shared<int>(0)) {}
  ~ConfiguringAgent() override { token_.reset(); }
  safe_executor executor() { return weak_executor(thread_pool(), token_); }

  void onDeviceArrival(std::shared_ptr<IDevice> arrived) override {
    const auto arrival = Clock::now();
    auto device = std::dynamic_pointer_cast<Device>(arrived);
    if (!device || device->pid() < kFirstPid || device->pid() >= kFirstPid + kDevices) return;
    device->features();
    auto setter = std::dynamic_pointer_cast<Feature>(device->feature_by_id(kSpecialKeys));
    const bool configured = setter && setter->set_configured();
    {
      std::lock_guard lock(mutex_);
      latencies_[device->pid()] = Clock::now() - arrival;
    }
    journal_->add((configured ? "configured " : "failed ") + productIdText(device->pid()));
  }
  void onDeviceRemoval(std::shared_ptr<IDevice>) override {}

  std::vector<Clock::duration> takeLatencies() {
    std::lock_guard lock(mutex_);
    std::vector<Clock::duration> out;
    for (const auto& [pid, latency] : latencies_) out.push_back(latency);
    latencies_.clear();
    return out;
  }

 private:
  std::shared_ptr<Journal> journal_;
  std::shared_ptr<int> token_;
  std::mutex mutex_;
  std::map<uint32_t, Clock::duration> latencies_;
};

void BM_ReceiverWithSixDevicesAt8msToLastConfigured(benchmark::State& state) {
  hid::SimulatedBackend backend;
  runloop::AsioRunLoop simLoop{runloop::AsioRunLoop::WhenIdle::kKeepRunning};
  std::thread simThread([&] { simLoop.run(); });
  auto power = std::make_shared<power::FakeSystemPower>();
  auto paired = std::make_shared<bluetooth::FakePairedDevices>();
  auto journal = std::make_shared<Journal>();
  double latencySum = 0;
  double latencyMax = 0;
  size_t latencyCount = 0;
  {
    CVurov facade([&]() -> std::shared_ptr<IDeviceManager> {
      DeviceManagerServices services = DeviceManagerServices::defaults(backend);
      services.createHidBus = [&](std::shared_ptr<IDeviceManager> manager) -> std::shared_ptr<IHardwareBus> {
        MacOSBus::Services system;
        system.power = power;
        system.paired = paired;
        return MacOSBus::create(std::move(manager), backend, system);
      };
      return std::make_shared<DeviceManager>(std::move(services));
    });
    for (ConfigItem item : {ConfigItem::Tavrin, ConfigItem::Bluetooth, ConfigItem::Ble, ConfigItem::Usb})
      facade.config_set(item, true);
    ManagerEvents events(journal, true);
    events.subscribeArrivals(facade);
    ConfiguringAgent agent(journal);
    agent.subscribe(std::shared_ptr<Producer<IIDeviceManager::ArrivalRemoval>>(facade), agent.executor());
    facade.devices();

    auto receiver = std::make_shared<sim::SimulatedReceiver>(kDevices);
    std::vector<std::shared_ptr<sim::CookieStore>> cookies;
    for (unsigned slot = 0; slot < kDevices; ++slot) {
      sim::SimulatedReceiver::PairedDevice device;
      device.productId = static_cast<uint16_t>(kFirstPid + slot);
      device.name = "Paired";
      device.device = std::make_shared<sim::VextorDevice>();
      device.device->addFeature(
          sim::firmwareInfoFeature(std::make_shared<sim::FirmwareInfoState>(sim::typicalFirmware()), 1));
      cookies.push_back(std::make_shared<sim::CookieStore>());
      device.device->addFeature(sim::configChangeFeature(cookies.back()));
      device.device->addFeature(sim::VextorFeature{kSpecialKeys, 0, 0, {}});
      receiver->pair(slot, device);
    }
    for (auto _ : state) {
      journal->clear();
      auto link = sim::SimulatedReceiverLink::attach(backend, sim::receiverInfo("sim:receiver", 0xC52B), simLoop, receiver);
      link->setLatency(std::chrono::milliseconds(8));
      for (unsigned slot = 0; slot < kDevices; ++slot) {
        if (!journal->waitFor("configured " + productIdText(kFirstPid + slot))) {
          state.SkipWithError("a device was not configured");
          break;
        }
      }
      state.PauseTiming();
      for (const auto& latency : agent.takeLatencies()) {
        const double ms = std::chrono::duration<double, std::milli>(latency).count();
        latencySum += ms;
        latencyMax = std::max(latencyMax, ms);
        ++latencyCount;
      }
      backend.detach("sim:receiver");
      journal->waitFor("removal 0xc52b");
      link.reset();
      // Every plug finds the devices and the receiver as they came out of the box.
      for (const auto& store : cookies) store->forget();
      receiver->foreignRegisterZeroWrite(0x00, 0x00, 0x00);
      state.ResumeTiming();
    }
    std::weak_ptr<IDeviceManager> manager = facade.get_existing_impl();
    facade.shutdown();
    while (!manager.expired()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  simLoop.stop();
  simThread.join();
  if (latencyCount > 0) {
    state.counters["arrival_to_configured_ms_mean"] = latencySum / static_cast<double>(latencyCount);
    state.counters["arrival_to_configured_ms_max"] = latencyMax;
  }
}
BENCHMARK(BM_ReceiverWithSixDevicesAt8msToLastConfigured)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace vurov::manager_testing
