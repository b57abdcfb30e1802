#pragma once
// Legacy Bluetooth devices of the simulator served to other processes through a device
// folder (CORV_SIM_HID_DIR, Simulator/README.md): per device its descriptor "<name>.json",
// then its listening socket "<name>.sock". Every process of the suite that watches the
// folder connects; each connection is served by its own simulated device over the model's
// one Vextor 2.0 side, and the device's own reports go to every connection, as a hidraw
// node's input reaches each of its openers. A connection whose reader falls behind until its
// queue is full drops the reports it has no room for; refused() counts them, so that a test
// holds every process to reading what it connected to. Runs on a loop thread of its own.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/hid/UniqueFd.h"
#include "Platform/runloop/AsioRunLoop.h"
#include "Simulator/SimulatedDevice.h"
#include "Simulator/legacy/LegacyBluetoothModels.h"

namespace driverhost::testing {

class LegacyDeviceFolder {
 private:
  template <typename F>
  auto onLoop(F&& work) -> decltype(work()) {
    std::packaged_task<decltype(work())()> task(std::forward<F>(work));
    auto result = task.get_future();
    loop_.perform([&task] { task(); });
    return result.get();
  }

 public:
  explicit LegacyDeviceFolder(std::string folder) : folder_(std::move(folder)) {
    thread_ = std::thread([this] { loop_.run(); });
  }
  ~LegacyDeviceFolder() {
    onLoop([this] { devices_.clear(); });
    loop_.stop();
    thread_.join();
  }
  LegacyDeviceFolder(const LegacyDeviceFolder&) = delete;
  LegacyDeviceFolder& operator=(const LegacyDeviceFolder&) = delete;

  // Serves `model` as `name` with the device path `path` (whose last part is its hid id)
  // and its Vextor 2.0 side `vextor`. False when its files cannot be made.
  bool serve(const std::string& name, const std::string& path, sim::legacy::BluetoothModel model,
             std::shared_ptr<sim::VextorDevice> vextor) {
    return onLoop([&] { return start(name, path, model, std::move(vextor)); });
  }
  // A report of the device's own, to every connection.
  void send(const std::string& name, sim::Bytes report) {
    onLoop([&] {
      const auto found = devices_.find(name);
      if (found == devices_.end()) return;
      for (auto& connection : found->second->connections)
        if (connection->connected()) connection->send(report);
    });
  }
  // The connections the device has taken so far.
  size_t connections(const std::string& name) {
    return onLoop([&] {
      const auto found = devices_.find(name);
      return found == devices_.end() ? size_t{0} : found->second->connections.size();
    });
  }
  // The connections still open (the peers on the device's socket).
  size_t peers(const std::string& name) {
    return onLoop([&] {
      const auto found = devices_.find(name);
      if (found == devices_.end()) return size_t{0};
      return static_cast<size_t>(std::count_if(found->second->connections.begin(), found->second->connections.end(),
                                                [](const auto& connection) { return connection->connected(); }));
    });
  }
  // The reports of the device's that a connection had no room for, over all its connections.
  size_t refused(const std::string& name) {
    return onLoop([&] {
      size_t n = 0;
      if (const auto found = devices_.find(name); found != devices_.end())
        for (const auto& connection : found->second->connections) n += connection->refusedCount();
      return n;
    });
  }
  // Every report any connection sent the device, in order of connection.
  std::vector<sim::Bytes> received(const std::string& name) {
    return onLoop([&] {
      std::vector<sim::Bytes> out;
      const auto found = devices_.find(name);
      if (found == devices_.end()) return out;
      for (auto& connection : found->second->connections)
        for (const auto& r : connection->received()) out.push_back(r.report);
      return out;
    });
  }

 private:
  struct Device {
    std::string socketPath, descriptorPath;
    hid::UniqueFd listener;
    runloop::SourceRef accepting;
    std::shared_ptr<sim::VextorDevice> vextor;
    std::vector<std::unique_ptr<sim::SimulatedDevice>> connections;
    ~Device() {
      if (accepting) accepting->cancel();
      ::unlink(socketPath.c_str());
      ::unlink(descriptorPath.c_str());
    }
  };

  bool start(const std::string& name, const std::string& path, sim::legacy::BluetoothModel model,
             std::shared_ptr<sim::VextorDevice> vextor) {
    const hid::DeviceInfo info = sim::legacy::bluetoothDeviceInfo(model, path);
    auto device = std::make_unique<Device>();
    device->vextor = std::move(vextor);
    device->descriptorPath = folder_ + "/" + name + ".json";
    device->socketPath = folder_ + "/" + name + ".sock";
    nlohmann::json j{{"vendorId", info.vendorId},     {"productId", info.productId},
                     {"transport", info.transport},   {"product", info.product},
                     {"address", info.deviceAddress}, {"path", path},
                     {"maxInputReportSize", info.maxInputReportSize},
                     {"maxOutputReportSize", info.maxOutputReportSize}};
    j["usagePairs"] = nlohmann::json::array();
    for (const auto& p : info.usagePairs) j["usagePairs"].push_back({{"usagePage", p.usagePage}, {"usage", p.usage}});
    {
      std::ofstream out(device->descriptorPath + ".tmp");
      out << j.dump();
      if (!out) return false;
    }
    std::filesystem::rename(device->descriptorPath + ".tmp", device->descriptorPath);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (device->socketPath.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, device->socketPath.c_str(), device->socketPath.size() + 1);
    device->listener.reset(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!device->listener ||
        ::bind(device->listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(device->listener.get(), 8) != 0)
      return false;
    Device* raw = device.get();
    device->accepting = loop_.addFd(raw->listener.get(), runloop::kReadable, [this, raw](unsigned) {
      for (;;) {
        hid::UniqueFd connection(::accept4(raw->listener.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!connection) return;
        raw->connections.push_back(std::make_unique<sim::SimulatedDevice>(loop_, std::move(connection), raw->vextor));
      }
    });
    devices_[name] = std::move(device);
    return true;
  }

  std::string folder_;
  runloop::AsioRunLoop loop_{runloop::AsioRunLoop::WhenIdle::kKeepRunning};
  std::thread thread_;
  std::map<std::string, std::unique_ptr<Device>> devices_;
};

}  // namespace driverhost::testing
