// Rewriting the pairing cache file of 64 paired Bluetooth devices after a change of the
// table (write_data through pairing_changed): the document built from the table, printed,
// written beside the old file, synced and renamed over it. The floor is writing the same
// document's bytes the same safe way (temporary file, sync, rename) without building it,
// measured in the same run; write_ratio is the bus's time per rewrite over the floor's.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "CrossPlatform/vurov/Source/PairingBus.h"
#include "CrossPlatform/vurov/Source/PrivateFile.h"
#include "testing/vurov/FakeBluetooth.h"

namespace {

using namespace vurov;

class Channel : public IHardwareDevice {
 public:
  explicit Channel(std::string path) : path_(std::move(path)) {}
  bool connected() override { return true; }
  bool open() override { return true; }
  void close() override {}
  future<void> write(std::vector<Byte>, bool) override { return make_ready_future(); }
  std::shared_ptr<IHardwareBus> bus() override { return nullptr; }
  std::string path() override { return path_; }
  int32_t pid() override { return 0xB023; }
  std::string name() override { return "Travel Mouse"; }
  future<std::string> name_async() override { return make_ready_future(std::string("Travel Mouse")); }
  BusType bus_type() override { return BusType::Bluetooth; }
  int bus_port() override { return 0; }

 private:
  const std::string path_;
};

class Beneath : public IHardwareBus {
 public:
  std::vector<std::shared_ptr<IHardwareDevice>> devices() override { return listing; }
  std::vector<std::shared_ptr<IBluetoothBus>> hides_pairing() override { return {bluetooth}; }
  std::vector<std::shared_ptr<IHardwareDevice>> listing;
  std::shared_ptr<testing::FakeBluetoothBus> bluetooth = std::make_shared<testing::FakeBluetoothBus>();
};

class Manager : public IDeviceManager {
 public:
  Manager() { share_internal_job_queue(immediate()); }
  bool config_get(ConfigItem, bool* value) override {
    *value = false;
    return true;
  }
  std::map<int32_t, PellarDevice> config_get_pellar_devices() override { return {}; }
  void sentry_event(SentryEvent::Severity, SentryEvent::Category, std::string, bool) override {}
  void report_unreported_error(const char*) override {}
};

void BM_WriteDataOf64PairedDevices(benchmark::State& state) {
  char folder[] = "/tmp/corv-paired-bench-XXXXXX";
  const std::string dir = std::string(mkdtemp(folder)) + "/";
  auto beneath = std::make_shared<Beneath>();
  for (int i = 0; i < 64; ++i) {
    const std::string path = "/sys/devices/virtual/misc/uhid/0005:" + std::to_string(1000 + i) + ":B023.0001";
    auto object = std::make_shared<testing::FakeBluetoothDevice>("bt:" + std::to_string(i), BusType::Bluetooth);
    object->setPaired("hci0", true);
    beneath->bluetooth->pair(path, object);
    beneath->listing.push_back(std::make_shared<Channel>(path));
  }
  auto bus = std::make_shared<PairingBus>(std::make_shared<Manager>(), beneath);
  bus->devices();
  bus->persistent_data_directory(dir);
  std::ifstream in(dir + "paired.xml");
  const std::string document((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  double ours = 0, floor = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    bus->pairing_changed();
    ours += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    if (!write_private_file(dir + "floor.xml", document)) state.SkipWithError("the floor could not write");
    floor += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["write_us"] = ours / n;
  state.counters["floor_us"] = floor / n;
  state.counters["write_ratio"] = ours / floor;
  state.counters["bytes"] = static_cast<double>(document.size());
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_WriteDataOf64PairedDevices)->Unit(benchmark::kMicrosecond);

}  // namespace
