#include "CrossPlatform/vurov/Source/MacOS/RavloDelegate.h"

#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/Source/TraceFormatting.h"

namespace vurov {
namespace {
constexpr const char* kTag = "MacOSBLE";
}

RavloDelegate::RavloDelegate(runloop::SerialQueue& queue, ravlo_uuids::Set uuids)
    : m_uuids(std::move(uuids)), m_queue(&queue) {}

void RavloDelegate::setNotificationSink(std::weak_ptr<IRavloNotifications> sink) {
  std::lock_guard lock(m_gateMutex);
  m_sink = std::move(sink);
}

void RavloDelegate::detachQueue() {
  std::lock_guard lock(m_gateMutex);
  m_queue = nullptr;
}

void RavloDelegate::deliver(std::function<void(IRavloNotifications&)> f) {
  std::lock_guard lock(m_gateMutex);
  if (!m_queue) return;
  std::weak_ptr<RavloDelegate> weak = weak_from_this();
  m_queue->async([weak, f = std::move(f)] {
    auto self = weak.lock();
    if (!self) return;
    // The sink is held for the whole call: a notification that drops the sink's last
    // other reference ends it after the call, not in the middle of it.
    std::shared_ptr<IRavloNotifications> sink;
    {
      std::lock_guard lock(self->m_gateMutex);
      sink = self->m_sink.lock();
    }
    if (sink) f(*sink);
  });
}

bluetooth::GattCentral::Delegate RavloDelegate::centralDelegate(std::shared_ptr<bluetooth::GattCentral> central) {
  std::weak_ptr<RavloDelegate> weak = weak_from_this();
  std::weak_ptr<bluetooth::GattCentral> weakCentral = central;
  bluetooth::GattCentral::Delegate d;
  d.stateChanged = [weak](bool on) {
    VUROV_TRACE(kTag, 3, "BLE centralManagerDidUpdateState to %d", on ? 5 : 4);
    if (auto self = weak.lock()) self->deliver([](IRavloNotifications& n) { n.onState(); });
  };
  d.discovered = [weak, weakCentral](const bluetooth::PeripheralId& p) {
    VUROV_TRACE(kTag, 3, "BLE didDiscoverPeripheral %s", p.c_str());
    auto self = weak.lock();
    if (!self) return;
    self->deliver([self = self.get(), weakCentral, p](IRavloNotifications& n) {
      n.onDeviceInRange(p);
      auto central = weakCentral.lock();
      if (central && central->state(p) == bluetooth::PeripheralState::Disconnected) {
        self->retainDevice(p);
        central->connect(p);
      }
    });
  };
  d.connected = [weak, weakCentral](const bluetooth::PeripheralId& p) {
    VUROV_TRACE(kTag, 3, "BLE didConnectPeripheral %s", p.c_str());
    auto self = weak.lock();
    if (!self) return;
    self->deliver([weakCentral, p](IRavloNotifications& n) {
      n.onDeviceConnect(p);
      if (auto central = weakCentral.lock()) {
        VUROV_TRACE(kTag, 3, "BLE   dev name %s", central->name(p).c_str());
        central->discoverCharacteristics(p);
      }
    });
  };
  d.disconnected = [weak](const bluetooth::PeripheralId& p) {
    VUROV_TRACE(kTag, 3, "BLE didDisconnectPeripheral %s with error = (null)", p.c_str());
    auto self = weak.lock();
    if (!self) return;
    self->deliver([self = self.get(), p](IRavloNotifications& n) {
      n.onDeviceDisconnect(p);
      VUROV_TRACE(kTag, 3, "handling removal of peripheral %s, ref0", p.c_str());
      self->releaseDeviceAllOccurrences(p);
    });
  };
  d.connectFailed = [weak](const bluetooth::PeripheralId& p, const std::string& error) {
    VUROV_TRACE(kTag, 3, "BLE didFailToConnectPeripheral %s with error = %s", p.c_str(), error.c_str());
    auto self = weak.lock();
    if (!self) return;
    self->deliver([self = self.get(), p](IRavloNotifications&) {
      VUROV_TRACE(kTag, 3, "aborting probe of peripheral %s, ref-", p.c_str());
      self->releaseDevice(p);
    });
  };
  d.characteristics = [weak, weakCentral](const bluetooth::PeripheralId& p,
                                          const std::vector<bluetooth::Characteristic>& list) {
    VUROV_TRACE(kTag, 3, "BLE didDiscoverServices, error=(null)");
    auto self = weak.lock();
    if (!self) return;
    self->deliver([self = self.get(), weakCentral, p, list](IRavloNotifications&) {
      if (auto central = weakCentral.lock()) self->onCharacteristics(central, p, list);
    });
  };
  d.valueRead = [weak](const bluetooth::PeripheralId& p, const bluetooth::CharacteristicId& c,
                       const bluetooth::Bytes& value) {
    auto self = weak.lock();
    if (!self) return;
    self->deliver([self = self.get(), p, c, value](IRavloNotifications& n) {
      auto it = self->m_characteristicUuids.find(c);
      if (it == self->m_characteristicUuids.end()) return;
      VUROV_TRACE(kTag, 3, "BLE didUpdateValueForCharacteristic uuid <%s>, value=%s, isnotif=0, error=(null)",
                  it->second.c_str(), hex_bytes_lowercase(value.data(), value.size()).c_str());
      if (it->second == self->m_uuids.serialNumber) {
        std::string text(value.begin(), value.end());
        VUROV_TRACE(kTag, 3, "BLE   characteristic str=%s", text.c_str());
        n.onDeviceSerial(p, text);
      } else if (it->second == self->m_uuids.pnpId) {
        n.onDevicePnpId(p, value);
      } else if (it->second == self->m_uuids.report1 || it->second == self->m_uuids.report5) {
        n.onReport(p, value);
      }
    });
  };
  d.valueNotified = [weak](const bluetooth::PeripheralId& p, const bluetooth::CharacteristicId& c,
                           const bluetooth::Bytes& value) {
    auto self = weak.lock();
    if (!self) return;
    self->deliver([self = self.get(), p, c, value](IRavloNotifications& n) {
      auto it = self->m_characteristicUuids.find(c);
      if (it == self->m_characteristicUuids.end()) return;
      VUROV_TRACE(kTag, 3, "BLE didUpdateValueForCharacteristic uuid <%s>, value=%s, isnotif=1, error=(null)",
                  it->second.c_str(), hex_bytes_lowercase(value.data(), value.size()).c_str());
      if (it->second == self->m_uuids.report1 || it->second == self->m_uuids.report5) n.onReport(p, value);
    });
  };
  d.notifyStateChanged = [weak](const bluetooth::PeripheralId& p, const bluetooth::CharacteristicId& c,
                                const std::string& error) {
    VUROV_TRACE(kTag, 3, "BLE didUpdateNotificationStateForCharacteristic %s, error=%s", c.c_str(),
                error.empty() ? "(null)" : error.c_str());
    if (!error.empty()) return;
    if (auto self = weak.lock()) self->deliver([p](IRavloNotifications& n) { n.onSwitched(p); });
  };
  return d;
}

void RavloDelegate::onCharacteristics(const std::shared_ptr<bluetooth::GattCentral>& central,
                                      const bluetooth::PeripheralId& p,
                                      const std::vector<bluetooth::Characteristic>& list) {
  std::shared_ptr<IRavloNotifications> sink;
  {
    std::lock_guard lock(m_gateMutex);
    sink = m_sink.lock();
  }
  for (const auto& c : list) {
    VUROV_TRACE(kTag, 3, "BLE   characteristic uuid <%s> %s", c.uuid.c_str(), c.id.c_str());
    const bool wanted = c.uuid == m_uuids.serialNumber || c.uuid == m_uuids.pnpId || c.uuid == m_uuids.report1 ||
                        c.uuid == m_uuids.report5;
    if (!wanted) continue;
    m_characteristicUuids[c.id] = c.uuid;
    if (c.uuid == m_uuids.serialNumber || c.uuid == m_uuids.pnpId)
      central->readValue(p, c.id);
    else if (sink)
      sink->onDeviceRavlo(p, c.id);
  }
}

void RavloDelegate::retainDevice(const bluetooth::PeripheralId& p) {
  int& count = m_probeReferences[p];
  VUROV_TRACE(kTag, 3, "retainDevice peripheral %s count was %d", p.c_str(), count);
  ++count;
  VUROV_TRACE(kTag, 3, "retainDevice peripheral %s count now %d", p.c_str(), count);
}

void RavloDelegate::releaseDevice(const bluetooth::PeripheralId& p) {
  auto it = m_probeReferences.find(p);
  int before = it == m_probeReferences.end() ? 0 : it->second;
  VUROV_TRACE(kTag, 3, "releaseDevice peripheral %s count was %d", p.c_str(), before);
  if (it != m_probeReferences.end() && --it->second <= 0) m_probeReferences.erase(it);
  VUROV_TRACE(kTag, 3, "releaseDevice peripheral %s count now %d", p.c_str(), probeReferences(p));
}

void RavloDelegate::releaseDeviceAllOccurrences(const bluetooth::PeripheralId& p) {
  VUROV_TRACE(kTag, 3, "releaseDeviceAllOccurrences peripheral %s count was %d", p.c_str(), probeReferences(p));
  m_probeReferences.erase(p);
  VUROV_TRACE(kTag, 3, "releaseDeviceAllOccurrences peripheral %s count now %d", p.c_str(), 0);
}

int RavloDelegate::probeReferences(const bluetooth::PeripheralId& p) const {
  auto it = m_probeReferences.find(p);
  return it == m_probeReferences.end() ? 0 : it->second;
}

}  // namespace vurov
