#include "Platform/bluetooth/BluezPairedDevices.h"

#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "Platform/hid/DeviceInfo.h"
#include "Platform/ipc/BusDriver.h"
#include "Platform/log/LastingFailure.h"
#include "Platform/log/PlatformLog.h"
#include "Platform/runloop/AsioRunLoop.h"

namespace bluetooth {
namespace {

constexpr const char* kService = "org.bluez";
constexpr const char* kDevice = "org.bluez.Device1";
constexpr const char* kHidOverGatt = "00001812-0000-1000-8000-00805f9b34fb";

void warn(const std::string& message) {
  platform_log::write(platform_log::Level::Warning, "bluetooth", "%s", message.c_str());
}

using Properties = std::map<std::string, sdbus::Variant>;
using Objects = std::map<sdbus::ObjectPath, std::map<std::string, Properties>>;

template <class T>
T get(const Properties& p, const char* key, T fallback = {}) {
  auto it = p.find(key);
  if (it == p.end()) return fallback;
  try {
    return it->second.get<T>();
  } catch (const sdbus::Error&) {
    return fallback;
  }
}

std::optional<PairedDevice> deviceFrom(const Properties& p) {
  auto address = hid::normalizeBluetoothAddress(get<std::string>(p, "Address"));
  if (!address) return std::nullopt;
  PairedDevice d;
  d.address = *address;
  d.name = get<std::string>(p, "Alias", get<std::string>(p, "Name"));
  d.paired = get<bool>(p, "Paired");
  d.connected = get<bool>(p, "Connected");
  auto uuids = get<std::vector<std::string>>(p, "UUIDs");
  d.lowEnergy = std::find(uuids.begin(), uuids.end(), kHidOverGatt) != uuids.end();
  d.ids = parseModalias(get<std::string>(p, "Modalias"));
  return d;
}

// What the readers of one bus have said of its lasting failures. Every read meets them
// again while they last, and the agent has more than one reader of the system bus: each
// failure is said once for all of them.
struct BusFailures {
  platform_log::LastingFailure unreachable{platform_log::Level::Warning, "bluetooth"};
  platform_log::LastingFailure listing{platform_log::Level::Warning, "bluetooth"};
};

// The failures of the bus at `address`, shared while a reader of it lives.
std::shared_ptr<BusFailures> failuresOfBus(const std::string& address) {
  static std::mutex mutex;
  static std::map<std::string, std::weak_ptr<BusFailures>> buses;
  std::lock_guard lock(mutex);
  std::erase_if(buses, [](const auto& bus) { return bus.second.expired(); });
  std::weak_ptr<BusFailures>& known = buses[address];
  std::shared_ptr<BusFailures> failures = known.lock();
  if (!failures) {
    failures = std::make_shared<BusFailures>();
    known = failures;
  }
  return failures;
}

}  // namespace

class BluezPairedDevices::Connection {
 public:
  explicit Connection(std::string address) : address_(std::move(address)), failures_(failuresOfBus(address_)) {
    thread_ = std::thread([this] { loop_.run(); });
  }
  ~Connection() {
    call([this] {
      slots_.clear();
      listener_ = {};
      return 0;
    });
    loop_.stop();
    thread_.join();
  }

  template <class F>
  auto call(F f) -> decltype(f()) {
    if (loop_.isCurrent()) return f();
    std::packaged_task<decltype(f())()> task(std::move(f));
    auto result = task.get_future();
    loop_.perform([&task] { task(); });
    return result.get();
  }

  // On the loop: every Device1 object, keyed by address.
  std::map<std::string, PairedDevice> read() {
    std::map<std::string, PairedDevice> out;
    if (!connect()) return out;
    try {
      Objects objects;
      manager_->callMethod("GetManagedObjects")
          .onInterface("org.freedesktop.DBus.ObjectManager")
          .storeResultsTo(objects);
      for (const auto& [path, interfaces] : objects) {
        auto it = interfaces.find(kDevice);
        if (it == interfaces.end()) continue;
        if (auto d = deviceFrom(it->second)) out[d->address] = *d;
      }
      failures_->listing.recovered();
    } catch (const sdbus::Error& e) {
      failures_->listing.failed(std::string("cannot list BlueZ devices: ") + e.what());
    }
    driver_->refresh();
    return out;
  }

  void listen(Listener listener) {
    listener_ = std::move(listener);
    if (!connect()) return;
    known_ = read();
    if (!slots_.empty()) return;
    auto onChange = [this](sdbus::Message&) { diff(); };
    try {
      slots_.push_back(connection_->addMatch(
          "type='signal',sender='org.bluez',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',"
          "arg0='org.bluez.Device1'",
          onChange));
      slots_.push_back(connection_->addMatch(
          "type='signal',sender='org.bluez',interface='org.freedesktop.DBus.ObjectManager'", onChange));
    } catch (const sdbus::Error& e) {
      warn(std::string("cannot watch BlueZ: ") + e.what());
    }
    driver_->refresh();
  }

 private:
  bool connect() {
    if (connection_) return true;
    try {
      connection_ = address_.empty() ? sdbus::createSystemBusConnection()
                                     : sdbus::createSessionBusConnectionWithAddress(address_);
      driver_ = std::make_unique<ipc::BusDriver>(*connection_, loop_, [](const std::string& why) {
        warn("system bus connection failed: " + why);
      });
      manager_ = sdbus::createProxy(*connection_, kService, "/");
      failures_->unreachable.recovered();
      return true;
    } catch (const sdbus::Error& e) {
      failures_->unreachable.failed(std::string("cannot reach the system bus: ") + e.what());
      connection_.reset();
      return false;
    }
  }

  // Compares the devices now with those known and tells the listener.
  void diff() {
    auto now = read();
    for (const auto& [address, device] : now) {
      auto it = known_.find(address);
      if ((it == known_.end() || !(it->second == device)) && listener_.changed) listener_.changed(device);
    }
    for (const auto& [address, device] : known_)
      if (!now.count(address) && listener_.removed) listener_.removed(address);
    known_ = std::move(now);
  }

  std::string address_;
  runloop::AsioRunLoop loop_{runloop::AsioRunLoop::WhenIdle::kKeepRunning};
  std::thread thread_;
  std::unique_ptr<sdbus::IConnection> connection_;
  std::unique_ptr<ipc::BusDriver> driver_;
  std::unique_ptr<sdbus::IProxy> manager_;
  std::vector<sdbus::Slot> slots_;
  Listener listener_;
  std::map<std::string, PairedDevice> known_;
  const std::shared_ptr<BusFailures> failures_;
};

BluezPairedDevices::BluezPairedDevices(std::string address)
    : connection_(std::make_unique<Connection>(std::move(address))) {}

BluezPairedDevices::~BluezPairedDevices() = default;

std::vector<PairedDevice> BluezPairedDevices::pairedDevices() {
  auto all = connection_->call([this] { return connection_->read(); });
  std::vector<PairedDevice> out;
  for (auto& [address, device] : all)
    if (device.paired) out.push_back(std::move(device));
  return out;
}

bool BluezPairedDevices::isPaired(std::string_view address) {
  auto normalized = hid::normalizeBluetoothAddress(address);
  if (!normalized) return false;
  for (const auto& d : pairedDevices())
    if (d.address == *normalized) return true;
  return false;
}

void BluezPairedDevices::setListener(Listener listener) {
  connection_->call([&] {
    connection_->listen(std::move(listener));
    return 0;
  });
}

}  // namespace bluetooth
