#pragma once
// The HID bus: the device library's hardware bus for the maker's HID devices. It
// watches the HID system on a thread of its own (the bus thread, a run loop serving
// the HID monitor), wraps every matching HID device in a MacOSDevice and publishes
// arrivals and removals. Every change the system reports runs as a job on the
// library's internal job queue through a weak executor, so jobs of a destroyed bus
// are refused. It also follows sleep and wake, lists paired Bluetooth devices that
// are not connected, and keeps the product-id cache.

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CrossPlatform/vurov/Source/IDeviceManager.h"
#include "CrossPlatform/vurov/Source/IHardwareBus.h"
#include "CrossPlatform/vurov/Source/TimerClock.h"
#include "CrossPlatform/vurov/Source/MacOS/MacOSAbstractionLayer.h"
#include "CrossPlatform/vurov/Source/MacOS/MacOSDevice.h"
#include "CrossPlatform/vurov/Source/MacOS/MacOSRavlo.h"
#include "CrossPlatform/vurov/Source/MacOS/PidCache.h"
#include "CrossPlatform/vurov/Source/MacOS/ReportFormat.h"
#include "Platform/bluetooth/PairedDevices.h"
#include "Platform/hid/DeviceMatching.h"
#include "Platform/power/SystemPower.h"
#include "Platform/runloop/AsioRunLoop.h"

namespace vurov {

class HidBus {
 public:
  // The bus on `backend` with the system's power, pairing and Bluetooth Low Energy services.
  static std::shared_ptr<IHardwareBus> Create(std::shared_ptr<IDeviceManager> manager, hid::Backend& backend);
};

class MacOSBus : public IHardwareBus,
                 public std::enable_shared_from_this<MacOSBus>,
                 public MacOSAbstractionLayer,
                 public Subscriber<IIDeviceManager::ConfigChanged> {
 public:
  // The system services the bus uses; a missing one is a service the system lacks.
  struct Services {
    uint16_t vendorId = CORV_VENDOR_ID;
    std::shared_ptr<power::SystemPower> power;
    std::shared_ptr<bluetooth::PairedDevices> paired;
    // The clock of the devices' timers; none: the steady clock.
    std::shared_ptr<TimerClock> timerClock;
    // The Bluetooth Low Energy central of the link; none: no link.
    std::shared_ptr<bluetooth::GattCentral> gatt;
  };

  // A bus on the HID system `backend` serves; the back end outlives the bus and its devices.
  static std::shared_ptr<MacOSBus> create(std::shared_ptr<IDeviceManager> manager, hid::Backend& backend,
                                          Services services);
  ~MacOSBus() override;

  // IIHardwareBus
  std::vector<std::shared_ptr<IHardwareDevice>> devices() override;
  void persistent_data_directory(std::string directory) override;
  bool reports_pieces() override { return false; }
  std::vector<std::shared_ptr<IHardwareBus>> secondary_busses() override { return {}; }
  void refresh() override;

  // PlugUnplug producer hook: the first subscription starts the bus.
  void on_subscribe(IIHardwareBus::PlugUnplug* subscriber) override;
  void onConfigChanged(ConfigItem item, bool value) override;

  // Used by the devices.
  bool bluetoothSupport();
  std::weak_ptr<IDeviceManager> manager() const { return m_manager; }
  const std::map<int32_t, PellarDevice>& pellar_devices() const { return m_pellarDevices; }
  void cachePid(const std::string& address, int32_t pid);
  bool lookupPid(const std::string& address, int32_t& pid);
  bluetooth::PairedDevices* pairedDevices() { return m_services.paired.get(); }
  // Held around every call on the paired devices' service; not recursive.
  std::mutex& pairedDevicesMutex() { return m_pairedDevicesMutex; }
  std::shared_ptr<TimerClock> timerClock();
  // A device's HID node went away (hang-up): handled as the removal of that very node. A
  // node that arrived since at the same path is another one and stays.
  void deviceGone(HidDeviceRef node);
  // The system reports a change of one of its Bluetooth devices.
  void onBluetoothDeviceChanged(const bluetooth::PairedDevice& device);
  // A device tells the bus it is gone (its pairing was removed).
  void deviceWasRemoved(std::weak_ptr<MacOSDevice> device);
  std::shared_ptr<MacOSDevice> knownDevice(const std::string& hidPath);
  // A paired peripheral of the link in range without a HID device: a new device object.
  std::shared_ptr<MacOSDevice> onBLEDeviceInRange(const bluetooth::PeripheralId& peripheral, int32_t pid,
                                                  const std::string& serial);
  std::shared_ptr<MacOSRavlo> ravlo();

  // Power (the message handling runs as a job on the internal queue).
  void registerForSystemPower();
  void unRegisterForSystemPower();
  void onMySleepCallBack(power::Message message, uint64_t argument);

  std::map<std::string, int32_t> cachedPids();
  const hid::DeviceMatching& matching() const { return m_matching; }

 private:
  MacOSBus(std::shared_ptr<IDeviceManager> manager, hid::Backend& backend, Services services);
  void start();
  void lazyStart();
  void startMonitor();  // on the bus thread
  void onDeviceAdded(HidDeviceRef handle);
  // The node at `hidPath` was removed; given `node`, only a device still on that node is.
  void onDeviceRemoved(const std::string& hidPath, const HidDeviceRef& node = nullptr);
  bool refusedWithoutBluetooth(const hid::DeviceInfo& info, const char* caller);
  void pairedBluetoothPass();
  void refreshBTDevices();
  void announce(const std::shared_ptr<MacOSDevice>& device);
  void unannounce(const std::shared_ptr<MacOSDevice>& device);
  std::vector<std::shared_ptr<MacOSDevice>> knownDevices();
  // Adds a device to the known ones; how many are known now.
  size_t addKnownDevice(const std::shared_ptr<MacOSDevice>& device);
  template <class F>
  void post(F f);
  safe_executor queueExecutor();
  // For the threads of the services the bus owns (power, pairing): runs `work` on the bus
  // on `queue`, the bus's job queue, without taking the bus on the calling thread, so that
  // the bus, and with it the service, never ends on the service's own thread.
  template <class F>
  static void handOver(const safe_executor& queue, const std::weak_ptr<MacOSBus>& bus, const char* name, F work);

  Services m_services;
  std::weak_ptr<IDeviceManager> m_manager;
  std::map<int32_t, PellarDevice> m_pellarDevices;
  hid::DeviceMatching m_matching;

  // The bus thread and its loop outlive the bus when the bus ends on that thread.
  struct BusThread {
    runloop::AsioRunLoop loop{runloop::AsioRunLoop::WhenIdle::kKeepRunning};
    std::thread thread;
  };
  std::shared_ptr<BusThread> m_busThread = std::make_shared<BusThread>();
  runloop::AsioRunLoop& m_runLoop = m_busThread->loop;
  runloop::SourceRef m_monitorSource;  // bus thread only
  bool m_monitoring = false;           // bus thread only

  std::mutex m_startMutex;  // guards the start state below
  safe_executor m_executor;
  bool m_hidStarted = false;
  bool m_powerRegistered = false;

  std::shared_ptr<MacOSRavlo> m_ravlo;  // under m_startMutex; lives as long as the bus once made

  std::mutex m_devicesMutex;  // guards m_devices; never held while calling out
  std::vector<std::shared_ptr<MacOSDevice>> m_devices;
  std::mutex m_pairedDevicesMutex;
  std::mutex m_pidMutex;  // guards m_pidCache: devices open from other threads too
  PidCache m_pidCache;
};

}  // namespace vurov
