#pragma once
// The bus of the sub-devices that a hub reaches by a one-byte index over its own link. It
// keeps one AccessoryDevice per present index, announces plug and unplug when an index
// comes, goes or changes identity, drives a sub-device's connect and disconnect when its
// link state changes, and routes the hub's reports and write events to the sub-device
// named by byte 1. Towards callers it is a hardware bus (added by the device manager) and
// a receiver whose operations are the stub's, except `paired_devices` and `device`.
//
// The state of each index comes from outside, through set_index_state; the bus reads
// nothing from the hub to learn it. State of one index:
//
//   absent --present--> present (connected or not, as reported)      onPlug
//   present --present, same identity, connected--> connected          the device's onConnect
//   present --present, same identity, not connected--> disconnected   onFastDisconnect, onDisconnect
//   present --present, other identity--> present (a new device)       onUnplug (old), onPlug (new)
//   present --not present--> absent                                   onUnplug
//   disconnected --a routed report that is no error response--> connected   onConnect
//
// Threads: hub reports and write events arrive at once on the thread that publishes them
// from the hub; the manager's active-state events on the bus's own lane from the manager;
// set_index_state on its caller's thread. Both executors hold the bus weakly, so
// events for a bus that is gone are dropped. The map mutex is a leaf lock, never held
// while a sub-device, the hub, the manager or a producer is called.
//
// set_index_state calls are serialised per bus: one call's lookup, decision, map change
// and announcements run before the next call's lookup, so two calls for one index can
// neither both insert a device nor lose an unplug, and the plug and unplug events of an
// index come in the order of the changes. A PlugUnplug or Connect subscriber on the
// immediate executor must therefore not call set_index_state from its callback.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/IAccessoryBus.h"
#include "CrossPlatform/vurov/Source/IDevice.h"
#include "CrossPlatform/vurov/Source/IDeviceManager.h"
#include "CrossPlatform/vurov/Source/IHardwareBus.h"
#include "CrossPlatform/vurov/Source/IReceiver.h"

namespace vurov {

class AccessoryDevice;

class AccessoryBus : public IAccessoryBus,
                     public IHardwareBus,
                     public ReceiverStub,
                     public Subscriber<IIDevice::WriteReport>,
                     public Subscriber<IIDeviceManager::ActiveChanged>,
                     public Subscriber<IIDevice::Report>,
                     public std::enable_shared_from_this<AccessoryBus> {
 public:
  // The bus of `hub`'s sub-devices, owned by a shared pointer, following the manager's
  // active state when the manager still exists.
  static std::shared_ptr<AccessoryBus> Create(std::shared_ptr<IDeviceManager> manager, std::shared_ptr<IDevice> hub);
  ~AccessoryBus() override;

  // ---- the accessory bus ----
  void set_index_state(uint32_t index, bool present, bool connected, int32_t pid, std::string name,
                       uint32_t max_packet_size) override;
  std::shared_ptr<AccessoryDevice> get_device_at_index(int32_t index);
  // An empty device erases the index; any other is stored there.
  void set_device_at_index(int32_t index, std::shared_ptr<AccessoryDevice> device);
  size_t get_indexed_device_count();
  // A sub-device got a write subscriber: follow the hub's write events (once).
  void want_writes();

  // ---- the receiver ----
  std::vector<std::shared_ptr<IDevice>> paired_devices() override;
  std::shared_ptr<IDevice> device() override { return m_hub.lock(); }

  // ---- the hardware bus ----
  std::vector<std::shared_ptr<IHardwareDevice>> devices() override;

  // ---- events of the hub and the manager ----
  void onReport(std::vector<Byte> report, uint32_t value, uint32_t length, IIDevice::ReportType type) override;
  void onWriteReport(std::vector<Byte> report, ErrorCode result, uint32_t value) override;
  void onReadReport(std::vector<Byte> report, ErrorCode result, uint32_t value) override;
  void onActiveChanged(bool active) override;

  uint32_t hub_pid() const { return m_hub_pid; }

 protected:
  AccessoryBus(std::shared_ptr<IDeviceManager> manager, std::shared_ptr<IDevice> hub);
  void init();

  using Producer<IIAccessoryBus::Reenumerate>::on_subscribe;
  using Producer<IIAccessoryBus::Reenumerate>::on_unsubscribe;
  using Producer<IIReceiver::BleTorvDiscovery>::on_subscribe;
  using Producer<IIReceiver::BleTorvPairing>::on_subscribe;
  using Producer<IIReceiver::DfuControlTimeout>::on_subscribe;
  using Producer<IIReceiver::LockingChange>::on_subscribe;
  using Producer<IIReceiver::RegisterZeroOverwritten>::on_subscribe;
  using Producer<IIReceiver::BleTorvDiscovery>::on_unsubscribe;
  using Producer<IIReceiver::BleTorvPairing>::on_unsubscribe;
  using Producer<IIReceiver::DfuControlTimeout>::on_unsubscribe;
  using Producer<IIReceiver::LockingChange>::on_unsubscribe;
  using Producer<IIReceiver::RegisterZeroOverwritten>::on_unsubscribe;
  void on_subscribe(IIHardwareBus::PlugUnplug* subscriber) override;
  void on_unsubscribe(IIHardwareBus::PlugUnplug* subscriber) override;

 private:
  // The bus's lane and the immediate executor, both bound weakly to the bus.
  safe_executor queueExecutor();
  safe_executor immediateExecutor();
  void removal(int32_t index, const std::shared_ptr<AccessoryDevice>& device);
  void arrival(int32_t index, bool connected, int32_t pid, const std::string& name, uint32_t max_packet_size);
  // The sub-device a hub report or write event is for: at least 7 bytes, byte 1 neither
  // 0x00 nor 0xFF, and a device at that index.
  std::shared_ptr<AccessoryDevice> routedDevice(const std::vector<Byte>& report);

  const uint32_t m_hub_pid;
  bool m_was_active = false;    // the bus's lane only
  bool m_active_known = false;  // the bus's lane only
  const std::weak_ptr<IDevice> m_hub;
  const std::weak_ptr<IDeviceManager> m_manager;
  std::mutex m_index_state_mutex;  // serialises set_index_state; taken before m_mutex
  std::mutex m_mutex;              // guards m_devices
  std::map<uint32_t, std::shared_ptr<AccessoryDevice>> m_devices;
  executor m_queue;
};

}  // namespace vurov
