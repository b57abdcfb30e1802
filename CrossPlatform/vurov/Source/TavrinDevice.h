#pragma once
// The hardware device of one occupied pairing slot of a Tavrin receiver. It has no link
// of its own: its writes leave through the receiver's link with byte 1 set to the slot's
// device index (index + 1), and the receiver bus hands it the reports routed to its slot,
// which it publishes with byte 1 set to 0xFF, so the layers above see a device on a link
// of its own. Its path is the receiver's path, ":" and the slot index.
//
// Beyond the hardware-device interface: the slot's pairing information (kept from the
// first answer on), marking the software present on the receiver once configured, and
// shutting that down. The bus is held weakly; without it those operations fail with
// DeviceRemoved.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/IPairedHardwareDevice.h"
#include "CrossPlatform/vurov/Source/ReceiverRecords.h"
#include "CrossPlatform/vurov/Source/SharedLinkDevice.h"

namespace vurov {

class TavrinBus;

class TavrinDevice : public SharedLinkDevice, public IPairedHardwareDevice {
 public:
  TavrinDevice(std::shared_ptr<TavrinBus> bus, int32_t index, int32_t pid, DeviceType deviceType,
               ProtocolType protocolType, bool connected);
  ~TavrinDevice() override;

  static int32_t instanceCount() { return g_instanceCount.load(); }

  // ---- IIHardwareDevice ----
  future<void> write(std::vector<Byte> report, bool blocking) override;
  std::shared_ptr<IHardwareBus> bus() override;
  std::string name() override;
  future<std::string> name_async() override;
  int activity() override { return m_activity.load(); }
  BusType bus_type() override { return BusType::Tavrin; }
  int bus_port() override { return m_index + 1; }
  PlatformHandle handle() override;

  // ---- from the receiver bus ----
  void set_activity(int counter) { m_activity = counter; }

  int32_t index() const { return m_index; }
  DeviceType device_type() const { return m_deviceType; }
  ProtocolType protocol_type() const { return m_protocolType; }

  // ---- for the request engine over this device ----
  future<void> set_configured_async() override;
  future<void> shutdown_async() override;
  future<PairingInfo> pairing_info() override;
  future<BleTorvPairing::Info> ble_torv_pairing_info() override;

 protected:
  void follow_link_writes() override;

 private:
  std::shared_ptr<TavrinBus> lockBus() const { return m_bus.lock(); }
  safe_executor weakExecutor();

  static inline std::atomic<int32_t> g_instanceCount{0};

  std::weak_ptr<TavrinBus> m_bus;
  const int32_t m_index;
  const DeviceType m_deviceType;
  const ProtocolType m_protocolType;
  std::atomic<int> m_activity{0};
  std::mutex m_bleTorvCacheMutex;
  bool m_bleTorvCacheValid = false;
  BleTorvPairing::Info m_bleTorvPairingInfo;
  std::mutex m_pairingCacheMutex;
  bool m_pairingCacheValid = false;
  PairingInfo m_pairingInfo;
};

}  // namespace vurov
