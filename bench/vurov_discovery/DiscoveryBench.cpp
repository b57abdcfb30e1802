// Wall time of a device object's discovery of one feature over the HID layer and the
// simulator at 8 ms simulated round trips: the first discovery (7 round trips for a firmware
// whose active entity is the first) against a cached one (the firmware check only: 3).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <thread>

#include "CrossPlatform/vurov/Source/Device.h"
#include "CrossPlatform/vurov/Source/MacOS/tests/BusFixture.h"
#include "Simulator/FirmwareInfoFeature.h"

namespace {

using namespace vurov;
using namespace vurov::testing;

constexpr unsigned kFeature = 0x1B04;

// The HID bus on the simulated back end with one simulated device at 8 ms round trips.
class Rig {
 public:
  Rig() {
    simThread_ = std::thread([this] { simLoop_.run(); });
    manager_ = std::make_shared<FakeDeviceManager>();
    services_.power = std::make_shared<power::FakeSystemPower>();
    services_.paired = std::make_shared<bluetooth::FakePairedDevices>();
    auto model = std::make_shared<sim::VextorDevice>();
    model->addFeature(sim::firmwareInfoFeature(std::make_shared<sim::FirmwareInfoState>(sim::typicalFirmware())));
    model->addFeature(sim::VextorFeature{kFeature, 0, 0, {}});
    simulated_ = sim::SimulatedDevice::attach(backend_, sim::usbDevice("sim:usb-1", 0xC33A), simLoop_, model);
    simulated_->setLatency(std::chrono::milliseconds(8));
    bus_ = MacOSBus::create(manager_, backend_, services_);
    char pattern[] = "/tmp/corvane-discovery-bench-XXXXXX";
    dir_ = std::string(mkdtemp(pattern)) + "/";
  }
  ~Rig() {
    bus_.reset();
    manager_.reset();
    simLoop_.stop();
    simThread_.join();
    simulated_.reset();
    std::filesystem::remove_all(dir_);
  }

  // Discovers the feature on a new device object; with `cached`, reading the cache file.
  void discover(bool cached, bool write = false) {
    std::shared_ptr<IHardwareDevice> hw;
    for (const auto& d : bus_->devices()) hw = d;
    auto device = Device::CreateDevice(manager_, hw, 0xB);
    if (cached) device->persistent_data_directory(dir_);
    benchmark::DoNotOptimize(device->feature_by_id(kFeature));
    if (write) device->perform_cache_write();
    device->uninitDevice();
  }

 private:
  hid::SimulatedBackend backend_;
  runloop::AsioRunLoop simLoop_{runloop::AsioRunLoop::WhenIdle::kKeepRunning};
  std::thread simThread_;
  std::unique_ptr<sim::SimulatedDevice> simulated_;
  MacOSBus::Services services_;
  std::shared_ptr<FakeDeviceManager> manager_;
  std::shared_ptr<MacOSBus> bus_;
  std::string dir_;
};

void BM_DiscoveryFirst(benchmark::State& state) {
  Rig rig;
  for (auto _ : state) rig.discover(false);
}
BENCHMARK(BM_DiscoveryFirst)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_DiscoveryCached(benchmark::State& state) {
  Rig rig;
  rig.discover(true, true);  // writes the cache file
  for (auto _ : state) rig.discover(true);
}
BENCHMARK(BM_DiscoveryCached)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
