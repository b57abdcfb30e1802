#pragma once
// The filter bus that follows the devices of the bus beneath through their Bluetooth
// pairings. Instead of the hardware devices beneath it hands out one PairingDevice per
// device path, made when the path is first seen and kept across disconnections while the
// device stays paired, and shown only while the pairing device says it is visible. Monitor
// channels (the second hardware device of a Low Energy device: its ravlo link or its HID
// device, whichever the bus does not drive) are attached to the pairing device of the same
// Bluetooth device instead of being presented. The table is kept in the pairing cache file
// ("paired.xml") in the manager's persistent data directory, rewritten after every change
// and read back when the directory is given, so paired devices are presented after a
// restart before their links come up.
//
// Threads: plug, unplug and power events of the busses beneath and the radio events of the
// Bluetooth busses arrive on the manager's job queue (the bus's own) through weak
// executors; devices(), refresh() and persistent_data_directory() come from other threads.
// One mutex guards the table, the loose monitors and the cache path, and the cache file is
// written under it; no event is produced and no pairing device is handed a channel under
// it: those run, in order, once it is released.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/IBluetoothBus.h"
#include "CrossPlatform/vurov/Source/IDeviceManager.h"
#include "CrossPlatform/vurov/Source/IHardwareBus.h"

namespace vurov {

class PairingDevice;

class PairingBus : public IHardwareBus,
                   public Subscriber<IIHardwareBus::PlugUnplug>,
                   public Subscriber<IIBluetoothBus::RadioArrivalRemovalExternal>,
                   public std::enable_shared_from_this<PairingBus> {
 public:
  // Must be owned by a shared pointer; reads the Bluetooth, Ble, BleMonitor and Ravlo items.
  PairingBus(std::shared_ptr<IDeviceManager> manager, std::shared_ptr<IHardwareBus> bus);
  ~PairingBus() override;

  std::weak_ptr<IDeviceManager> manager() const { return m_manager; }

  // ---- IIHardwareBus ----
  std::vector<std::shared_ptr<IHardwareDevice>> devices() override;
  void persistent_data_directory(std::string directory) override;
  void refresh() override;

  // ---- events of the busses beneath and the radios ----
  void onPlug(std::shared_ptr<IHardwareDevice> hwdev) override;
  void onUnplug(std::shared_ptr<IHardwareDevice> hwdev) override;
  void onPowerChange(bool standBy) override;
  void onRadioArrival(std::string radio) override;
  void onRadioRemoval(std::string radio) override;

  // ---- for the pairing devices ----
  // Announces the device when it is visible.
  void expose_device_if_visible(std::shared_ptr<PairingDevice> device);
  // A pairing of the device was removed: the device is re-examined.
  void process_unpair(std::shared_ptr<PairingDevice> device);
  // Rewrites the cache file (there is no other caller than tests and the bus itself).
  void pairing_changed();

  // The Bluetooth device paired on that path by one of the Bluetooth busses; null when none.
  std::shared_ptr<IBluetoothDevice> bluetooth_device_paired_on_path(const std::string& path);
  // The pairing devices known, by path (visible or not).
  std::map<std::string, std::shared_ptr<PairingDevice>> known_devices();
  // The Bluetooth paths of the monitors no pairing device holds.
  std::vector<std::string> loose_monitor_paths();

 protected:
  void on_subscribe(IIHardwareBus::PlugUnplug* subscriber) override;

 private:
  // Work that must run with the mutex released (events, channels handed to devices).
  using Later = std::vector<std::function<void()>>;
  static void run(Later& later);

  safe_executor queueExecutor();
  void subscribeBeneath();
  // The hardware devices of the busses beneath; the first error of an empty list in `status`.
  std::vector<std::shared_ptr<IHardwareDevice>> collect(ErrorStatus& status);

  // Under the mutex.
  bool detect_and_attach_monitor(const std::shared_ptr<IBluetoothDevice>& btdev,
                                 const std::shared_ptr<IHardwareDevice>& hwdev);
  void attach_loose_monitor(const std::shared_ptr<PairingDevice>& device);
  void detach_monitor(const std::shared_ptr<PairingDevice>& device);
  void destroy_monitor(const std::shared_ptr<IHardwareDevice>& hwdev);
  void write_data();
  void read_data(Later& later);
  std::shared_ptr<PairingDevice> make_device(std::shared_ptr<IHardwareDevice> hwdev, std::string path, int32_t pid,
                                             std::string name, std::shared_ptr<IBluetoothDevice> btdev,
                                             std::string radio, BusType bus_type);

  void publishPlug(std::shared_ptr<PairingDevice> device);
  void publishUnplug(std::shared_ptr<PairingDevice> device);

  const std::shared_ptr<IHardwareBus> m_bus;
  const std::weak_ptr<IDeviceManager> m_manager;
  std::mutex m_mutex;  // guards the three below and the cache file
  std::map<std::string, std::shared_ptr<PairingDevice>> m_devices;
  std::map<std::string, std::shared_ptr<IHardwareDevice>> m_loose_monitors;
  std::string m_data_cache_path;
  bool m_bluetooth_active = false;
  bool m_ble_active = false;
  bool m_ble_monitor = false;
  bool m_use_ravlo = false;
  const executor m_queue;
};

}  // namespace vurov
