// The device data of eight simulated USB devices, each with name and type, battery and
// firmware information: the first collection of a new library (cold) and the repeated one
// whose firmware records the feature cache answers (cached).

#include <benchmark/benchmark.h>

#include <thread>

#include "CrossPlatform/vurov/Source/CVurov.h"
#include "CrossPlatform/vurov/Source/DeviceManager.h"
#include "CrossPlatform/vurov/Source/MacOS/MacOSBus.h"
#include "Platform/bluetooth/FakePairedDevices.h"
#include "Platform/hid/SimulatedBackend.h"
#include "Platform/power/FakeSystemPower.h"
#include "Platform/runloop/AsioRunLoop.h"
#include "Simulator/BatteryFeatures.h"
#include "Simulator/DeviceProfiles.h"
#include "Simulator/FirmwareInfoFeature.h"
#include "Simulator/IdentityFeatures.h"
#include "Simulator/SimulatedDevice.h"
#include "ulsclient/DeviceData.h"

namespace vurov {
namespace {

constexpr int kDevices = 8;

class EightDevices {
 public:
  EightDevices() {
    simThread_ = std::thread([this] { simLoop_.run(); });
    for (int i = 0; i < kDevices; ++i) {
      auto model = std::make_shared<sim::VextorDevice>();
      model->addFeature(sim::firmwareInfoFeature(std::make_shared<sim::FirmwareInfoState>(sim::typicalFirmware())));
      model->addFeature(sim::deviceNameTypeFeature("Corvane M" + std::to_string(i), 3));
      model->addFeature(sim::batteryLevelStatusFeature(std::make_shared<sim::Guarded<sim::Battery>>()));
      devices_.push_back(sim::SimulatedDevice::attach(
          backend_, sim::usbDevice("/sim/usb-" + std::to_string(i), static_cast<uint16_t>(0x4080 + i)), simLoop_,
          model));
    }
  }
  ~EightDevices() {
    devices_.clear();
    simLoop_.stop();
    simThread_.join();
  }

  // A facade whose manager has the HID bus over the simulated back end.
  std::unique_ptr<CVurov> facade() {
    return std::make_unique<CVurov>([this]() -> std::shared_ptr<IDeviceManager> {
      DeviceManagerServices services = DeviceManagerServices::defaults(backend_);
      services.createHidBus = [this](std::shared_ptr<IDeviceManager> manager) -> std::shared_ptr<IHardwareBus> {
        MacOSBus::Services system;
        system.power = power_;
        system.paired = paired_;
        return MacOSBus::create(std::move(manager), backend_, system);
      };
      return std::make_shared<DeviceManager>(std::move(services));
    });
  }
  // Collects until every device is listed; false when they never were.
  static bool collectAll(CVurov& facade) {
    for (int round = 0; round < 5000; ++round) {
      nlohmann::json data = nlohmann::json::object();
      uls::getVurovData(data, facade);
      if (data["corv"]["a"].size() == kDevices) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  static void end(std::unique_ptr<CVurov> facade) {
    std::weak_ptr<IDeviceManager> manager = facade->get_existing_impl();
    facade->shutdown();
    while (!manager.expired()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

 private:
  hid::SimulatedBackend backend_;
  runloop::AsioRunLoop simLoop_{runloop::AsioRunLoop::WhenIdle::kKeepRunning};
  std::thread simThread_;
  std::vector<std::unique_ptr<sim::SimulatedDevice>> devices_;
  std::shared_ptr<power::FakeSystemPower> power_ = std::make_shared<power::FakeSystemPower>();
  std::shared_ptr<bluetooth::FakePairedDevices> paired_ = std::make_shared<bluetooth::FakePairedDevices>();
};

void BM_GetVurovDataCold(benchmark::State& state) {
  EightDevices world;
  for (auto _ : state) {
    auto facade = world.facade();
    if (!EightDevices::collectAll(*facade)) state.SkipWithError("the devices were never listed");
    state.PauseTiming();
    EightDevices::end(std::move(facade));
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kDevices);
}
BENCHMARK(BM_GetVurovDataCold)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_GetVurovDataCached(benchmark::State& state) {
  EightDevices world;
  auto facade = world.facade();
  if (!EightDevices::collectAll(*facade)) state.SkipWithError("the devices were never listed");
  for (auto _ : state) {
    nlohmann::json data = nlohmann::json::object();
    uls::getVurovData(data, *facade);
    benchmark::DoNotOptimize(data);
  }
  state.SetItemsProcessed(state.iterations() * kDevices);
  EightDevices::end(std::move(facade));
}
BENCHMARK(BM_GetVurovDataCached)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vurov
