#include "CrossPlatform/vurov/Source/MacOS/MacOSRavlo.h"

#include "CrossPlatform/vurov/Source/Future.h"
#include "CrossPlatform/vurov/Source/MacOS/MacOSBus.h"
#include "CrossPlatform/vurov/Source/MacOS/MacOSDevice.h"
#include "CrossPlatform/vurov/Source/MacOS/RavloDelegate.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/Source/TraceFormatting.h"
#include "CrossPlatform/vurov/Source/VurovException.h"
#include "CrossPlatform/vurov/Source/WeakExecutor.h"

namespace vurov {
namespace {
constexpr const char* kTag = "MacOSBLE";
}

const std::vector<Byte> MacOSRavlo::kSwitchBackRequest = {0x10, 0xFF, 0x00, 0x1F};

std::shared_ptr<MacOSRavlo> MacOSRavlo::create(std::shared_ptr<MacOSBus> bus, bool writeToRavlo, bool monitorRavlo,
                                               executor exec, std::shared_ptr<bluetooth::GattCentral> central,
                                               uint16_t vendorId) {
  std::shared_ptr<MacOSRavlo> ravlo(new MacOSRavlo(std::move(bus), writeToRavlo, monitorRavlo, central, vendorId));
  ravlo->m_executor = weak_executor(std::move(exec), ravlo->weak_from_this());
  if (central) {
    ravlo->m_delegate->setNotificationSink(std::weak_ptr<IRavloNotifications>(ravlo));
    VUROV_TRACE(kTag, 3, "Created cbmanager");
    VUROV_TRACE(kTag, 3, "CBManager state is %d", central->poweredOn() ? 5 : 4);
    VUROV_TRACE(kTag, 3, "CBManager authorization selector not present");
    // The system reports its state once at the start, as a state change.
    auto delegate = ravlo->m_delegate->centralDelegate(central);
    central->setDelegate(delegate);
    if (delegate.stateChanged) delegate.stateChanged(central->poweredOn());
  }
  return ravlo;
}

MacOSRavlo::MacOSRavlo(std::shared_ptr<MacOSBus> bus, bool writeToRavlo, bool monitorRavlo,
                       std::shared_ptr<bluetooth::GattCentral> central, uint16_t vendorId)
    : m_bus(bus),
      m_centralManager(std::move(central)),
      monitor_ravlo(monitorRavlo),
      m_vendorId(vendorId),
      m_uuids(ravlo_uuids::forVendor(vendorId)),
      write_to_ravlo(writeToRavlo) {
  VUROV_TRACE(kTag, 2, "MacOSRavlo::MacOSRavlo write_to_ravlo is %d", write_to_ravlo ? 1 : 0);
  VUROV_TRACE(kTag, 2, "MacOSRavlo::MacOSRavlo monitor_ravlo is %d", monitor_ravlo ? 1 : 0);
  m_delegate = std::make_shared<RavloDelegate>(m_queue, m_uuids);
}

MacOSRavlo::~MacOSRavlo() {
  // No callback may reach the object from here on: the sink is cleared, and a block
  // that is running on the queue now is waited for.
  if (m_centralManager) m_centralManager->setDelegate({});
  m_delegate->setNotificationSink({});
  if (!m_queue.isCurrent()) m_queue.sync([] {});
  m_delegate->detachQueue();
  for (const auto& [device, p] : m_deviceToPeripheral)
    VUROV_TRACE(kTag, 3, "Deconstructing peripheral %s, releasing", p.c_str());
}

template <class F>
auto MacOSRavlo::onQueue(F f) -> decltype(f()) {
  if constexpr (std::is_void_v<decltype(f())>) {
    m_queue.sync(f);
  } else {
    std::optional<decltype(f())> result;
    m_queue.sync([&] { result.emplace(f()); });
    return std::move(*result);
  }
}

void MacOSRavlo::startScan() {
  VUROV_TRACE(kTag, 2, "MacOSRavlo::startScan enter");
  m_scanWanted = true;
  onQueue([this] { startScanOnQueue(); });
  VUROV_TRACE(kTag, 2, "MacOSRavlo::startScan exit");
}

void MacOSRavlo::startScanOnQueue() {
  if (m_centralManager && m_centralManager->poweredOn()) m_centralManager->startScan(m_uuids.service5);
}

void MacOSRavlo::stopScan() {
  VUROV_TRACE(kTag, 2, "MacOSRavlo::stopScan enter");
  m_scanWanted = false;
  onQueue([this] {
    if (m_centralManager && m_centralManager->poweredOn()) m_centralManager->stopScan();
  });
  VUROV_TRACE(kTag, 2, "MacOSRavlo::stopScan exit");
}

void MacOSRavlo::onState() {
  if (!m_centralManager) {
    VUROV_TRACE(kTag, 2, "MacOSRavlo::onState no cbmanager");
    return;
  }
  const bool on = m_centralManager->poweredOn();
  VUROV_TRACE(kTag, 3, "MacOSRavlo::onState cbmanager state is %d", on ? 5 : 4);
  if (!on) return;
  if (m_scanWanted) startScanOnQueue();
  if (!m_enumerationPending) {
    VUROV_TRACE(kTag, 2, "MacOSRavlo::onState no pending ravlo enumeration");
    return;
  }
  m_enumerationPending = false;
  auto connected = m_centralManager->connectedPeripherals({m_uuids.service1, m_uuids.service5});
  VUROV_TRACE(kTag, 2, "MacOSRavlo::onState got %d devices", static_cast<int>(connected.size()));
  for (const auto& p : connected) {
    VUROV_TRACE(kTag, 3, "probing peripheral %s, ref+", p.c_str());
    m_delegate->retainDevice(p);
    auto paired = m_centralManager->isPaired(p);
    if (paired && !*paired) onDeviceInRange(p);
    // Connected already: the connection request makes the system report it (again).
    m_centralManager->connect(p);
  }
}

void MacOSRavlo::onDeviceInRange(const Peripheral& p) { m_inRange.insert(p); }

void MacOSRavlo::onDeviceConnect(const Peripheral& p) {
  auto it = m_peripheralToDevice.find(p);
  if (it == m_peripheralToDevice.end()) return;
  WeakDevice weak = it->second;
  m_executor
      .run_impl(
          [weak] {
            if (auto device = weak.lock()) device->checkConnection();
          },
          "MacOSRavlo::connect")
      .ignore();
}

void MacOSRavlo::onDeviceDisconnect(const Peripheral& p) {
  if (auto it = m_peripheralToDevice.find(p); it != m_peripheralToDevice.end()) {
    WeakDevice weak = it->second;
    m_deviceToCharacteristic.erase(weak);
    std::weak_ptr<MacOSBus> bus = m_bus;
    m_executor
        .run_impl(
            [weak, bus] {
              auto device = weak.lock();
              if (!device) return;
              device->checkConnection();
              if (device->isPairedBluetoothDevice()) return;
              if (auto b = bus.lock()) b->deviceWasRemoved(weak);
            },
            "MacOSRavlo::disconnect")
        .ignore();
  }
  m_serials.erase(p);
  m_pids.erase(p);
  m_ravloCharacteristics.erase(p);
  m_delegate->releaseDevice(p);
}

void MacOSRavlo::onDeviceSerial(const Peripheral& p, const std::string& serial) {
  VUROV_TRACE(kTag, 3, "device %s has serial %s", p.c_str(), serial.c_str());
  if (m_serials.count(p)) {
    m_delegate->releaseDevice(p);
    return;
  }
  m_serials[p] = serial;
  processDev(p);
}

void MacOSRavlo::onDevicePnpId(const Peripheral& p, const bluetooth::Bytes& value) {
  uint16_t vid = 0, pid = 0;
  if (value.size() >= 5) {
    vid = static_cast<uint16_t>(value[1] | (value[2] << 8));
    pid = static_cast<uint16_t>(value[3] | (value[4] << 8));
  }
  VUROV_TRACE(kTag, 3, "device %s has pnp %s decoded to vid=0x%04x pid=0x%04x", p.c_str(),
              hex_bytes_lowercase(value.data(), value.size()).c_str(), vid, pid);
  if (vid != m_vendorId || pid == 0 || m_pids.count(p)) {
    m_delegate->releaseDevice(p);
    return;
  }
  m_pids[p] = pid;
  processDev(p);
}

void MacOSRavlo::onDeviceRavlo(const Peripheral& p, const Characteristic& c) {
  VUROV_TRACE(kTag, 3, "device %s has ravlo %s", p.c_str(), c.c_str());
  if (m_ravloCharacteristics.count(p)) {
    m_delegate->releaseDevice(p);
    return;
  }
  m_ravloCharacteristics[p] = c;
  processDev(p);
}

bool MacOSRavlo::sameDevice(const Peripheral& p, const std::shared_ptr<MacOSDevice>& device) {
  if (device->pid() != m_pids[p]) return false;
  // A HID device over BlueZ carries the peripheral's address instead of its serial number.
  std::string serial = device->serial();
  if (serial.empty()) {
    std::string address = device->getBTAddress();
    return !address.empty() && m_centralManager && address == m_centralManager->address(p);
  }
  return serial == m_serials[p];
}

void MacOSRavlo::processDev(const Peripheral& p) {
  if (!m_serials.count(p) || !m_pids.count(p) || !m_ravloCharacteristics.count(p)) {
    VUROV_TRACE(kTag, 2, "ravlo device not complete yet");
    return;
  }
  if (m_inRange.count(p) && !m_peripheralToDevice.count(p)) {
    // Only peripherals the system has paired become library devices.
    auto paired = m_centralManager ? m_centralManager->isPaired(p) : std::nullopt;
    if (paired.value_or(false)) {
      std::weak_ptr<MacOSBus> bus = m_bus;
      std::weak_ptr<MacOSRavlo> self = weak_from_this();
      int32_t pid = m_pids[p];
      std::string serial = m_serials[p];
      m_executor
          .run_impl(
              [bus, self, p, pid, serial] {
                auto b = bus.lock();
                auto ravlo = self.lock();
                if (!b || !ravlo) return;
                auto device = b->onBLEDeviceInRange(p, pid, serial);
                if (!device) return;
                ravlo->addDevice(device);
                ravlo->onQueue([&] {
                  ravlo->m_inRange.erase(p);
                  ravlo->processDev(p);
                });
              },
              "MacOSRavlo::inRange")
          .ignore();
      return;
    }
    VUROV_TRACE(kTag, 2, "peripheral %s is not paired with the system: not a library device", p.c_str());
    m_inRange.erase(p);
  }
  if (auto it = m_peripheralToDevice.find(p); it != m_peripheralToDevice.end()) {
    WeakDevice weak = it->second;
    if (auto device = weak.lock(); device && sameDevice(p, device)) onMatched(p, weak);
  } else {
    for (auto dit = m_pendingDevices.begin(); dit != m_pendingDevices.end(); ++dit) {
      auto device = dit->lock();
      if (!device) {
        VUROV_TRACE(kTag, 2, "expired");
        continue;
      }
      VUROV_TRACE(kTag, 2, "comparing ravlo 0x%04x/%s to macdev 0x%04x/%s", static_cast<unsigned>(m_pids[p]),
                  m_serials[p].c_str(), static_cast<unsigned>(device->pid()), device->serial().c_str());
      if (!sameDevice(p, device)) {
        VUROV_TRACE(kTag, 2, "mismatch");
        continue;
      }
      WeakDevice weak = *dit;
      m_peripheralToDevice[p] = weak;
      m_inRange.erase(p);
      m_pendingDevices.erase(dit);
      onMatched(p, weak);
      break;
    }
  }
  m_serials.erase(p);
  m_pids.erase(p);
  m_ravloCharacteristics.erase(p);
  VUROV_TRACE(kTag, 3, "done probing peripheral %s, ref-", p.c_str());
  m_delegate->releaseDevice(p);
}

void MacOSRavlo::onMatched(const Peripheral& p, const WeakDevice& device) {
  VUROV_TRACE(kTag, 2, "matched");
  Characteristic c = m_ravloCharacteristics[p];
  m_deviceToPeripheral[device] = p;
  m_deviceToCharacteristic[device] = c;
  VUROV_TRACE(kTag, 3, "using peripheral %s, retaining", p.c_str());
  m_switchPending.insert(p);
  if (m_centralManager) m_centralManager->startNotify(p, c);
}

void MacOSRavlo::addDevice(WeakDevice device) {
  onQueue([&] {
    VUROV_TRACE(kTag, 2, "MacOSRavlo::addDevice enter");
    if (!monitor_ravlo && !write_to_ravlo) {
      VUROV_TRACE(kTag, 2, "MacOSRavlo::addDevice not monitoring ravlo");
    } else if (!m_centralManager) {
      VUROV_TRACE(kTag, 2, "MacOSRavlo::addDevice no cbmanager");
    } else if (!m_pendingDevices.count(device)) {
      VUROV_TRACE(kTag, 2, "MacOSRavlo::addDevice looking for matching ravlo");
      m_pendingDevices.insert(device);
      m_enumerationPending = true;
      onState();
    }
    VUROV_TRACE(kTag, 2, "MacOSRavlo::addDevice exit");
  });
}

void MacOSRavlo::removeDevice(WeakDevice device) {
  onQueue([&] {
    VUROV_TRACE(kTag, 2, "MacOSRavlo::removeDevice enter");
    m_pendingDevices.erase(device);
    std::owner_less<WeakDevice> less;
    for (auto it = m_peripheralToDevice.begin(); it != m_peripheralToDevice.end();) {
      bool same = !less(it->second, device) && !less(device, it->second);
      it = same ? m_peripheralToDevice.erase(it) : std::next(it);
    }
    if (auto it = m_deviceToPeripheral.find(device); it != m_deviceToPeripheral.end()) {
      VUROV_TRACE(kTag, 3, "Removing peripheral %s, releasing", it->second.c_str());
      m_deviceToPeripheral.erase(it);
    }
    m_deviceToCharacteristic.erase(device);
    VUROV_TRACE(kTag, 2, "MacOSRavlo::removeDevice exit");
  });
}

void MacOSRavlo::onSwitched(const Peripheral& p) {
  if (m_switchPending.count(p)) {
    VUROV_TRACE(kTag, 2, "switching back to Vextor");
    switchBack(p);
  } else {
    VUROV_TRACE(kTag, 2, "device switched by some other software");
  }
}

void MacOSRavlo::onReport(const Peripheral& p, const bluetooth::Bytes& value) {
  VUROV_TRACE(kTag, 2, "ravlo report");
  if (m_switchPending.count(p)) {
    VUROV_TRACE(kTag, 2, "switching back to Vextor");
    switchBack(p);
  }
  auto it = m_peripheralToDevice.find(p);
  if (it == m_peripheralToDevice.end()) return;
  if (auto device = it->second.lock())
    device->onRavloReport(value.data(), static_cast<int>(value.size()));
}

void MacOSRavlo::switchBack(const Peripheral& p) {
  auto it = m_peripheralToDevice.find(p);
  if (it == m_peripheralToDevice.end()) {
    VUROV_TRACE(kTag, 1, "not attached (?)");
    m_switchPending.erase(p);
    return;
  }
  VUROV_TRACE(kTag, 2, "sending fake Vextor write (get protocol request)");
  WeakDevice weak = it->second;
  std::weak_ptr<MacOSRavlo> self = weak_from_this();
  // The job waits for the device's write and reads its outcome: after a spurious write
  // error the peripheral is pending again, so that its next report or notification-state
  // change retries the switch back.
  m_executor
      .run_impl(
          [weak, self, p] {
            auto device = weak.lock();
            if (!device) return;
            try {
              device->write(kSwitchBackRequest, false).get();
            } catch (const VurovException& e) {
              if (e.status().code() != ErrorCode::SpuriousWriteError) {
                VUROV_TRACE(kTag, 2, "write failed, will not retry");
                return;
              }
              VUROV_TRACE(kTag, 2, "write failed, will retry");
              if (auto ravlo = self.lock()) ravlo->onQueue([&] { ravlo->m_switchPending.insert(p); });
            }
          },
          "MacOSRavlo::switchBack")
      .ignore();
  m_switchPending.erase(p);
}

bool MacOSRavlo::dowrite(const std::shared_ptr<MacOSDevice>& device, std::vector<Byte>& message) {
  if (!write_to_ravlo) return false;
  return onQueue([&]() -> bool {
    auto pit = m_deviceToPeripheral.find(device);
    if (pit == m_deviceToPeripheral.end()) {
      VUROV_TRACE(kTag, 1, "MacOSRavlo::dowrite not writing to ravlo because no matching ravlo present");
      return false;
    }
    VUROV_TRACE(kTag, 2, "MacOSRavlo::dowrite report is %d bytes", static_cast<int>(message.size()));
    if (message.size() <= 2) {
      VUROV_TRACE(kTag, 1, "MacOSRavlo::dowrite skipping short report");
      return false;
    }
    VUROV_TRACE(kTag, 2, "MacOSRavlo::dowrite writing last %d bytes of report", static_cast<int>(message.size() - 2));
    VUROV_TRACE(kTag, 3, "-ravlo- 0x%x [W]: %s", static_cast<unsigned>(device->pid()),
                hex_bytes_lowercase(message.data() + 2, message.size() - 2).c_str());
    const Peripheral& p = pit->second;
    if (!m_centralManager || m_centralManager->state(p) != bluetooth::PeripheralState::Connected) {
      VUROV_TRACE(kTag, 1, "MacOSRavlo::dowrite peripheral %s not connected", p.c_str());
      if (m_centralManager) m_centralManager->connect(p);
      return false;
    }
    auto cit = m_deviceToCharacteristic.find(device);
    if (cit == m_deviceToCharacteristic.end()) {
      VUROV_TRACE(kTag, 1, "MacOSRavlo::dowrite peripheral %s not ready", p.c_str());
      return false;
    }
    if (!m_centralManager->notifying(cit->second)) {
      VUROV_TRACE(kTag, 1, "MacOSRavlo::dowrite characteristic %s not notifying", cit->second.c_str());
      return false;
    }
    return m_centralManager->writeWithoutResponse(cit->second, bluetooth::Bytes(message.begin() + 2, message.end()));
  });
}

bluetooth::PeripheralState MacOSRavlo::peripheralState(const Peripheral& p) {
  return m_centralManager ? m_centralManager->state(p) : bluetooth::PeripheralState::Disconnected;
}

std::optional<bool> MacOSRavlo::peripheralPaired(const Peripheral& p) {
  return m_centralManager ? m_centralManager->isPaired(p) : std::nullopt;
}

std::string MacOSRavlo::peripheralName(const Peripheral& p) {
  return m_centralManager ? m_centralManager->name(p) : std::string();
}

std::string MacOSRavlo::peripheralAddress(const Peripheral& p) {
  return m_centralManager ? m_centralManager->address(p) : std::string();
}

MacOSRavlo::PeripheralView MacOSRavlo::view(const Peripheral& p) {
  return onQueue([&] {
    PeripheralView v;
    v.probeReferences = m_delegate->probeReferences(p);
    v.inRange = m_inRange.count(p) > 0;
    v.switchPending = m_switchPending.count(p) > 0;
    v.matched = m_peripheralToDevice.count(p) > 0;
    for (const auto& [device, peripheral] : m_deviceToPeripheral)
      if (peripheral == p) v.characteristic = m_deviceToCharacteristic.count(device) > 0;
    return v;
  });
}

size_t MacOSRavlo::pendingDevices() {
  return onQueue([&] { return m_pendingDevices.size(); });
}

}  // namespace vurov
