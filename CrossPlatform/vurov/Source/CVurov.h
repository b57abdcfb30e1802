#pragma once
// The library's facade: the one entry object through which a program reaches the device
// library. It creates the device manager on first use, forwards every operation to it,
// can let it go (reset) and can stop for good (shutdown). Each program makes its own and
// hands it to the parts that reach the library; it calls shutdown() before the facade
// goes (the manager's threads must not outlive what the program tears down after it).

#include <atomic>
#include <memory>
#include <mutex>

#include "CrossPlatform/vurov/Source/IDeviceManager.h"

namespace hid {
class Backend;
}

namespace vurov {

class CVurov : public IDeviceManager {
 public:
  // Makes the manager on first use; tests hand in their own maker.
  using ManagerMaker = std::function<std::shared_ptr<IDeviceManager>()>;

  // The library's own manager, whose HID bus reaches the HID system through `hid_backend`
  // (it outlives the facade); its devices' request engines wait `retry_delay_percent` of
  // their standard retry delays (DeviceManagerServices::retry_delay_percent), 1 to 100
  // percent: a value outside is taken as the nearest end.
  explicit CVurov(hid::Backend& hid_backend, uint32_t retry_delay_percent = 100);
  explicit CVurov(ManagerMaker make_manager);
  ~CVurov() override;
  CVurov(const CVurov&) = delete;
  CVurov& operator=(const CVurov&) = delete;

  // ---- IIDeviceManager, forwarded ----
  future<void> shutdown_async() override;
  future<DeviceList> devices_async() override;
  future<DeviceList> devices_on_bus_async(std::shared_ptr<IDevice> device) override;
  future<void> set_persistent_data_directory_async(std::string directory) override;
  uint32_t swid() override;
  void swid(uint32_t id) override;
  // The manager's; without one, the share the facade was made with.
  uint32_t retry_delay_percent() override;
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
  DeviceList devices() override;
  DeviceList devices_on_bus(std::shared_ptr<IDevice> device) override;
  bool persistent_data_directory(std::string directory) override;
  // Always true.
  bool set_active(bool active) override;
  bool config_default(ConfigItem item, bool* value) override;
  bool config_get(ConfigItem item, bool* value) override;
  bool config_set(ConfigItem item, bool value) override;

  // ---- subscriptions, on the manager's producers ----
  void manual_subscribe(IIDeviceManager::ArrivalRemoval* subscriber, safe_executor exec) override;
  void manual_unsubscribe(IIDeviceManager::ArrivalRemoval* subscriber) override;
  void manual_subscribe(IIDeviceManager::ActiveChanged* subscriber, safe_executor exec) override;
  void manual_unsubscribe(IIDeviceManager::ActiveChanged* subscriber) override;
  void manual_subscribe(IIDeviceManager::UnreportedError* subscriber, safe_executor exec) override;
  void manual_unsubscribe(IIDeviceManager::UnreportedError* subscriber) override;
  void manual_subscribe(IIDeviceManager::SentryEvent* subscriber, safe_executor exec) override;
  void manual_unsubscribe(IIDeviceManager::SentryEvent* subscriber) override;

  // The manager's internal job queue; the immediate executor when there is no manager.
  executor internal_job_queue() override;
  // A lane of the manager; the immediate executor when there is no manager.
  executor device_lane() override;

  // The manager, and its producers sharing the manager's ownership; empty when none can be had.
  operator std::shared_ptr<IDeviceManager>();  // NOLINT: implicit on purpose
  operator std::shared_ptr<Producer<IIDeviceManager::ArrivalRemoval>>();
  operator std::shared_ptr<Producer<IIDeviceManager::ActiveChanged>>();
  operator std::shared_ptr<Producer<IIDeviceManager::UnreportedError>>();
  operator std::shared_ptr<Producer<IIDeviceManager::SentryEvent>>();

  // Lets the manager go after its shutdown_async has completed; the next operation makes a new one.
  void reset();
  // Refuses managers from now on, then resets.
  void shutdown();

  std::shared_ptr<IDeviceManager> getimpl();
  std::shared_ptr<IDeviceManager> get_existing_impl();

 private:
  // Configuration changes are not forwarded: a subscription to them through the facade
  // does not compile.
  using Producer<IIDeviceManager::ConfigChanged>::manual_subscribe;
  using Producer<IIDeviceManager::ConfigChanged>::manual_unsubscribe;

  template <class E>
  std::shared_ptr<Producer<E>> producer();

  const uint32_t m_retry_delay_percent = 100;
  ManagerMaker m_make_manager;
  std::shared_ptr<IDeviceManager> impl;
  std::mutex impl_mutex;
  std::atomic<bool> shutting_down{false};
  std::atomic<bool> destroyed{false};
};

}  // namespace vurov
