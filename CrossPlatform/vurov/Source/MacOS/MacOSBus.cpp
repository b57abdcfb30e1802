/*
 * Keeps the list of known devices and tells subscribers when one is plugged or unplugged. HID
 * arrivals and removals are seen on the bus thread, pairing and power changes in callbacks of
 * their services; both are handed to the job queue, where the list is changed, while devices()
 * enumerates on its caller's thread. The first subscription or devices() call sets this going
 * through lazyStart(). `m_startMutex` guards the executor, the start flag and the link,
 * `m_devicesMutex` the list and `m_pidMutex` the product id cache. Queued work holds the bus
 * weakly and does nothing once the bus is gone.
 */
#include "CrossPlatform/vurov/Source/MacOS/MacOSBus.h"

#include <algorithm>
#include <cctype>

#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/MacOS/HidDeviceRules.h"
#include "CrossPlatform/vurov/Source/MacOS/MacOSUtil.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/Source/WeakExecutor.h"
#include "Platform/bluetooth/BluezGattCentral.h"
#include "Platform/bluetooth/BluezPairedDevices.h"
#include "Platform/power/LogindSystemPower.h"

namespace vurov {
namespace {

constexpr const char* kTag = "MacOSBus";

// The size test comes first because std::equal reads as many characters of `b` as `a` has. The
// casts keep negative char values out of std::tolower, which is undefined for them. "A0:b1" equals
// "a0:B1".
bool equalIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Reduces each record to the usage page and usage that createMatching() needs, under the same
// product id.
std::map<int32_t, PellarCollection> collections(const std::map<int32_t, PellarDevice>& table) {
  std::map<int32_t, PellarCollection> out;
  for (const auto& [pid, record] : table) out[pid] = {record.usage_page, record.usage};
  return out;
}

}  // namespace

// Fills in the system's own services. `timerClock` is not set here, and timerClock() falls back to
// the steady clock when it is null.
std::shared_ptr<IHardwareBus> HidBus::Create(std::shared_ptr<IDeviceManager> manager, hid::Backend& backend) {
  MacOSBus::Services services;
  services.power = std::make_shared<power::LogindSystemPower>();
  services.paired = std::make_shared<bluetooth::BluezPairedDevices>();
  services.gatt = std::make_shared<bluetooth::BluezGattCentral>();
  return MacOSBus::create(std::move(manager), backend, std::move(services));
}

// On return the bus thread runs its loop, but no device is watched yet: that waits for
// lazyStart().
std::shared_ptr<MacOSBus> MacOSBus::create(std::shared_ptr<IDeviceManager> manager, hid::Backend& backend,
                                           Services services) {
  std::shared_ptr<MacOSBus> bus(new MacOSBus(std::move(manager), backend, std::move(services)));
  bus->start();
  return bus;
}

// The manager is kept only weakly, so later uses must lock it and cope with null. Without a
// manager there is no shared queue and the Pellar table stays empty, which leaves the matching
// with its two fixed usage pairs. The table has to be loaded before the matching is built from it.
MacOSBus::MacOSBus(std::shared_ptr<IDeviceManager> manager, hid::Backend& backend, Services services)
    : MacOSAbstractionLayer(backend), m_services(std::move(services)), m_manager(manager) {
  VUROV_TRACE(kTag, 2, "MacOSBus::MacOSBus");
  if (manager) {
    share_internal_job_queue(manager->internal_job_queue());
    m_pellarDevices = manager->config_get_pellar_devices();
  }
  m_matching = createMatching(m_services.vendorId, collections(m_pellarDevices));
}

void MacOSBus::start() {
  std::mutex readyMutex;
  std::condition_variable readyCondition;
  bool ready = false;
  // The thread gets its own reference to this object, so the loop it runs still exists if the bus
  // ends on the bus thread and the thread is detached.
  auto busThread = m_busThread;
  // Queued before the thread exists, so it runs once the loop turns and proves that the loop is
  // working. It may refer to the locals because start() waits for it.
  busThread->loop.perform([&] {
    VUROV_TRACE(kTag, 3, "ready");
    std::lock_guard lock(readyMutex);
    ready = true;
    // Notifying under the lock keeps start() from returning, and so destroying the condition
    // variable, while it is still in use here.
    readyCondition.notify_all();
  });
  busThread->thread = std::thread([busThread] {
    VUROV_TRACE(kTag, 3, "start");
    busThread->loop.run();
    VUROV_TRACE(kTag, 3, "MacOSBus::thread_proc stop");
  });
  std::unique_lock lock(readyMutex);
  readyCondition.wait(lock, [&] { return ready; });
}

// Takes the monitor down on the bus thread, where its events are dispatched, then ends that thread
// and gives up the power registration. Exceptions are caught because one leaving a destructor
// would end the program.
MacOSBus::~MacOSBus() {
  VUROV_TRACE(kTag, 2, "MacOSBus::~MacOSBus enter");
  try {
    auto stopMonitor = [this] {
      // The source goes first, so that the loop dispatches no more events for a monitor that has
      // been stopped.
      if (m_monitorSource) m_monitorSource->cancel();
      if (m_monitoring) {
        HIDManagerStopMonitor();
        m_monitoring = false;
      }
      m_runLoop.stop();
    };
    if (m_busThread->thread.joinable()) {
      if (m_runLoop.isCurrent()) {
        // Ending on the bus thread: stop here and let the thread end on its own.
        stopMonitor();
        m_busThread->thread.detach();
      } else {
        // From another thread the shutdown is queued to the loop and waited for; only then is the
        // thread joined. The locals outlive the queued function because of that wait.
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        m_runLoop.perform([&] {
          stopMonitor();
          std::lock_guard lock(m);
          done = true;
          cv.notify_all();
        });
        {
          std::unique_lock lock(m);
          cv.wait(lock, [&] { return done; });
        }
        VUROV_TRACE(kTag, 3, "%p waiting for thread", static_cast<void*>(this));
        m_busThread->thread.join();
        VUROV_TRACE(kTag, 3, "%p thread joined", static_cast<void*>(this));
      }
    }
    if (m_powerRegistered) unRegisterForSystemPower();
  } catch (const std::exception& e) {
    VUROV_TRACE(kTag, 0, "exception: %s", e.what());
  } catch (...) {
    VUROV_TRACE(kTag, 0, "exception");
  }
  VUROV_TRACE(kTag, 2, "MacOSBus::~MacOSBus exit");
}

// Runs `f` on the job queue without waiting and drops its result. Before lazyStart() has made the
// executor there is nowhere to run it, and `f` is discarded.
template <class F>
void MacOSBus::post(F f) {
  safe_executor exec = queueExecutor();
  if (!exec) return;
  exec.run_impl(std::move(f), "").ignore();
}

// Returns a copy taken under the lock, since lazyStart() may be setting the executor on another
// thread.
safe_executor MacOSBus::queueExecutor() {
  std::lock_guard lock(m_startMutex);
  return m_executor;
}

// For callbacks that a service may still make after the bus is gone: it works from copies of the
// queue and a weak pointer, and never touches the bus on the calling thread. While `work` runs,
// the locked pointer keeps the bus alive.
template <class F>
void MacOSBus::handOver(const safe_executor& queue, const std::weak_ptr<MacOSBus>& bus, const char* name, F work) {
  if (!queue) return;
  queue
      .run_impl(
          [bus, work = std::move(work)] {
            if (auto b = bus.lock()) work(*b);
          },
          name)
      .ignore();
}

void MacOSBus::on_subscribe(IIHardwareBus::PlugUnplug*) { lazyStart(); }

void MacOSBus::onConfigChanged(ConfigItem item, bool value) {
  // Only the scan switch acts, on the Bluetooth Low Energy link.
  VUROV_TRACE(kTag, 3, "config item %d changed to %d", static_cast<int>(item), value ? 1 : 0);
  // ConfigItem::Unknown (4) carries the scan switch, here and in lazyStart(). Changes of Bluetooth
  // and Ble need no handling, because bluetoothSupport() reads both anew each time.
  if (item != ConfigItem::Unknown) return;
  if (auto link = ravlo()) value ? link->startScan() : link->stopScan();
}

// Null until lazyStart() has made the link, and for as long as the configuration does not ask for
// one or there is no central.
std::shared_ptr<MacOSRavlo> MacOSBus::ravlo() {
  std::lock_guard lock(m_startMutex);
  return m_ravlo;
}

// Called on each subscription and each devices() call. The executor and the HID monitor are set up
// by the first call only, while a missing power registration or a missing link is tried again on
// later ones, so a link can still appear after the configuration changes.
void MacOSBus::lazyStart() {
  VUROV_TRACE(kTag, 3, "start");
  bool startHid = false;
  {
    std::lock_guard lock(m_startMutex);
    // Has to exist before the listeners and the monitor below are set up, since post() and
    // handOver() drop work that has no executor.
    if (!m_executor) m_executor = weak_executor(internal_job_queue(), weak_from_this());
    if (!m_hidStarted) {
      // Set under the lock, so that of two threads arriving together only one starts the monitor.
      m_hidStarted = true;
      startHid = true;
    }
  }
  if (!m_powerRegistered) registerForSystemPower();
  if (startHid && m_services.paired) {
    // The system's changes of its Bluetooth devices: a connection change reaches the
    // bound devices (a connect every one of them, a disconnect its own device), and
    // every change checks the pairing of the bus's devices.
    std::weak_ptr<MacOSBus> weak = weak_from_this();
    // An empty `device` means that the service gave only a string; the per-device notice is then
    // skipped and just the pairing check runs.
    auto changed = [weak, queue = queueExecutor()](std::optional<bluetooth::PairedDevice> device) {
      handOver(queue, weak, "MacOSBus::pairedChanged", [device](MacOSBus& b) {
        if (device) b.onBluetoothDeviceChanged(*device);
        VUROV_TRACE(kTag, 2, "Refreshing BT device states, on jobqueue");
        b.refresh();
      });
    };
    m_services.paired->setListener({[changed](const bluetooth::PairedDevice& d) { changed(d); },
                                    [changed](const std::string&) { changed(std::nullopt); }});
  }
  if (auto manager = m_manager.lock()) {
    bool ble = false, ravloItem = false, monitor = false;
    manager->config_get(ConfigItem::Ble, &ble);
    manager->config_get(ConfigItem::Ravlo, &ravloItem);
    manager->config_get(ConfigItem::BleMonitor, &monitor);
    std::shared_ptr<MacOSRavlo> link;
    {
      std::lock_guard lock(m_startMutex);
      // Ble has to be on together with BleMonitor or Ravlo: Ble and Ravlo make a link, BleMonitor
      // and Ravlo without Ble do not. Checking and setting `m_ravlo` under one lock keeps
      // concurrent calls from making two links.
      if (!m_ravlo && ble && (monitor || ravloItem)) {
        if (m_services.gatt)
          m_ravlo = MacOSRavlo::create(shared_from_this(), ravloItem, monitor, m_executor, m_services.gatt,
                                       m_services.vendorId);
        else
          VUROV_TRACE(kTag, 1, "no Bluetooth Low Energy central on this system");
      }
      link = m_ravlo;
    }
    VUROV_TRACE(kTag, 2, "MacOSBus::MacOSBus %susing ravlo", link ? "" : "NOT ");
    subscribe(std::shared_ptr<Producer<IIDeviceManager::ConfigChanged>>(manager), m_executor);
    bool scan = false;
    // Applies the switch as it stands now, since onConfigChanged() hears only of later changes.
    // When config_get() returns false the scan is left as it is.
    if (manager->config_get(ConfigItem::Unknown, &scan) && link) scan ? link->startScan() : link->stopScan();
  }
  if (!startHid) {
    VUROV_TRACE(kTag, 2, "already started");
    return;
  }
  // The monitor lives on the bus thread; the start returns once it is in place.
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  m_runLoop.perform([&] {
    startMonitor();
    std::lock_guard lock(m);
    done = true;
    cv.notify_all();
  });
  std::unique_lock lock(m);
  cv.wait(lock, [&] { return done; });
  VUROV_TRACE(kTag, 3, "done");
}

// Runs on the bus thread. The listener only filters and copies there; everything that touches the
// device list is posted to the queue.
void MacOSBus::startMonitor() {
  std::weak_ptr<MacOSBus> weak = weak_from_this();
  hid::Backend::Listener listener;
  listener.arrived = [this, weak](const hid::DeviceInfo& info) {
    if (!hid::matches(info, m_matching)) return;
    VUROV_TRACE(kTag, 2, "deviceMatchingCallback");
    // The callback's reference need not last until the job runs, so the job gets its own copy,
    // which then also serves as the device's handle.
    auto handle = std::make_shared<const hid::DeviceInfo>(info);
    post([weak, handle] {
      if (auto bus = weak.lock()) bus->onDeviceAdded(handle);
    });
  };
  // Only a path is known here, so there is no matching test. A path that belongs to no known
  // device finds nothing in onDeviceRemoved().
  listener.removed = [this, weak](const std::string& path) {
    VUROV_TRACE(kTag, 2, "deviceRemovalCallback");
    post([weak, path] {
      if (auto bus = weak.lock()) bus->onDeviceRemoved(path);
    });
  };
  int fd = HIDManagerStartMonitor(std::move(listener));
  // Set before the result is looked at, so the destructor calls HIDManagerStopMonitor() even after
  // a failed start.
  m_monitoring = true;
  // The bus goes on without a monitor, and devices() still finds devices by enumeration.
  // `m_hidStarted` stays true, so the monitor is not tried again.
  if (fd < 0) {
    VUROV_TRACE(kTag, 0, "could not create HID manager: arrivals and removals are not seen");
    return;
  }
  m_monitorSource = m_runLoop.addFd(fd, runloop::kReadable, [this](unsigned) { HIDManagerDispatchEvents(); });
}

// Either item is enough. With the manager gone it sets the error status to ShuttingDown and
// returns false, so callers treat Bluetooth as switched off.
bool MacOSBus::bluetoothSupport() {
  auto manager = m_manager.lock();
  if (!manager) {
    errcode = ErrorCode::ShuttingDown;
    errcode_str = nullptr;
    errcode_sys = 0;
    return false;
  }
  bool bluetooth = false, ble = false;
  manager->config_get(ConfigItem::Bluetooth, &bluetooth);
  manager->config_get(ConfigItem::Ble, &ble);
  return bluetooth || ble;
}

// With Bluetooth support on, nothing is refused. With it off, a "BluetoothLowEnergy" device is
// refused by its transport, and one without a transport but with id 0xB342 by its id; `caller`
// only goes into the trace.
bool MacOSBus::refusedWithoutBluetooth(const hid::DeviceInfo& info, const char* caller) {
  if (bluetoothSupport()) return false;
  switch (bluetoothRefusal(info.transport, info.productId)) {
    case BluetoothRefusal::ByTransport:
      VUROV_TRACE(kTag, 3, "MacOSBus::%s(): Bluetooth device ignored because bluetooth support has been disabled.",
                  caller);
      return true;
    case BluetoothRefusal::ByProductId:
      VUROV_TRACE(kTag, 3,
                  "MacOSBus::%s(): Bluetooth device (0xBxxx) ignored because bluetooth support has been disabled.",
                  caller);
      return true;
    case BluetoothRefusal::Accept:
      return false;
  }
  return false;
}

// Returns a snapshot, so callers can loop over it and call into devices without holding the lock
// while the list changes. The pointers keep its devices alive, but one of them may have left the
// list in the meantime.
std::vector<std::shared_ptr<MacOSDevice>> MacOSBus::knownDevices() {
  std::lock_guard lock(m_devicesMutex);
  return m_devices;
}

std::shared_ptr<MacOSDevice> MacOSBus::knownDevice(const std::string& hidPath) {
  auto devices = knownDevices();
  VUROV_TRACE(kTag, 2, "there are %u known devices", static_cast<unsigned>(devices.size()));
  for (const auto& d : devices)
    if (d->isRef(hidPath)) return d;
  return nullptr;
}

void MacOSBus::announce(const std::shared_ptr<MacOSDevice>& device) {
  std::shared_ptr<IHardwareDevice> d = device;
  produce([d](IIHardwareBus::PlugUnplug* s) { s->onPlug(d); }, "MacOSBus::PlugUnplug::onPlug");
}

// The captured pointer keeps the device alive until the notice has been delivered, although it has
// already been taken off the list.
void MacOSBus::unannounce(const std::shared_ptr<MacOSDevice>& device) {
  std::shared_ptr<IHardwareDevice> d = device;
  produce([d](IIHardwareBus::PlugUnplug* s) { s->onUnplug(d); }, "MacOSBus::PlugUnplug::onUnplug");
}

// Settles an arrival in a fixed order: refused, known by its path, known by its Bluetooth address,
// or new. Only the last case adds to the list and sends onPlug.
void MacOSBus::onDeviceAdded(HidDeviceRef handle) {
  VUROV_TRACE(kTag, 3, "-hid- IOHIDDeviceRef=%p", static_cast<const void*>(handle.get()));
  if (refusedWithoutBluetooth(*handle, "onDeviceAdded")) return;
  // An arrival can repeat a device that devices() has already enumerated; then only its connection
  // is checked.
  if (auto known = knownDevice(handle->path)) {
    VUROV_TRACE(kTag, 3, "device already known");
    known->checkConnection();
    return;
  }
  // A known Bluetooth device that comes back under a new node keeps its object.
  if (!handle->deviceAddress.empty()) {
    for (const auto& d : knownDevices()) {
      std::string address = d->getBTAddress();
      if (address.empty() || address != handle->deviceAddress) continue;
      VUROV_TRACE(kTag, 3, "  reconnecting existing BlueTooth device: %s", address.c_str());
      d->setHandle(handle);
      d->open();
      return;
    }
  }
  VUROV_TRACE(kTag, 3, "  attaching to new device");
  // Null once the last owner of the bus has let go; a new device needs a live bus to be created
  // with.
  std::shared_ptr<MacOSBus> self = weak_from_this().lock();
  if (!self) {
    VUROV_TRACE(kTag, 1, "    shared_from_this threw an exception... ignoring device");
    return;
  }
  auto device = MacOSDevice::create(self, hidBackend(), handle, ravlo());
  device->checkConnection();
  const size_t count = addKnownDevice(device);
  VUROV_TRACE(kTag, 2, "added HID device, now there are %u known devices", static_cast<unsigned>(count));
  announce(device);
}

size_t MacOSBus::addKnownDevice(const std::shared_ptr<MacOSDevice>& device) {
  std::lock_guard lock(m_devicesMutex);
  m_devices.push_back(device);
  return m_devices.size();
}

// Takes the device on `hidPath` off the list and closes it, unless it is still paired. `node` is
// set when the report comes through deviceGone() and names the exact handle that failed; the
// monitor gives only a path.
void MacOSBus::onDeviceRemoved(const std::string& hidPath, const HidDeviceRef& node) {
  VUROV_TRACE(kTag, 3, "-hid- IOHIDDeviceRef=%s", hidPath.c_str());
  for (const auto& d : knownDevices()) {
    if (!d->isRef(hidPath)) continue;
    // Handles are compared by identity, not by path. refreshBTDevices() may have given the device
    // a new handle for the same path, and a late report about the old one must not remove it.
    if (node && d->hidHandle() != node) {
      VUROV_TRACE(kTag, 3, "  -- device: %s stands on a newer node. Not removing it.", hidPath.c_str());
      continue;
    }
    if (d->isPairedBluetoothDevice()) {
      VUROV_TRACE(kTag, 3, "  -- device: %s is a BlueTooth device and is still paired. Not removing it.",
                  hidPath.c_str());
      // The device stays on the list without a node, so that onDeviceAdded() can find it by its
      // address when it comes back.
      d->close();
      d->invalidateHandle();
      return;
    }
    VUROV_TRACE(kTag, 3, "  closing existing device");
    {
      // Taken off the list before the notice goes out, so that lookups from here on no longer find
      // it. The lock covers just the erase, not the notice or the close.
      std::lock_guard lock(m_devicesMutex);
      std::erase(m_devices, d);
    }
    unannounce(d);
    d->close();
  }
}

void MacOSBus::onBluetoothDeviceChanged(const bluetooth::PairedDevice& changed) {
  for (const auto& d : knownDevices()) {
    if (!d->hasBluetoothDeviceObject()) continue;
    if (changed.connected)
      d->onBTConnected(changed.address);
    else if (equalIgnoringCase(d->getBTAddress(), changed.address))
      d->onBTDisconnected(changed.address);
  }
}

// Passes the handle along with the report, so that onDeviceRemoved() can tell whether the device
// has moved to a newer node by the time the job runs.
void MacOSBus::deviceGone(HidDeviceRef node) {
  std::weak_ptr<MacOSBus> weak = weak_from_this();
  post([weak, node] {
    if (auto bus = weak.lock()) bus->onDeviceRemoved(node->path, node);
  });
}

// Returns the object for the peripheral, either a known one or a new one that has been listed and
// announced. Without a link, or when the link has no address for the peripheral, there is nothing
// to compare and a new object is made.
std::shared_ptr<MacOSDevice> MacOSBus::onBLEDeviceInRange(const bluetooth::PeripheralId& peripheral, int32_t pid,
                                                        const std::string& serial) {
  auto self = shared_from_this();
  auto link = ravlo();
  // The same physical device may be known already, by its HID device or its pairing
  // record: the link is matched with that object (by address) instead of a second one.
  if (std::string address = link ? link->peripheralAddress(peripheral) : std::string(); !address.empty()) {
    for (const auto& d : knownDevices())
      if (equalIgnoringCase(d->getBTAddress(), address)) {
        VUROV_TRACE(kTag, 3, "peripheral %s is the known device %s", peripheral.c_str(), d->path().c_str());
        return d;
      }
  }
  // The null handle marks a device without a HID node; the peripheral, product id and serial set
  // next identify it instead.
  auto device = MacOSDevice::create(self, hidBackend(), nullptr, link);
  device->setBleDeviceObject(peripheral, pid, serial);
  device->checkConnection();
  const size_t count = addKnownDevice(device);
  VUROV_TRACE(kTag, 2, "added BT device, now there are %u known devices", static_cast<unsigned>(count));
  VUROV_TRACE(kTag, 3, "MacOSBus::devices() adding disconnected BlueTooth device: %s", serial.c_str());
  announce(device);
  return device;
}

void MacOSBus::deviceWasRemoved(std::weak_ptr<MacOSDevice> weakDevice) {
  auto device = weakDevice.lock();
  if (!device) return;
  VUROV_TRACE(kTag, 2, "pid=%04x", static_cast<unsigned>(device->pid()));
  bool found;
  {
    std::lock_guard lock(m_devicesMutex);
    // The count shows whether the device was still listed. A second notice for the same device
    // erases nothing and so sends no second onUnplug.
    found = std::erase(m_devices, device) > 0;
  }
  if (found) {
    VUROV_TRACE(kTag, 3,
                "MacOSBus::deviceWasRemoved. Device notified bus that it was removed (most likely: BT device "
                "unpaired).");
    unannounce(device);
  }
}

// Starts the bus if needed, adds what the HID system and the pairing records show beyond the known
// devices, and returns the whole list, not just the additions.
std::vector<std::shared_ptr<IHardwareDevice>> MacOSBus::devices() {
  VUROV_TRACE(kTag, 3, "starting");
  // Comes before the enumeration, so that a device plugged in during it is reported by the monitor
  // instead of being missed.
  lazyStart();
  VUROV_TRACE(kTag, 3, "enumerating");
  std::shared_ptr<MacOSBus> self = weak_from_this().lock();
  std::vector<std::shared_ptr<MacOSDevice>> found;
  for (const auto& info : HIDManagerCopyDevices()) {
    if (!hid::matches(info, m_matching)) continue;
    VUROV_TRACE(kTag, 3, "-hid- IOHIDDeviceRef=%s", info.path.c_str());
    if (knownDevice(info.path)) {
      VUROV_TRACE(kTag, 2, "device already known");
      continue;
    }
    if (refusedWithoutBluetooth(info, "onDeviceEnumerated")) continue;
    if (!self) {
      VUROV_TRACE(kTag, 1, "MacOSBus::onDeviceEnumerated shared_from_this threw an exception, so ignoring device");
      continue;
    }
    found.push_back(MacOSDevice::create(self, hidBackend(), std::make_shared<const hid::DeviceInfo>(info), ravlo()));
  }
  for (const auto& device : found) {
    size_t count;
    {
      std::lock_guard lock(m_devicesMutex);
      m_devices.push_back(device);
      count = m_devices.size();
    }
    VUROV_TRACE(kTag, 2, "added HID device, now there are %u known devices", static_cast<unsigned>(count));
    VUROV_TRACE(kTag, 3, "sending onPlug(pid = 0x%08x) to subscribers\n", static_cast<unsigned>(device->pid()));
    announce(device);
    device->checkConnection();
  }
  // Comes after the HID pass, so that a paired device which has a node is already listed with its
  // address and does not get a second object.
  if (bluetoothSupport()) pairedBluetoothPass();
  auto all = knownDevices();
  VUROV_TRACE(kTag, 3, "returning %d devices", static_cast<int>(all.size()));
  return {all.begin(), all.end()};
}

// Adds paired devices that are not connected and so may have no HID node to be found by. A record
// is passed over when it is connected, belongs to another vendor, has no product id to be found,
// or matches a listed address.
void MacOSBus::pairedBluetoothPass() {
  auto* paired = pairedDevices();
  if (!paired) return;
  std::vector<bluetooth::PairedDevice> list;
  {
    // Held for the system query only; the loop below works on the copy and takes the list and
    // cache locks as it needs them.
    std::lock_guard api(m_pairedDevicesMutex);
    list = paired->pairedDevices();
  }
  VUROV_TRACE(kTag, 3, "-bt- [IOBluetoothDevice pairedDevices] returned %lu devices:",
              static_cast<unsigned long>(list.size()));
  std::shared_ptr<MacOSBus> self = weak_from_this().lock();
  for (const auto& p : list) {
    VUROV_TRACE(kTag, 3, "MacOSBus::devices() bluetooth device: %s %s (%s)", p.name.c_str(), p.address.c_str(),
                p.connected ? "connected" : "not connected");
    if (p.connected) {
      VUROV_TRACE(kTag, 3, "-bt- BT stack says device is connected");
      continue;
    }
    VUROV_TRACE(kTag, 3, "-bt- BT stack says device is not connected");
    int32_t pid = 0;
    if (p.ids) {
      if (p.ids->vendorId != m_services.vendorId) {
        VUROV_TRACE(kTag, 3, "MacOSBus::devices() bluetooth device not a corvane device, ignoring");
        continue;
      }
      pid = p.ids->productId;
    }
    // A record without ids, or with product id 0, falls back on the cache: if 0xB015 was cached
    // for this address, the device is made with 0xB015.
    if (pid == 0 && !lookupPid(p.address, pid)) {
      VUROV_TRACE(kTag, 3, "-bt- bluetooth device could not get SDP record and we don't know this device, ignoring");
      continue;
    }
    bool known = false;
    for (const auto& d : knownDevices())
      if (equalIgnoringCase(d->getBTAddress(), p.address)) known = true;
    if (known || !self) continue;
    auto device = MacOSDevice::create(self, hidBackend(), nullptr, ravlo());
    device->setBluetoothDeviceObject(p, pid, p.lowEnergy);
    device->checkConnection();
    size_t count;
    {
      std::lock_guard lock(m_devicesMutex);
      m_devices.push_back(device);
      count = m_devices.size();
    }
    VUROV_TRACE(kTag, 2, "added BT device, now there are %u known devices", static_cast<unsigned>(count));
    VUROV_TRACE(kTag, 3, "MacOSBus::devices() adding disconnected BlueTooth device: %s", p.address.c_str());
    announce(device);
  }
}

std::shared_ptr<TimerClock> MacOSBus::timerClock() {
  return m_services.timerClock ? m_services.timerClock : TimerClock::steady();
}

// Runs devices() again once a directory is set, because ids found in the cache may now identify
// paired devices that an earlier pass ignored. The lock has to be released first, since
// lookupPid() takes it during that pass. An empty directory only changes the cache.
void MacOSBus::persistent_data_directory(std::string directory) {
  {
    std::lock_guard lock(m_pidMutex);
    m_pidCache.setDirectory(directory);
  }
  if (!directory.empty()) devices();
}

void MacOSBus::cachePid(const std::string& address, int32_t pid) {
  std::lock_guard lock(m_pidMutex);
  m_pidCache.cachePid(address, pid);
}

bool MacOSBus::lookupPid(const std::string& address, int32_t& pid) {
  std::lock_guard lock(m_pidMutex);
  return m_pidCache.lookupPid(address, pid);
}

// Returned by value, so the caller can read it without the lock.
std::map<std::string, int32_t> MacOSBus::cachedPids() {
  std::lock_guard lock(m_pidMutex);
  return m_pidCache.entries();
}

// Checks the pairing of every known device in two hops: the check runs on the bus thread, and a
// removal goes back to the queue, where deviceWasRemoved() changes the list. Does nothing while
// Bluetooth support is off or before the first start.
void MacOSBus::refresh() {
  if (!bluetoothSupport()) return;
  safe_executor exec;
  {
    std::lock_guard lock(m_startMutex);
    exec = m_executor;
  }
  if (!exec) return;
  std::weak_ptr<MacOSBus> weak = weak_from_this();
  for (const auto& d : knownDevices()) {
    VUROV_TRACE(kTag, 2, "posting refresh BT device state for pid=%04x to runloop", static_cast<unsigned>(d->pid()));
    // The block holds no reference to the bus: the bus must never end on its own thread.
    m_runLoop.perform([exec, weak, d] {
      VUROV_TRACE(kTag, 2, "Refreshing BT device state for pid=%04x, on bus runloop", static_cast<unsigned>(d->pid()));
      // The pairing check: a classic Bluetooth device no longer paired leaves the bus.
      if (!d->hasBluetoothDeviceObject() || d->isPairedBluetoothDevice()) return;
      VUROV_TRACE(kTag, 3, "  -- device has been unpaired... removing it!");
      // Weak, so that a waiting removal does not keep the device alive; deviceWasRemoved() ignores
      // one that has ended.
      std::weak_ptr<MacOSDevice> wd = d;
      exec.run_impl(
              [weak, wd] {
                if (auto bus = weak.lock()) bus->deviceWasRemoved(wd);
              },
              "")
          .ignore();
    });
  }
}

// The callback forwards each message with its argument, which allowPowerChange() needs to answer
// that very message.
void MacOSBus::registerForSystemPower() {
  auto power = m_services.power;
  if (!power) {
    VUROV_TRACE(kTag, runtime_log::kDebug, "-power- no power service: sleep and wake are not followed");
    return;
  }
  std::weak_ptr<MacOSBus> weak = weak_from_this();
  bool ok = power->registerForSystemPower([weak, queue = queueExecutor()](power::Message message, uint64_t argument) {
    // A message that finds the bus gone stays unanswered.
    handOver(queue, weak, "MacOSBus::systemPower",
             [message, argument](MacOSBus& b) { b.onMySleepCallBack(message, argument); });
  });
  // Where the system's power events cannot be reached (no system bus, no logind), the
  // power service says so once while that lasts; each start only notes it.
  if (!ok) {
    VUROV_TRACE(kTag, runtime_log::kDebug, "-power- IORegisterForSystemPower failed: sleep and wake are not followed");
    return;
  }
  // Set on success only: after a failure the next lazyStart() tries again, and the destructor has
  // nothing to deregister.
  m_powerRegistered = true;
}

void MacOSBus::unRegisterForSystemPower() {
  if (m_services.power) m_services.power->deregisterForSystemPower();
  m_powerRegistered = false;
}

// Runs on the job queue. `m_services.power` is not tested for null, because messages arrive only
// through a registration made with it.
void MacOSBus::onMySleepCallBack(power::Message message, uint64_t argument) {
  VUROV_TRACE(kTag, 3, "-power- messageType %08lx, arg %08lx", static_cast<unsigned long>(message),
              static_cast<unsigned long>(argument));
  switch (message) {
    case power::Message::WillSleep:
      // Devices and subscribers are told before the change is allowed, because the system may go
      // to sleep as soon as it has its answer.
      for (const auto& d : knownDevices()) d->onPowerChange(true);
      produce([](IIHardwareBus::PlugUnplug* s) { s->onPowerChange(true); }, "MacOSBus::PlugUnplug::onPowerChange");
      m_services.power->allowPowerChange(argument);
      return;
    case power::Message::CanSleep:
      m_services.power->allowPowerChange(argument);
      return;
    case power::Message::HasPoweredOn:
      // This only queues the handling of the nodes; the wake notices below do not wait for those
      // jobs.
      refreshBTDevices();
      for (const auto& d : knownDevices()) d->onPowerChange(false);
      produce([](IIHardwareBus::PlugUnplug* s) { s->onPowerChange(false); }, "MacOSBus::PlugUnplug::onPowerChange");
      return;
  }
}

// Gives known Bluetooth devices a fresh handle after a wake, matching them by address since the
// node may have changed. It adds no devices: a node whose address is not on the list is just
// traced.
void MacOSBus::refreshBTDevices() {
  VUROV_TRACE(kTag, 3, "MacOSBus::refreshBTDevices() begin...");
  std::weak_ptr<MacOSBus> weak = weak_from_this();
  for (const auto& info : HIDManagerCopyDevices()) {
    if (!hid::matches(info, m_matching)) continue;
    auto handle = std::make_shared<const hid::DeviceInfo>(info);
    // Each re-enumerated device is handled in a job of its own, after the wake handling.
    post([weak, handle] {
      auto bus = weak.lock();
      if (!bus) return;
      VUROV_TRACE(kTag, 3, "-hid- hidDeviceRef = %p", static_cast<const void*>(handle.get()));
      // Tested inside the job, so the setting that counts is the one in force when the job runs.
      if (!bus->bluetoothSupport()) {
        VUROV_TRACE(kTag, 3, "  -- Bluetooth support has been disabled. Ignoring reenumeration.");
        return;
      }
      if (!isBluetoothTransport(handle->transport)) {
        VUROV_TRACE(kTag, 3, "  -- This is not a Bluetooth device. Ignoring it.");
        return;
      }
      VUROV_TRACE(kTag, 3, "  -- This is a Bluetooth device.");
      // Without an address there is nothing to match a known device by, so the node is skipped.
      if (handle->deviceAddress.empty()) {
        VUROV_TRACE(kTag, 0, "  -- Could not retrieve Bluetooth device address.");
        return;
      }
      for (const auto& d : bus->knownDevices()) {
        if (!d->isBluetoothDevice() || d->getBTAddress().empty() || d->getBTAddress() != handle->deviceAddress) continue;
        VUROV_TRACE(kTag, 3, "  -- Reenumerating existing BlueTooth device: %s, name: %s",
                    handle->deviceAddress.c_str(), d->name().c_str());
        // The new handle replaces the old one even when the path is unchanged, which lets
        // onDeviceRemoved() recognise a late report about the old node.
        d->setHandle(handle);
        d->open();
        return;
      }
      VUROV_TRACE(kTag, 0, "  -- Could not find a device with BT address: %s in our list!",
                  handle->deviceAddress.c_str());
    });
  }
  VUROV_TRACE(kTag, 3, "MacOSBus::refreshBTDevices() ...end");
}

}  // namespace vurov
