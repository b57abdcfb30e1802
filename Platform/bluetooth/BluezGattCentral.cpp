/*
 * Keeps a copy of BlueZ's object tree in memory, answers questions about devices and
 * characteristics from it, and sends actions to BlueZ as asynchronous D-Bus calls. One loop thread
 * owns the connection, the cache and the delegate, so none of them has a lock. Public methods that
 * return a value run on that thread and wait; most others are posted and return at once. The first
 * use connects, subscribes to signals and loads all objects; from then on signals update the cache
 * first and call the delegate afterwards, on the loop's thread.
 */
#include "Platform/bluetooth/BluezGattCentral.h"

#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <map>
#include <set>
#include <thread>

#include "Platform/hid/DeviceInfo.h"
#include "Platform/ipc/BusDriver.h"
#include "Platform/log/PlatformLog.h"
#include "Platform/runloop/AsioRunLoop.h"

namespace bluetooth {
namespace {

constexpr const char* kService = "org.bluez";
constexpr const char* kAdapter = "org.bluez.Adapter1";
constexpr const char* kDevice = "org.bluez.Device1";
constexpr const char* kGattService = "org.bluez.GattService1";
constexpr const char* kGattCharacteristic = "org.bluez.GattCharacteristic1";
constexpr const char* kObjectManager = "org.freedesktop.DBus.ObjectManager";

using Properties = std::map<std::string, sdbus::Variant>;
using Interfaces = std::map<std::string, Properties>;
using Objects = std::map<sdbus::ObjectPath, Interfaces>;

// What the central keeps of one BlueZ object, in plain values: no D-Bus value outlives
// the message it came in.
struct ObjectState {
  // Set by apply() for the interfaces seen at the path. All stay false for a path known only
  // through some other interface, and device() and characteristic() then treat it as unknown.
  bool adapter = false, device = false, service = false, characteristic = false;
  bool powered = false;                                         // adapter
  std::string address, name, alias;                             // device
  // Empty until BlueZ has reported the property, so that unknown differs from not paired.
  std::optional<bool> paired;                                   // device
  bool connected = false, servicesResolved = false;             // device
  std::vector<std::string> uuids;                               // device, lower case
  std::string uuid;                                             // service, characteristic
  // The service's UUID is looked up through this path when asked for, so the two objects may
  // arrive in either order.
  std::string servicePath;                                      // characteristic
  bool notifying = false;                                       // characteristic
};

// Reads one property. A missing key or a value of another type gives the fallback, so an odd
// message cannot throw out of a signal handler.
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

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

void log(const char* what, const std::string& detail) {
  platform_log::write(platform_log::Level::Warning, "bluetooth", "%s: %s", what, detail.c_str());
}

}  // namespace

// The loop, its thread and everything that belongs to that thread. Methods marked as on the loop
// must be reached through call() or post(), or from a callback already running there.
class BluezGattCentral::Connection {
 public:
  // The connection to the bus is made at the first use.
  explicit Connection(std::string address) : address_(std::move(address)) {
    // Started in the body, when all members exist; an initializer would start the thread before
    // the members declared after it were built.
    thread_ = std::thread([this] { loop_.run(); });
  }
  ~Connection() {
    // Torn down on the loop so that no handler runs meanwhile. Signal matches go first, then the
    // delegate, then the proxies and the driver, which use the connection, and the connection
    // last. onLoop() is used instead of call() so that a central never used does not connect just
    // to be destroyed.
    onLoop([this] {
      slots_.clear();
      delegate_ = {};
      proxies_.clear();
      driver_.reset();
      connection_.reset();
      return 0;
    });
    loop_.stop();
    // A thread cannot join itself, so a delegate callback must not destroy the central.
    thread_.join();
  }

  // Runs `f` on the loop, connected, and returns its result (inline when already there).
  template <class F>
  auto call(F f) -> decltype(f()) {
    // Capturing f by reference works because onLoop() does not return before f has run.
    return onLoop([this, &f] {
      ensureStarted();
      return f();
    });
  }
  // Runs `f` on the loop later, connected.
  void post(std::function<void()> f) {
    // f is moved into the task because the caller does not wait and its own copy may be gone by
    // then.
    loop_.perform([this, f = std::move(f)] {
      ensureStarted();
      f();
    });
  }

  void setDelegate(Delegate d) { delegate_ = std::move(d); }

  // ---- reads of the object cache (on the loop) ----
  const ObjectState* object(const std::string& path) const {
    // The pointer is good only on the loop and until the object is removed, so callers copy out
    // what they need before they return.
    auto it = objects_.find(path);
    return it == objects_.end() ? nullptr : &it->second;
  }
  const ObjectState* device(const std::string& path) const {
    auto* o = object(path);
    return o && o->device ? o : nullptr;
  }
  const ObjectState* characteristic(const std::string& path) const {
    auto* o = object(path);
    return o && o->characteristic ? o : nullptr;
  }
  std::optional<std::string> adapterPath() const {
    // The map is sorted by path, so with several adapters the first path wins, for example hci0
    // before hci1.
    for (const auto& [path, o] : objects_)
      if (o.adapter) return path;
    return std::nullopt;
  }
  bool poweredOn() const {
    auto a = adapterPath();
    return a && objects_.at(*a).powered;
  }
  static bool offers(const ObjectState& device, const std::vector<std::string>& uuids) {
    // Cached UUIDs are already lower case, so only the wanted one is converted. The match is on
    // the whole text, and an empty list matches no device.
    return std::any_of(uuids.begin(), uuids.end(), [&](const std::string& u) {
      return std::find(device.uuids.begin(), device.uuids.end(), lower(u)) != device.uuids.end();
    });
  }
  std::vector<PeripheralId> connectedPeripherals(const std::vector<std::string>& uuids) const {
    std::vector<PeripheralId> out;
    for (const auto& [path, o] : objects_)
      if (o.device && o.connected && offers(o, uuids)) out.push_back(path);
    return out;
  }
  std::vector<Characteristic> characteristics(const PeripheralId& p) const {
    std::vector<Characteristic> out;
    // The slash keeps out the device itself and any path that merely begins with the same text.
    // With p = "/org/bluez/hci0/dev_X", the path "/org/bluez/hci0/dev_X/service0010/char0011"
    // matches.
    const std::string prefix = p + "/";
    for (const auto& [path, o] : objects_) {
      if (!o.characteristic || path.rfind(prefix, 0) != 0) continue;
      auto* service = object(o.servicePath);
      // A service not in the cache leaves its UUID empty; the characteristic is still listed.
      out.push_back({path, o.uuid, service && service->service ? service->uuid : std::string()});
    }
    return out;
  }
  PeripheralId deviceOf(const CharacteristicId& c) const {
    // The reverse of the prefix test in characteristics(): finds the device whose path leads to c,
    // or gives an empty id.
    for (const auto& [path, o] : objects_)
      if (o.device && c.rfind(path + "/", 0) == 0) return path;
    return {};
  }
  bool notifying(const CharacteristicId& c) const {
    auto* ch = characteristic(c);
    return ch && ch->notifying;
  }

  // ---- calls (on the loop) ----
  void startScan(const std::string& uuid) {
    auto a = adapterPath();
    if (!a) return;
    // Set before discovery starts, so that the first device found is already announced.
    scanService_ = lower(uuid);
    auto& adapter = proxy(*a);
    // DuplicateData makes BlueZ report advertisements again even when their data repeats, which
    // onPropertiesChanged() turns into further discovered calls.
    std::map<std::string, sdbus::Variant> filter{{"UUIDs", sdbus::Variant(std::vector<std::string>{uuid})},
                                                 {"DuplicateData", sdbus::Variant(true)},
                                                 {"Transport", sdbus::Variant(std::string("le"))}};
    // Sent before StartDiscovery without waiting for the reply: messages on one connection arrive
    // in the order they were sent.
    adapter.callMethodAsync("SetDiscoveryFilter").onInterface(kAdapter).withArguments(filter).uponReplyInvoke(
        [](const sdbus::Error* e) {
          if (e) log("discovery filter refused", e->getMessage());
        });
    adapter.callMethodAsync("StartDiscovery").onInterface(kAdapter).uponReplyInvoke([](const sdbus::Error* e) {
      if (e) log("discovery refused", e->getMessage());
    });
    driver_->refresh();
  }
  void stopScan() {
    auto a = adapterPath();
    // An empty scanService_ means that no scan was started here, so there is nothing to stop.
    if (!a || scanService_.empty()) return;
    // Ends the announcements at once, whatever signals still arrive before BlueZ has stopped.
    scanService_.clear();
    proxy(*a).callMethodAsync("StopDiscovery").onInterface(kAdapter).uponReplyInvoke([](const sdbus::Error*) {});
    driver_->refresh();
  }
  void connect(const PeripheralId& p) {
    if (!device(p)) return;
    // While the path is in this set, a Connected signal does not call the delegate; the reply
    // below does, so the two do not both report the same connection.
    pendingConnects_.insert(p);
    proxy(p).callMethodAsync("Connect").onInterface(kDevice).uponReplyInvoke([this, p](const sdbus::Error* e) {
      pendingConnects_.erase(p);
      // A device that is connected already counts as success.
      bool already = e && e->getName() == "org.bluez.Error.AlreadyConnected";
      if (e && !already) {
        if (delegate_.connectFailed) delegate_.connectFailed(p, e->getName());
        return;
      }
      if (delegate_.connected) delegate_.connected(p);
    });
    driver_->refresh();
  }
  void discoverCharacteristics(const PeripheralId& p) {
    // Services already resolved are answered from the cache at once. Otherwise the request waits
    // in awaitingServices_ until onPropertiesChanged() sees ServicesResolved turn true, or the
    // device disconnects.
    if (auto* d = device(p); d && d->servicesResolved) {
      if (delegate_.characteristics) delegate_.characteristics(p, characteristics(p));
    } else {
      awaitingServices_.insert(p);
    }
  }
  void readValue(const PeripheralId& p, const CharacteristicId& c) {
    if (!characteristic(c)) return;
    std::map<std::string, sdbus::Variant> options;
    proxy(c).callMethodAsync("ReadValue").onInterface(kGattCharacteristic).withArguments(options).uponReplyInvoke(
        [this, p, c](const sdbus::Error* e, std::vector<uint8_t> value) {
          // A failed read is only logged; valueRead comes with a value or not at all.
          if (e) {
            log("characteristic read failed", e->getMessage());
            return;
          }
          if (delegate_.valueRead) delegate_.valueRead(p, c, value);
        });
    driver_->refresh();
  }
  void startNotify(const PeripheralId& p, const CharacteristicId& c) {
    if (!characteristic(c)) return;
    proxy(c).callMethodAsync("StartNotify").onInterface(kGattCharacteristic).uponReplyInvoke(
        [this, p, c](const sdbus::Error* e) {
          // Entered in the cache without waiting for BlueZ's signal, so notifying() is already
          // true when the delegate is told.
          if (!e) setNotifying(c, true);
          // An empty text means success; otherwise it is the D-Bus error name.
          if (delegate_.notifyStateChanged) delegate_.notifyStateChanged(p, c, e ? e->getName() : std::string());
        });
    driver_->refresh();
  }
  bool write(const CharacteristicId& c, const Bytes& value) {
    if (!characteristic(c)) return false;
    // The type "command" asks for a write without response from the device.
    std::map<std::string, sdbus::Variant> options{{"type", sdbus::Variant(std::string("command"))}};
    // Sending can throw at once, which gives false. True means that the call was handed over, not
    // that the device has the value; an error in the later reply is only logged.
    try {
      proxy(c).callMethodAsync("WriteValue").onInterface(kGattCharacteristic).withArguments(value, options).uponReplyInvoke(
          [](const sdbus::Error* e) {
            if (e) log("characteristic write failed", e->getMessage());
          });
    } catch (const sdbus::Error& e) {
      log("characteristic write failed", e.getMessage());
      return false;
    }
    driver_->refresh();
    return true;
  }

 private:
  template <class F>
  auto onLoop(F f) -> decltype(f()) {
    // Already on the loop, f has to run inline: waiting for a task queued behind the current one
    // would never end. This lets delegate callbacks call the central.
    if (loop_.isCurrent()) return f();
    // The task's future carries the result back to the caller, or the exception f threw.
    std::packaged_task<decltype(f())()> task(std::move(f));
    auto result = task.get_future();
    loop_.perform([&task] { task(); });
    return result.get();
  }
  void ensureStarted() {
    if (started_) return;
    // Set first, so start() runs once, however it ends.
    started_ = true;
    start();
  }
  void start() {
    try {
      connection_ = address_.empty() ? sdbus::createSystemBusConnection()
                                     : sdbus::createSessionBusConnectionWithAddress(address_);
      driver_ = std::make_unique<ipc::BusDriver>(*connection_, loop_,
                                                 [](const std::string& why) { log("system bus connection failed", why); });
      // The matches come before the object list is fetched. A change made in between then arrives
      // as a signal and is applied on top of the list, instead of being lost.
      slots_.push_back(connection_->addMatch(
          "type='signal',sender='org.bluez',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged'",
          [this](sdbus::Message& m) { onPropertiesChanged(m); }));
      // Without a member in the rule, both InterfacesAdded and InterfacesRemoved arrive here.
      slots_.push_back(connection_->addMatch("type='signal',sender='org.bluez',interface='org.freedesktop.DBus.ObjectManager'",
                                             [this](sdbus::Message& m) { onObjectManager(m); }));
      auto manager = sdbus::createProxy(*connection_, kService, "/");
      Objects objects;
      // Filling the cache from the list calls no delegate; devices connected before the start are
      // found through connectedPeripherals().
      manager->callMethod("GetManagedObjects").onInterface(kObjectManager).storeResultsTo(objects);
      for (const auto& [path, interfaces] : objects)
        for (const auto& [interface, properties] : interfaces) apply(path, interface, properties);
    } catch (const sdbus::Error& e) {
      // What was set up before the error stays. If only GetManagedObjects failed, the matches
      // stand, and InterfacesAdded can fill the cache later.
      log("cannot reach BlueZ", e.getMessage());
    }
    if (driver_) driver_->refresh();
  }

  sdbus::IProxy& proxy(const std::string& path) {
    // One proxy for each path, made on demand and kept until teardown. Callers first check that
    // the object is cached, and the cache fills only through connection_, so the connection exists
    // here.
    auto& p = proxies_[path];
    if (!p) p = sdbus::createProxy(*connection_, kService, path);
    return *p;
  }

  void setNotifying(const CharacteristicId& c, bool on) {
    // The object may have gone while the call was under way; find() avoids bringing back an empty
    // entry.
    auto it = objects_.find(c);
    if (it != objects_.end()) it->second.notifying = on;
  }

  // Takes the properties of one interface of an object into its state.
  void apply(const std::string& path, const std::string& interface, const Properties& p) {
    ObjectState& o = objects_[path];
    // A change signal names only the properties that changed. Each one is taken over only if
    // present, so the others keep their last value instead of falling back to a default.
    auto has = [&](const char* key) { return p.count(key) > 0; };
    if (interface == kAdapter) {
      o.adapter = true;
      if (has("Powered")) o.powered = get<bool>(p, "Powered");
    } else if (interface == kDevice) {
      o.device = true;
      if (has("Address")) o.address = get<std::string>(p, "Address");
      if (has("Name")) o.name = get<std::string>(p, "Name");
      if (has("Alias")) o.alias = get<std::string>(p, "Alias");
      if (has("Paired")) o.paired = get<bool>(p, "Paired");
      if (has("Connected")) o.connected = get<bool>(p, "Connected");
      if (has("ServicesResolved")) o.servicesResolved = get<bool>(p, "ServicesResolved");
      if (has("UUIDs")) {
        o.uuids = get<std::vector<std::string>>(p, "UUIDs");
        for (auto& u : o.uuids) u = lower(u);
      }
    } else if (interface == kGattService) {
      o.service = true;
      if (has("UUID")) o.uuid = lower(get<std::string>(p, "UUID"));
    } else if (interface == kGattCharacteristic) {
      o.characteristic = true;
      if (has("UUID")) o.uuid = lower(get<std::string>(p, "UUID"));
      if (has("Service")) o.servicePath = get<sdbus::ObjectPath>(p, "Service");
      if (has("Notifying")) o.notifying = get<bool>(p, "Notifying");
    }
  }

  void onPropertiesChanged(sdbus::Message& m) {
    std::string interface;
    Properties changed;
    std::vector<std::string> invalidated;
    try {
      m >> interface >> changed >> invalidated;
    } catch (const sdbus::Error&) {
      return;
    }
    const std::string path = m.getPath();
    // Read before apply() overwrites it. The count keeps the lookup from creating an entry.
    const bool wasConnected = objects_.count(path) && objects_[path].connected;
    apply(path, interface, changed);
    const ObjectState& cached = objects_[path];

    if (interface == kAdapter && changed.count("Powered")) {
      if (delegate_.stateChanged) delegate_.stateChanged(cached.powered);
    } else if (interface == kDevice) {
      if (changed.count("Connected")) {
        bool now = cached.connected;
        // Only a real change is reported; a signal that repeats the known value is not.
        if (now != wasConnected) {
          if (!now) {
            // A dropped device will not resolve its services, so a later connection has to ask
            // again.
            awaitingServices_.erase(path);
            if (delegate_.disconnected) delegate_.disconnected(path);
          } else if (!pendingConnects_.count(path) && delegate_.connected) {
            delegate_.connected(path);
          }
        }
      }
      // erase() is true only if someone asked, so each wait is answered once, and not at all for a
      // device nobody asked about.
      if (get<bool>(changed, "ServicesResolved") && awaitingServices_.erase(path) && delegate_.characteristics)
        delegate_.characteristics(path, characteristics(path));
      // A change to one of these properties is taken as a sign that the device was heard again.
      const bool advertised = changed.count("RSSI") || changed.count("ManufacturerData") || changed.count("ServiceData");
      if (advertised) announceIfScanned(path);
    } else if (interface == kGattCharacteristic && changed.count("Value")) {
      // A changed Value is how a notification arrives. The signal names just the characteristic,
      // so the device is derived from its path.
      auto value = get<std::vector<uint8_t>>(changed, "Value");
      if (delegate_.valueNotified) delegate_.valueNotified(deviceOf(path), path, value);
    }
  }

  void onObjectManager(sdbus::Message& m) {
    try {
      sdbus::ObjectPath path;
      if (std::string(m.getMemberName()) == "InterfacesAdded") {
        Interfaces added;
        m >> path >> added;
        // All interfaces are applied before the announcement, which needs the device's UUIDs from
        // the cache.
        for (const auto& [interface, properties] : added) apply(path, interface, properties);
        if (added.count(kDevice)) announceIfScanned(path);
      } else if (std::string(m.getMemberName()) == "InterfacesRemoved") {
        std::vector<std::string> removed;
        m >> path >> removed;
        // An object goes with its interfaces (BlueZ removes them together).
        if (std::find(removed.begin(), removed.end(), kDevice) != removed.end() ||
            std::find(removed.begin(), removed.end(), kGattCharacteristic) != removed.end() ||
            std::find(removed.begin(), removed.end(), kGattService) != removed.end() ||
            std::find(removed.begin(), removed.end(), kAdapter) != removed.end())
          objects_.erase(path);
      }
    } catch (const sdbus::Error&) {
    }
  }

  void announceIfScanned(const std::string& path) {
    // Does not remember what it announced, so discovered may come many times for one device while
    // a scan runs.
    if (scanService_.empty()) return;
    auto* d = device(path);
    if (d && offers(*d, {scanService_}) && delegate_.discovered) delegate_.discovered(path);
  }

  std::string address_;
  bool started_ = false;  // loop only
  runloop::AsioRunLoop loop_{runloop::AsioRunLoop::WhenIdle::kKeepRunning};
  std::thread thread_;
  std::unique_ptr<sdbus::IConnection> connection_;
  std::unique_ptr<ipc::BusDriver> driver_;
  std::map<std::string, std::unique_ptr<sdbus::IProxy>> proxies_;
  std::vector<sdbus::Slot> slots_;
  Delegate delegate_;
  std::map<std::string, ObjectState> objects_;
  // Lower case, to match the cached UUIDs; empty while no scan is on.
  std::string scanService_;
  // Devices whose Connect call has not been answered yet.
  std::set<PeripheralId> pendingConnects_;
  // Devices whose characteristics were asked for before their services were resolved.
  std::set<PeripheralId> awaitingServices_;
};

BluezGattCentral::BluezGattCentral(std::string address)
    : connection_(std::make_unique<Connection>(std::move(address))) {}

BluezGattCentral::~BluezGattCentral() = default;

void BluezGattCentral::setDelegate(Delegate delegate) {
  // From another thread this returns after the swap on the loop, so the old delegate is no longer
  // running by then.
  connection_->call([&] {
    connection_->setDelegate(std::move(delegate));
    return 0;
  });
}

bool BluezGattCentral::poweredOn() {
  return connection_->call([&] { return connection_->poweredOn(); });
}

std::vector<PeripheralId> BluezGattCentral::connectedPeripherals(const std::vector<std::string>& serviceUuids) {
  return connection_->call([&] { return connection_->connectedPeripherals(serviceUuids); });
}

void BluezGattCentral::startScan(const std::string& serviceUuid) {
  // The task holds the plain pointer c, not this. It stays valid because Connection joins its
  // thread before its members go. The text is copied since the caller does not wait.
  connection_->post([c = connection_.get(), serviceUuid] { c->startScan(serviceUuid); });
}

void BluezGattCentral::stopScan() {
  connection_->post([c = connection_.get()] { c->stopScan(); });
}

void BluezGattCentral::connect(const PeripheralId& peripheral) {
  connection_->post([c = connection_.get(), peripheral] { c->connect(peripheral); });
}

PeripheralState BluezGattCentral::state(const PeripheralId& peripheral) {
  return connection_->call([&] {
    auto* d = connection_->device(peripheral);
    // A device that is not in the cache counts as disconnected.
    return d && d->connected ? PeripheralState::Connected : PeripheralState::Disconnected;
  });
}

std::optional<bool> BluezGattCentral::isPaired(const PeripheralId& peripheral) {
  return connection_->call([&]() -> std::optional<bool> {
    auto* d = connection_->device(peripheral);
    // Empty both for an unknown device and for one whose Paired property was never reported.
    return d ? d->paired : std::nullopt;
  });
}

std::string BluezGattCentral::name(const PeripheralId& peripheral) {
  return connection_->call([&] {
    auto* d = connection_->device(peripheral);
    // The alias, which the user can set in BlueZ, goes before the name the device gives itself. An
    // unknown device has an empty name.
    return !d ? std::string() : !d->alias.empty() ? d->alias : d->name;
  });
}

std::string BluezGattCentral::address(const PeripheralId& peripheral) {
  auto text = connection_->call([&] {
    auto* d = connection_->device(peripheral);
    return d ? d->address : std::string();
  });
  // A text that cannot be normalized becomes an empty address.
  return hid::normalizeBluetoothAddress(text).value_or(std::string());
}

void BluezGattCentral::discoverCharacteristics(const PeripheralId& peripheral) {
  connection_->post([c = connection_.get(), peripheral] { c->discoverCharacteristics(peripheral); });
}

void BluezGattCentral::readValue(const PeripheralId& peripheral, const CharacteristicId& characteristic) {
  connection_->post([c = connection_.get(), peripheral, characteristic] { c->readValue(peripheral, characteristic); });
}

void BluezGattCentral::startNotify(const PeripheralId& peripheral, const CharacteristicId& characteristic) {
  connection_->post([c = connection_.get(), peripheral, characteristic] { c->startNotify(peripheral, characteristic); });
}

bool BluezGattCentral::notifying(const CharacteristicId& characteristic) {
  return connection_->call([&] { return connection_->notifying(characteristic); });
}

bool BluezGattCentral::writeWithoutResponse(const CharacteristicId& characteristic, const Bytes& value) {
  // Waits for the call to be sent, not for BlueZ's answer, so the result tells only whether
  // sending worked.
  return connection_->call([&] { return connection_->write(characteristic, value); });
}

}  // namespace bluetooth
