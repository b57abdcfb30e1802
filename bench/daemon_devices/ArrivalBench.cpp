// A device plugged with every answer 8 ms late: the time from its plug to the end of the
// first setup round of its device object, through the library and the agent's device
// manager; beside it, in the same run, one request's round trip to the same device (the
// floor), and the ratio of the two as a counter.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "CrossPlatform/vurov/Source/CVurov.h"
#include "CrossPlatform/vurov/Source/DeviceManager.h"
#include "CrossPlatform/vurov/Source/MacOS/MacOSBus.h"
#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/devices/QBDeviceFactory.h"
#include "Mac/Daemon/devices/QBDeviceIoManager.h"
#include "Mac/Daemon/devices/QBFeatureImplementationFactory.h"
#include "Platform/bluetooth/FakePairedDevices.h"
#include "Platform/hid/SimulatedBackend.h"
#include "Platform/power/FakeSystemPower.h"
#include "Platform/runloop/AsioRunLoop.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "Simulator/DeviceProfiles.h"
#include "Simulator/FirmwareInfoFeature.h"
#include "Simulator/SimulatedDevice.h"
#include "Simulator/WirelessStatusFeature.h"

namespace {

std::atomic<int> gSetups{0};

// Counts the setup rounds of every device object.
class SetupCounter : public QBFeatureImplementationProtocol {
 public:
  static constexpr int kFeatureID = 0x7E02;
  explicit SetupCounter(QBDravikDevice&) {}
  static bool isFeatureSupportedForDravikDevice(QBDravikDevice&) { return true; }
  int featureID() const override { return kFeatureID; }
  const char* className() const override { return "SetupCounter"; }
  void onDeviceRemoved() override {}
  void setupDevicePidDictContext(const plist::Dictionary&, const plist::Dictionary&, int) override {}
  void postSetupDevicePidDictContext(const plist::Dictionary&, const plist::Dictionary&, int) override { ++gSetups; }
  void onConnected(bool) override {}
  void onDisconnected() override {}
  std::optional<plist::Dictionary> defaultFeatureSettings(const plist::Dictionary*) override { return std::nullopt; }
};

void ArrivalToFirstSetupAt8ms(benchmark::State& state) {
  hid::SimulatedBackend backend;
  vurov::MacOSAbstractionLayer::SetAbstractionLayerImpl(&backend);
  runloop::AsioRunLoop simLoop{runloop::AsioRunLoop::WhenIdle::kKeepRunning};
  std::thread simThread([&] { simLoop.run(); });
  runloop::ManualRunLoop mainLoop;
  runloop::RunLoop::setMain(&mainLoop);
  char pattern[] = "/tmp/corvane-arrival-bench-XXXXXX";
  const std::filesystem::path folder = mkdtemp(pattern);
  {
    QBSettingsManager::Configuration config;
    config.settingsFolder = folder / "settings";
    config.root = folder / "root";
    config.bundleVersion = "1.0";
    config.hostName = [] { return std::string("bench"); };
    config.deviceFactory = std::make_shared<QBDeviceFactory>();
    QBSettingsManager::installInstance(std::make_unique<QBSettingsManager>(std::move(config)));
  }
  QBFeatureImplementationFactory::sharedInstance().registerFeatureImplementationClassForFeature(
      QBFeatureImplementationClass::of<SetupCounter>("SetupCounter"), SetupCounter::kFeatureID);
  auto power = std::make_shared<power::FakeSystemPower>();
  auto paired = std::make_shared<bluetooth::FakePairedDevices>();
  defaults::UserDefaults userDefaults("com.corvane.bench", folder / "defaults");
  {
    vurov::CVurov facade([&]() -> std::shared_ptr<vurov::IDeviceManager> {
      vurov::DeviceManagerServices services = vurov::DeviceManagerServices::defaults();
      services.createHidBus = [&](std::shared_ptr<vurov::IDeviceManager> manager) -> std::shared_ptr<vurov::IHardwareBus> {
        vurov::MacOSBus::Services system;
        system.power = power;
        system.paired = paired;
        return vurov::MacOSBus::create(std::move(manager), system);
      };
      return std::make_shared<vurov::DeviceManager>(std::move(services));
    });
    QBDeviceIoManager::Configuration configuration;
    configuration.facade = &facade;
    configuration.persistentDataDirectory = folder / "featurecache";
    configuration.userDefaults = &userDefaults;
    configuration.ambrelFile = folder / "none.plist";
    configuration.updatesFolder = folder / "none";
    auto manager = QBDeviceIoManager::create(configuration);

    auto model = std::make_shared<sim::VextorDevice>();
    model->addFeature(sim::firmwareInfoFeature(std::make_shared<sim::FirmwareInfoState>(sim::typicalFirmware())));
    model->addFeature(sim::wirelessStatusFeature());
    auto runMainUntil = [&](auto done) {
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!done() && std::chrono::steady_clock::now() < end)
        if (mainLoop.runOnce() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
      return done();
    };
    double arrivalSeconds = 0, floorSeconds = 0;
    int n = 0;
    for (auto _ : state) {
      const int before = gSetups;
      const auto start = std::chrono::steady_clock::now();
      const std::string path = "/sim/bench-" + std::to_string(n++);
      auto simulated = sim::SimulatedDevice::attach(backend, sim::usbDevice(path, 0x4082), simLoop, model);
      simulated->setLatency(std::chrono::milliseconds(8));
      if (!runMainUntil([&] { return gSetups > before; })) state.SkipWithError("no setup round");
      const auto arrived = std::chrono::steady_clock::now();
      state.PauseTiming();
      arrivalSeconds += std::chrono::duration<double>(arrived - start).count();
      // The floor: one request (root feature, GetFeature of 0x0003) to the same device.
      if (!manager->deviceObjects().empty()) {
        auto device = manager->deviceObjects().front()->internalDevicePtr();
        std::vector<vurov::Byte> response;
        const auto asked = std::chrono::steady_clock::now();
        device->sendSynchronousCommand({0x10, 0xFF, 0x00, 0x01, 0x00, 0x03, 0x00}, response, vurov::Cached::No, {});
        floorSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
      }
      backend.detach(path);
      runMainUntil([&] { return manager->deviceObjects().empty(); });
      simulated.reset();
      state.ResumeTiming();
    }
    if (floorSeconds > 0) state.counters["round_trips"] = arrivalSeconds / floorSeconds;
    for (const auto& object : QBDravikDevice::allInstances()) object->onDeviceRemoved();
    manager.reset();
    std::weak_ptr<vurov::IDeviceManager> library = facade.get_existing_impl();
    facade.shutdown();
    while (!library.expired()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    mainLoop.runUntilIdle();
  }
  QBFeatureImplementationFactory::sharedInstance().unregisterFeature(SetupCounter::kFeatureID);
  QBSettingsManager::installInstance(nullptr);
  runloop::RunLoop::setMain(nullptr);
  simLoop.stop();
  simThread.join();
  vurov::MacOSAbstractionLayer::SetAbstractionLayerImpl(nullptr);
  std::filesystem::remove_all(folder);
}
BENCHMARK(ArrivalToFirstSetupAt8ms)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
