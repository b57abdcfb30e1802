#pragma once
// A device object of the device library over the HID layer, served by the simulator on a
// run loop of its own, for the feature benchmarks: the simulated device has firmware
// information, the configuration cookie and the features the benchmark gives it; its
// feature cache lives in a temporary folder that goes with it.

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CrossPlatform/vurov/Source/Device.h"
#include "CrossPlatform/vurov/Source/MacOS/MacOSBus.h"
#include "CrossPlatform/vurov/Source/MacOS/tests/BusFixture.h"
#include "Platform/hid/SimulatedBackend.h"
#include "Platform/runloop/AsioRunLoop.h"
#include "Simulator/ConfigChangeFeature.h"
#include "Simulator/DeviceProfiles.h"
#include "Simulator/FirmwareInfoFeature.h"
#include "Simulator/SimulatedDevice.h"

namespace corv::bench {

class SimulatedFeatureDevice {
 public:
  explicit SimulatedFeatureDevice(std::vector<sim::VextorFeature> features) {
    simThread_ = std::thread([this] { simLoop.run(); });
    if (!mkdtemp(folder_)) std::abort();
    model = std::make_shared<sim::VextorDevice>();
    model->addFeature(sim::firmwareInfoFeature(std::make_shared<sim::FirmwareInfoState>(sim::typicalFirmware()), 1));
    model->addFeature(sim::configChangeFeature(std::make_shared<sim::CookieStore>()));
    for (auto& f : features) model->addFeature(std::move(f));
    simulated = sim::SimulatedDevice::attach(backend_, sim::usbDevice("sim:bench", 0xC33A), simLoop, model);
    manager_ = std::make_shared<vurov::testing::FakeDeviceManager>();
    vurov::MacOSBus::Services services;
    services.power = std::make_shared<power::FakeSystemPower>();
    services.paired = std::make_shared<bluetooth::FakePairedDevices>();
    bus_ = vurov::MacOSBus::create(manager_, backend_, services);
    while (!hardware_) {
      for (const auto& d : bus_->devices())
        if (d->path() == "sim:bench") hardware_ = d;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    open();
  }

  ~SimulatedFeatureDevice() {
    close();
    hardware_.reset();
    std::weak_ptr<vurov::MacOSBus> busEnding = bus_;
    bus_.reset();
    while (!busEnding.expired()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    manager_.reset();
    simLoop.stop();
    simThread_.join();
    simulated.reset();
    std::filesystem::remove_all(folder_);
  }

  SimulatedFeatureDevice(const SimulatedFeatureDevice&) = delete;
  SimulatedFeatureDevice& operator=(const SimulatedFeatureDevice&) = delete;

  // A new device object over the same device (the last one ended), reading the feature
  // cache that earlier objects wrote, or none.
  void reopen(bool withoutCache = false) {
    close();
    if (withoutCache) {
      for (const auto& entry : std::filesystem::directory_iterator(folder_)) std::filesystem::remove_all(entry.path());
    }
    open();
  }
  // Writes the device object's feature cache.
  void writeCache() { device->perform_cache_write(); }

  runloop::AsioRunLoop simLoop{runloop::AsioRunLoop::WhenIdle::kKeepRunning};
  std::shared_ptr<sim::VextorDevice> model;
  std::unique_ptr<sim::SimulatedDevice> simulated;
  std::shared_ptr<vurov::Device> device;

 private:
  void open() {
    device = vurov::Device::CreateDevice(manager_, hardware_, 0xB);
    device->persistent_data_directory(std::string(folder_) + "/");
  }
  void close() {
    if (!device) return;
    device->uninitDevice();
    std::weak_ptr<vurov::Device> ending = device;
    device.reset();
    while (!ending.expired()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  hid::SimulatedBackend backend_;
  std::thread simThread_;
  char folder_[40] = "/tmp/corvane-feature-bench-XXXXXX";
  std::shared_ptr<vurov::testing::FakeDeviceManager> manager_;
  std::shared_ptr<vurov::MacOSBus> bus_;
  std::shared_ptr<vurov::IHardwareDevice> hardware_;
};

}  // namespace corv::bench
