#pragma once
// The request engine on a hardware device: the device object's side of the engine's
// host interface, over the hardware device and the device manager. Writes pass the
// device object's checks (abandoned, removed, fast-disconnected, the connection verified
// after a failure, open, reading started) before the hardware write; the hardware
// device's reports go through the engine's classification; a fast disconnect cuts the
// engine's waits short.
//
// Owned by a shared pointer (the subscriptions hold it weakly). A device object that owns
// the link sets itself as the link's Owner: then the owner follows the hardware device's
// connection and turns the engine's and the hardware device's happenings into the
// device's events. Without an owner the link follows the connection itself and those
// hooks do nothing.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "CrossPlatform/vurov/Source/DeviceEngineHost.h"
#include "CrossPlatform/vurov/Source/DeviceRequestEngine.h"
#include "CrossPlatform/vurov/Source/IDeviceManager.h"
#include "CrossPlatform/vurov/Source/IHardwareDevice.h"

namespace vurov {

class DeviceHardwareLink : public IDeviceEngineHost,
                           public Subscriber<IIHardwareDevice::Read>,
                           public Subscriber<IIHardwareDevice::FastDisconnect>,
                           public Subscriber<IIHardwareDevice::Connect>,
                           public Subscriber<IIHardwareDevice::Write>,
                           public std::enable_shared_from_this<DeviceHardwareLink> {
 public:
  // The device object over the link.
  class Owner {
   public:
    virtual ~Owner() = default;
    // A write needs the connection followed (the unsequenced write's start_connecting).
    virtual void link_start_connecting() = 0;
    virtual void link_unresponsive() = 0;
    virtual void link_start_quarantine_timer(uint32_t milliseconds) = 0;
    virtual void link_command_sent(const std::vector<Byte>& bytes) = 0;
    virtual void link_command_failed(ErrorCode code, uint32_t detail) = 0;
    // A report read and classified; raw traffic and write completions.
    virtual void link_report(const std::vector<Byte>& report, uint32_t value, uint32_t length,
                             IIDevice::ReportType type) = 0;
    virtual void link_traffic_read(const std::vector<Byte>& bytes, ErrorCode code, uint32_t detail) = 0;
    virtual void link_write(const std::vector<Byte>& bytes, ErrorCode code, uint32_t detail) = 0;
    virtual void link_fast_disconnect() = 0;
    virtual std::string link_fwinfo() { return {}; }
  };

  // The engine's jobs (its writes) run on `jobs`, the owner's lane; the first form takes
  // the manager's internal job queue. The engine waits the manager's share of its retry
  // delays.
  static std::shared_ptr<DeviceHardwareLink> create(std::shared_ptr<IDeviceManager> manager,
                                                    std::shared_ptr<IHardwareDevice> hwdev, uint32_t swid);
  static std::shared_ptr<DeviceHardwareLink> create(std::shared_ptr<IDeviceManager> manager, executor jobs,
                                                    std::shared_ptr<IHardwareDevice> hwdev, uint32_t swid);
  ~DeviceHardwareLink() override;

  DeviceRequestEngine& engine() { return *m_engine; }
  const std::shared_ptr<IHardwareDevice>& hwdev() const { return m_hwdev; }
  std::weak_ptr<IDeviceManager> manager() const { return m_manager; }
  // The firmware check run before each attempt (none: always passes).
  void set_firmware_check(std::function<bool()> check) { m_firmware_check = std::move(check); }
  void set_feature_at_index(Byte index, std::shared_ptr<Feature> feature);
  // Reports are no longer routed to the features known so far (the device forgot them).
  void forget_features();

  // Set once, right after creation.
  void set_owner(std::weak_ptr<Owner> owner) { m_owner = std::move(owner); }

  // Follows the hardware device's connection and reports (through the owner when set).
  void start_connecting();
  void start_reading();
  // Follows the hardware device's fast disconnects and write completions.
  void follow_fast_disconnect();
  void follow_writes();
  // The hardware device went away: nothing more is followed, the device is closed.
  void uninit();

  // ---- IDeviceEngineHost ----
  future<void> write_report(const std::vector<Byte>& bytes, bool need_read) override;
  void close_handles() override;
  void store_command_time() override { m_hwdev->storeCommandTime(); }
  void response_arrived() override { m_hwdev->setActualResponseTimeMs(m_hwdev->lastResponseTimeMs()); }
  bool firmware_check() override { return m_firmware_check ? m_firmware_check() : true; }
  // What marks the firmware check as due (none: nothing).
  void set_firmware_check_request(std::function<void()> request) { m_firmware_check_request = std::move(request); }
  void request_firmware_check() override {
    if (m_firmware_check_request) m_firmware_check_request();
  }
  void sentry_event(int severity, int category, const std::string& text, bool log_file) override;
  std::string fwinfo() override;
  void start_quarantine_timer(uint32_t milliseconds) override;
  void cache_changed() override {}
  void command_sent(const std::vector<Byte>& bytes) override;
  void command_failed(ErrorCode code, uint32_t detail) override;
  void unresponsive() override;
  std::shared_ptr<Feature> feature_at(Byte index) override;
  bool config_get(ConfigItem item) override;
  uint32_t pid() override { return m_pid; }
  BusType bus_type() override { return m_bus_type; }
  std::string path() override { return m_path; }

  // ---- hardware device events ----
  void onRead(std::vector<Byte> report, uint32_t, uint32_t) override;
  void onFastDisconnect() override;
  void onConnect(std::shared_ptr<IHardwareDevice>) override;
  void onDisconnect(std::shared_ptr<IHardwareDevice>) override;
  void onWrite(std::vector<Byte> bytes, ErrorCode code, uint32_t detail) override;
  void onTrafficRead(std::vector<Byte> bytes, ErrorCode code, uint32_t detail) override;

 private:
  DeviceHardwareLink(std::shared_ptr<IDeviceManager> manager, std::shared_ptr<IHardwareDevice> hwdev);
  future<void> unsequenced_write_internal(const std::vector<Byte>& bytes, bool need_read);
  future<void> failed_write(ErrorCode code, uint64_t sys);
  safe_executor immediate_weak();
  std::shared_ptr<Owner> owner() const { return m_owner.lock(); }

  std::weak_ptr<Owner> m_owner;
  std::weak_ptr<IDeviceManager> m_manager;
  std::shared_ptr<IHardwareDevice> m_hwdev;
  uint32_t m_pid;
  BusType m_bus_type;
  std::string m_path;
  std::unique_ptr<DeviceRequestEngine> m_engine;
  std::atomic<bool> m_removed{false};
  std::mutex m_subscription_mutex;
  bool m_connecting_started = false;
  bool m_reading_started = false;
  std::mutex m_features_mutex;
  std::map<Byte, std::shared_ptr<Feature>> m_features_by_index;
  std::function<bool()> m_firmware_check;
  std::function<void()> m_firmware_check_request;
};

}  // namespace vurov
