#pragma once
// The agent's device layer as the benchmarks run it: the simulated HID back end serving
// the simulated devices on a thread of its own, the library with the HID bus over fake
// power and paired-device services, the settings store in a temporary folder and the
// agent's device manager on a main loop the benchmark runs by hand.

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "CrossPlatform/vurov/Source/CVurov.h"
#include "CrossPlatform/vurov/Source/DeviceManager.h"
#include "CrossPlatform/vurov/Source/MacOS/MacOSBus.h"
#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/devices/QBDeviceFactory.h"
#include "Mac/Daemon/devices/QBDeviceIoManager.h"
#include "Mac/Daemon/devices/tests/TestDeviceWiring.h"
#include "Mac/Daemon/devices/tests/DeviceSettingsStore.h"
#include "Platform/bluetooth/FakePairedDevices.h"
#include "Platform/hid/SimulatedBackend.h"
#include "Platform/power/FakeSystemPower.h"
#include "Platform/runloop/AsioRunLoop.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace bench_devices {

struct SimulatedAgent {
  // First in, last out: the settings and the folder outlive the rest.
  // The live objects of the manager's device objects, which the store's device classes answer from.
  std::shared_ptr<LiveDeviceObjects> liveObjects = std::make_shared<LiveDeviceObjects>();
  agent_testing::TemporarySettingsStore store{
      [this](QBSettingsManager::Configuration& config) { agent_testing::withAgentDeviceClasses(config, liveObjects); }};
  std::filesystem::path folder = store.folder();
  // The classes the device objects make their implementations from: the features' built-in
  // classes, and those a benchmark registers.
  QBFeatureImplementationFactory featureClasses{builtInFeatureClasses()};
  hid::SimulatedBackend backend;
  runloop::AsioRunLoop simLoop{runloop::AsioRunLoop::WhenIdle::kKeepRunning};
  std::thread simThread;
  runloop::ManualRunLoop mainLoop;
  std::shared_ptr<power::FakeSystemPower> power = std::make_shared<power::FakeSystemPower>();
  std::shared_ptr<bluetooth::FakePairedDevices> paired = std::make_shared<bluetooth::FakePairedDevices>();
  std::unique_ptr<defaults::UserDefaults> userDefaults;
  std::unique_ptr<vurov::CVurov> facade;
  std::shared_ptr<QBDeviceIoManager> manager;

  SimulatedAgent() {
    simThread = std::thread([this] { simLoop.run(); });
    runloop::RunLoop::setMain(&mainLoop);
    userDefaults = std::make_unique<defaults::UserDefaults>("com.corvane.bench", folder / "defaults");
    facade = std::make_unique<vurov::CVurov>([this]() -> std::shared_ptr<vurov::IDeviceManager> {
      vurov::DeviceManagerServices services = vurov::DeviceManagerServices::defaults(backend);
      services.createHidBus = [this](std::shared_ptr<vurov::IDeviceManager> library) -> std::shared_ptr<vurov::IHardwareBus> {
        vurov::MacOSBus::Services system;
        system.power = power;
        system.paired = paired;
        return vurov::MacOSBus::create(std::move(library), backend, system);
      };
      return std::make_shared<vurov::DeviceManager>(std::move(services));
    });
    agent_testing::TestObjectExtras extras;
    extras.liveObjects = liveObjects;
    extras.featureClasses = &featureClasses;
    // The device objects' services run on the loop the benchmark drives.
    QBDeviceIoManager::Configuration configuration(
        agent_testing::testWiring(*store, std::move(extras),
                                  std::make_shared<agent_testing::TestFeatureServices>(mainLoop)),
        *userDefaults);
    configuration.facade = facade.get();
    configuration.persistentDataDirectory = folder / "featurecache";
    configuration.ambrelFile = folder / "none.plist";
    configuration.updatesFolder = folder / "none";
    manager = QBDeviceIoManager::create(configuration);
  }
  ~SimulatedAgent() {
    for (const auto& object : liveObjects->all()) object->onDeviceRemoved();
    manager.reset();
    std::weak_ptr<vurov::IDeviceManager> library = facade->get_existing_impl();
    facade->shutdown();
    while (!library.expired()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    mainLoop.runUntilIdle();
    facade.reset();
    runloop::RunLoop::setMain(nullptr);
    simLoop.stop();
    simThread.join();
  }
  template <class Done>
  bool runMainUntil(Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < end)
      if (mainLoop.runOnce() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    return done();
  }
};

}  // namespace bench_devices
