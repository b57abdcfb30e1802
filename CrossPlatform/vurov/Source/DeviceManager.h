#pragma once
// The device manager: the object behind the library's facade. It owns the configuration,
// the internal job queue "vurov internal jobs" (one worker), the hardware busses and the
// device list; it connects the HID bus on first need, retries receiver busses whose
// enumeration fails, turns every plugged hardware device into a device object (a receiver
// into a receiver bus), publishes arrivals and removals, follows the active state, sleep
// and wake, answers device-list queries and shuts the devices down in order.
//
// Every change of its state runs as a job on the internal job queue, one at a time, so
// the device list, the bus sets, the connection flags and the retry state need no lock.
// The work of each device object and bus runs on a lane of its own (device_lane), over a
// small pool of workers beside the internal job queue: one device's work never waits
// behind another's, and each device's jobs keep their order.
// Jobs reach the manager through executors bound to its lifetime: a job whose turn comes
// after the manager is gone does not run (capture_expired), and posting once no shared
// pointer owns it throws std::bad_weak_ptr. Owned by a shared pointer from the start.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/Configuration.h"
#include "CrossPlatform/vurov/Source/DeviceManagerServices.h"
#include "CrossPlatform/vurov/Source/IAccessoryBus.h"
#include "CrossPlatform/vurov/Source/IDevice.h"
#include "CrossPlatform/vurov/Source/IDeviceManager.h"
#include "CrossPlatform/vurov/Source/IHardwareBus.h"
#include "CrossPlatform/vurov/Source/ITimer.h"
#include "CrossPlatform/vurov/Source/JobQueue.h"
#include "CrossPlatform/vurov/Source/SerialLane.h"
#include "CrossPlatform/vurov/Source/WeakExecutor.h"

namespace vurov {

class DeviceManager : public IDeviceManager,
                      public Subscriber<IIHardwareBus::PlugUnplug>,
                      public Subscriber<IIDeviceManager::ActiveChanged>,
                      public Subscriber<IIDeviceManager::ConfigChanged>,
                      public Subscriber<IITimer::TimerEvent>,
                      public Subscriber<IIDevice::AttributeChange>,
                      public std::enable_shared_from_this<DeviceManager> {
 public:
  static constexpr int32_t addbusRetryTimerId = 1;

  explicit DeviceManager(DeviceManagerServices services);
  ~DeviceManager() override;
  DeviceManager(const DeviceManager&) = delete;
  DeviceManager& operator=(const DeviceManager&) = delete;

  // ---- IIDeviceManager ----
  future<void> shutdown_async() override;
  future<DeviceList> devices_async() override;
  future<DeviceList> devices_on_bus_async(std::shared_ptr<IDevice> device) override;
  future<void> set_persistent_data_directory_async(std::string directory) override;
  uint32_t swid() override;
  void swid(uint32_t id) override;
  uint32_t retry_delay_percent() override;
  executor device_lane() override;
  void set_swid(uint32_t id);
  bool config_default(ConfigItem item) override;
  bool config_get(ConfigItem item) override;
  future<void> config_set_async(ConfigItem item, bool value) override;
  future<void> config_add_pellar_device(int32_t pid, PellarDevice device) override;
  std::map<int32_t, PellarDevice> config_get_pellar_devices() override;
  bool is_active() override;
  future<void> set_active_async(bool active) override;
  void report_unreported_error(const char* text) override;
  void sentry_event(SentryEvent::Severity severity, SentryEvent::Category category, std::string text,
                    bool logfile) override;
  bool config_default(ConfigItem item, bool* value) override;
  bool config_get(ConfigItem item, bool* value) override;
  // devices, devices_on_bus, persistent_data_directory, set_active and config_set are the
  // interface's waiting forms over the operations above.

  // ---- the manager's own ----
  // ArrivalRemoval producer hook: a new subscriber starts the lazy bus initialisation.
  using Producer<IIDeviceManager::ActiveChanged>::on_subscribe;
  using Producer<IIDeviceManager::ConfigChanged>::on_subscribe;
  using Producer<IIDeviceManager::UnreportedError>::on_subscribe;
  using Producer<IIDeviceManager::SentryEvent>::on_subscribe;
  void on_subscribe(IIDeviceManager::ArrivalRemoval* subscriber) override;
  void onPlug(std::shared_ptr<IHardwareDevice> hwdev) override;
  void onUnplug(std::shared_ptr<IHardwareDevice> hwdev) override;
  void onPowerChange(bool standBy) override;
  void onActiveChanged(bool active) override;
  void onBecomeAccessoryBus(std::shared_ptr<IDevice> device) override;
  void onTimerEvent(int32_t timer_id) override;
  virtual future<void> connectToHardwareBussesSerialized();
  virtual future<void> connectToHardwareBussesWithRepeat();
  virtual future<void> connectToHardwareBusses();
  virtual std::shared_ptr<IDevice> makeDevice(std::shared_ptr<IHardwareDevice> hwdev, BusType bus_type, int pid);
  virtual future<void> add_bus_async(std::shared_ptr<IHardwareBus> bus);
  virtual future<void> add_bus_with_retry(std::shared_ptr<IHardwareBus> bus);
  virtual void removeBus(std::shared_ptr<IHardwareBus> bus);

  future<void> lazyInitializeHardwareBusses();
  future<void> onPlugHandler(std::shared_ptr<IHardwareDevice> hwdev);
  bool device_should_be_detected(const std::shared_ptr<IHardwareDevice>& hwdev);
  std::shared_ptr<IHardwareDevice> applyDeviceAdapters(std::shared_ptr<IHardwareDevice> hwdev);
  static std::shared_ptr<IHardwareBus> device_is_bus(const std::shared_ptr<IDevice>& device);
  void dumpDevices();
  future<void> reenumerate_busses();

  // Orders hardware devices by their path texts, byte by byte.
  struct devListCompare {
    bool operator()(const std::shared_ptr<IHardwareDevice>& a, const std::shared_ptr<IHardwareDevice>& b) const;
  };

  // A snapshot of the manager's state for tests and diagnostics; call it on the job queue
  // (or through state_async).
  struct State {
    bool connected = false;
    bool initializing = false;
    bool repeat_requested = false;
    int32_t addbus_retry_count = 0;
    std::set<std::shared_ptr<IHardwareBus>> busses;
    std::set<std::shared_ptr<IHardwareBus>> hardware_busses;
    std::set<std::shared_ptr<IHardwareBus>> addbus_retry_busses;
    std::string persistent_data_directory;
  };
  future<State> state_async();

 private:
  // Executors bound to the manager's lifetime: over the job queue, and immediate.
  weak_executor job_executor() const;
  weak_executor immediate_executor() const;
  void retry_pass_failed(const std::exception_ptr& error);
  // Removes every bus of m_hardware_busses and empties the set.
  void remove_hardware_busses();

  DeviceManagerServices m_services;
  shared_future<void> m_initializing;
  bool m_repeat_requested = false;
  bool m_connected = false;
  std::atomic<uint32_t> m_swid{0};
  const uint32_t m_retry_delay_percent;
  std::atomic<bool> m_active{true};
  std::string m_persistent_data_directory;
  std::shared_ptr<Configuration> m_config;
  std::shared_ptr<Configuration> m_default_config;
  job_queue m_job_queue;
  lane_pool m_lanes;
  std::map<std::shared_ptr<IHardwareDevice>, std::shared_ptr<IDevice>, devListCompare> m_deviceList;
  std::set<std::shared_ptr<IHardwareBus>> m_busses;
  std::set<std::shared_ptr<IHardwareBus>> m_hardware_busses;
  bool m_cfg_bluetooth = false;
  bool m_cfg_ble = false;
  bool m_cfg_tavrin = false;
  bool m_cfg_usb = false;
  std::shared_ptr<ITimer> m_addbus_timer;
  int32_t m_addbus_retry_count = 0;
  std::set<std::shared_ptr<IHardwareBus>> m_addbus_retry_busses;
};

}  // namespace vurov
