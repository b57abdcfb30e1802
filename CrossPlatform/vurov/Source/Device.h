#pragma once
// The device object: one per hardware device, owned by a shared pointer and made only by
// CreateDevice. It carries the request engine on its hardware device (DeviceHardwareLink)
// and the features loaded so far, and offers the requests of its interface to its features
// and callers. It follows the hardware device's connection, the library's active state and
// the diversion of input to another computer, turns them into the device's Connect events,
// and runs its four timers (deactivation, cache writing, firmware check, end of quarantine).
//
// Threads: callers; the device's own serial lane from the manager (connection, timer,
// active-state and wireless-status handlers, all continuations); the hardware device's threads (reads, write
// completions, fast disconnects, run at once); the engine's write thread, which holds the
// device alive while it serves a request, so that the last reference never drops inside a
// request. No lock is held while an event is produced.
//
// The members come in two blocks: the object's state, lifecycle, settings retention and
// reset (Device.cpp, DeviceConnection.cpp, DeviceSettings.cpp); feature discovery, the
// persistent cache and the asynchronous operations (DeviceDiscovery.cpp, DeviceOperation.cpp).

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "CrossPlatform/vurov/Source/DeviceDiscoveryCore.h"
#include "CrossPlatform/vurov/Source/DeviceHardwareLink.h"
#include "CrossPlatform/vurov/Source/FeatureCache.h"
#include "CrossPlatform/vurov/Source/Feature1D4BWirelessStatus.h"
#include "CrossPlatform/vurov/Source/FeatureTables.h"
#include "CrossPlatform/vurov/Source/FirmwareCheck.h"
#include "CrossPlatform/vurov/Source/FirmwareText.h"
#include "CrossPlatform/vurov/Source/Feature0020ConfigChange.h"
#include "CrossPlatform/vurov/Source/IDevice.h"
#include "CrossPlatform/vurov/Source/IDeviceManager.h"
#include "CrossPlatform/vurov/Source/IPairedHardwareDevice.h"
#include "CrossPlatform/vurov/Source/IReceiver.h"
#include "CrossPlatform/vurov/Source/Timer.h"
#include "CrossPlatform/vurov/Source/TypedFeatureLookup.h"
#include "CrossPlatform/vurov/Source/UcObserver.h"

namespace vurov {

class AccessoryBus;

class Device : public IDevice,
               public IFeatureTypeLookup,
               public Subscriber<IIHardwareDevice::Connect>,
               public Subscriber<IIDeviceManager::ActiveChanged>,
               public Subscriber<IIFeature1D4BWirelessStatus::Report>,
               public Subscriber<IITimer::TimerEvent>,
               public DeviceHardwareLink::Owner,
               public std::enable_shared_from_this<Device> {
 public:
  // ==== Object state, creation and teardown, connection lifecycle, settings retention ======

  // Timer ids of the device's four timers.
  enum TimerId : int { kDeactivateTimer = 0, kCacheWriteTimer = 1, kFwcheckTimer = 2, kQuarantineTimer = 3 };
  // m_connection_state: what the Connect subscribers were last told.
  enum ConnectionState : uint32_t { kNotReported = 0, kReportedDisconnected = 1, kReportedConnected = 2 };
  static constexpr int32_t kDeactivateDelayMs = 5000;
  static constexpr int32_t kFwcheckDelayMs = 1000;

  using TimerFactory = std::function<std::shared_ptr<ITimer>(int id)>;

  // Allocates the device and binds its weak self-reference; nothing else is started.
  static std::shared_ptr<Device> CreateDevice(std::shared_ptr<IDeviceManager> manager,
                                              std::shared_ptr<IHardwareDevice> hwdev, uint32_t swid);
  ~Device() override;

  // Follows the manager's active state and makes the four timers.
  void initDevice(std::shared_ptr<IDeviceManager> manager) override;
  // The hardware device went away: stops following it and the manager, closes it.
  void uninitDevice() override;

  // ---- seams, set before initDevice / the first connection ----
  void set_timer_factory(TimerFactory factory) { m_timer_factory = std::move(factory); }
  void set_input_diversion_source(std::shared_ptr<InputDiversionSource> source) {
    m_uc_observer.set_source(std::move(source));
  }

  // ---- accessors ----
  BusType bus_type() const { return m_bus_type; }
  BusType getBusType() const { return m_bus_type; }
  uint32_t bus_port() const { return m_bus_port; }
  std::string path() override { return m_path; }
  uint64_t denied();
  bool quarantined();
  bool isRemoved();
  void set_retries(uint32_t retries, uint32_t unresponsive_retries, uint32_t quarantine_period);
  void set_command_timeout(uint32_t milliseconds);
  future<bool> connected_async();
  bool connected();
  // The link changes the device's own notices told (IIHardwareDevice::link_changes_told).
  uint64_t link_changes_told() const { return m_link->hwdev() ? m_link->hwdev()->link_changes_told() : 0; }

  // ---- connection lifecycle ----
  bool start_connecting();
  bool start_reading();
  void abandon();
  // The hardware device's link changes, on the thread that publishes them: recorded, and
  // carried out on the job queue coalesced (see m_link_changes).
  void onConnect(std::shared_ptr<IHardwareDevice> hwdev) override;
  void onDisconnect(std::shared_ptr<IHardwareDevice> hwdev) override;
  void onAccessDenied() override;
  void onAccessRestored() override;
  void onFastDisconnect();
  void onActiveChanged(bool active) override;
  void onTimerEvent(int timer_id) override;
  void perform_deactivate();

  // ---- subscriptions to the device's own events ----
  using Producer<IIDevice::Report>::on_subscribe;
  using Producer<IIDevice::ConfigChange>::on_subscribe;
  using Producer<IIDevice::AttributeChange>::on_subscribe;
  void on_subscribe(IIDevice::Connect* subscriber) override;
  void on_subscribe(IIDevice::WriteReport* subscriber) override;
  void on_subscribe(IIDevice::CommandMonitor* subscriber) override;

  // ---- wireless status, settings retention, reset to the out-of-box state ----
  void onWirelessStatusEvent(bool reconnect, bool config_needed, bool powerswitch) override;
  // Succeeds when the device still holds this host's configuration (firmware unchanged,
  // cookie equal to ours); never blocks.
  future<void> settings_retained();
  // The configuration is lost: features told, list emptied, onConfigChange when configured.
  void invalidate_configuration();
  // Gives the device back its out-of-box state when it still holds our cookie (fire and forget).
  virtual void reset_to_oob();

  // ---- state, for the other parts of the device and for tests ----
  bool is_connected_flag() const { return m_connected; }
  uint32_t connection_state() const { return m_connection_state; }
  bool active() const { return m_active; }
  bool universal_connect_active() { return m_link->engine().universal_connect_active(); }
  bool need_fwcheck() { return m_core->check.requested(); }
  std::shared_ptr<ITimer> timer(int id) const;
  void set_config_cookie(uint16_t cookie) { m_link->engine().set_config_cookie(cookie); }

  // ---- DeviceHardwareLink::Owner ----
  void link_start_connecting() override { start_connecting(); }
  void link_unresponsive() override;
  void link_start_quarantine_timer(uint32_t milliseconds) override;
  void link_command_sent(const std::vector<Byte>& bytes) override;
  void link_command_failed(ErrorCode code, uint32_t detail) override;
  void link_report(const std::vector<Byte>& report, uint32_t value, uint32_t length,
                   IIDevice::ReportType type) override;
  void link_traffic_read(const std::vector<Byte>& bytes, ErrorCode code, uint32_t detail) override;
  void link_write(const std::vector<Byte>& bytes, ErrorCode code, uint32_t detail) override;
  void link_fast_disconnect() override { onFastDisconnect(); }
  std::string link_fwinfo() override { return fwinfo(); }

  // ---- identity and requests ----
  uint32_t pid() override { return m_link->pid(); }
  uint32_t swid() override { return m_link->engine().swid(); }
  bool set_configured(std::shared_ptr<Feature> feature) override;
  bool configured() override;
  future<std::vector<Byte>> send(const std::vector<Byte>& command, Cached cached,
                                 const std::vector<uint32_t>& echo_positions, MergeFunction merge, int priority,
                                 RequestOptions options) override;
  future<void> sendCommandNoReply(const std::vector<Byte>& command) override;
  bool sendSynchronousCommand(const std::vector<Byte>& command, std::vector<Byte>& response, Cached cached,
                              const std::vector<uint32_t>& echo_positions) override;

  DeviceRequestEngine& engine() { return m_link->engine(); }

  // ==== Feature discovery, persistent feature cache and the device's operations ============
  // (DeviceDiscovery.cpp, DeviceOperation.cpp). Jobs and continuations run on the device
  // executor: the device's lane, refusing work once the device object is gone.

  // ---- feature discovery ----
  // Settles once whether the device speaks the feature protocol; stores the root; then
  // loads the firmware text and, behind a Tavrin receiver, subscribes to 0x1D4B.
  future<void> load_feature_root();
  future<void> load_fwinfo_then_1D4B();
  future<void> load_fwinfo();
  future<std::shared_ptr<IFeature>> load_feature(int feature_id, Cached cached);
  future<std::shared_ptr<IFeature>> load_feature_at_index(uint32_t index);
  // Stores the object at `index` and under `id` unless the index holds one; the stored object.
  std::shared_ptr<Feature> set_feature_at_index(uint32_t index, uint32_t id, std::shared_ptr<Feature> feature);
  FeatureProtocol feature_protocol() override { return static_cast<FeatureProtocol>(m_feature_protocol.load()); }
  const FeatureTables& feature_tables() const { return m_feature_tables; }

  // ---- persistent feature cache and firmware text ----
  void persistent_data_directory(std::string directory) override {
    m_core->cache.persistent_data_directory(directory);
  }
  void perform_cache_read() { m_core->cache.perform_cache_read(); }
  void perform_cache_write() { m_core->cache.perform_cache_write(); }
  std::string cache_file_path() const { return m_core->cache.cache_file_path(); }
  std::string cache_file_path_generic() const { return m_core->cache.cache_file_path_generic(); }
  FeatureCache& feature_cache() { return m_core->cache; }
  FirmwareCheck& firmware_check() { return m_core->check; }
  std::string fwinfo() const { return m_core->fwinfo.get(); }

  // ---- feature lookup, count and enumeration ----
  future<std::shared_ptr<IFeature>> feature_by_type_async(std::type_index type) override;
  virtual future<std::shared_ptr<IFeature>> feature_by_id_async(unsigned feature_id);
  virtual future<std::shared_ptr<IFeature>> feature_by_index_async(unsigned feature_index);
  virtual future<unsigned> feature_count_async();
  virtual std::shared_ptr<IFeature> feature_by_id(unsigned feature_id);
  virtual std::shared_ptr<IFeature> feature_by_index(unsigned feature_index);
  virtual unsigned feature_count();
  virtual std::vector<std::shared_ptr<IFeature>> features();
  virtual future<std::vector<std::shared_ptr<IFeature>>> features_async();
  virtual std::vector<std::shared_ptr<IFeature>> features_found();

  // ---- operations ----
  virtual unsigned activity();
  virtual future<unsigned> activity_async();
  virtual future<void> set_configured_async(std::shared_ptr<Feature> feature);
  virtual bool shutdown();
  future<void> shutdown_async() override;
  // What to forget: "cache" only the feature cache; null or any other text everything.
  virtual bool forget(const char* what);
  virtual future<void> forget_async(const char* what);
  virtual std::weak_ptr<IDeviceManager> manager() { return m_link->manager(); }
  // A number from lo to hi (inclusive) of the device's seeded generator.
  virtual int random(int lo, int hi);
  // Replaces the generator's draws (tests).
  void set_random(std::function<int(int lo, int hi)> draw) { m_random_override = std::move(draw); }
  // After a wake: runs the connect handling again when it was started and the hardware
  // device is connected (DeviceConnection.cpp).
  void confirm_configuration() override;
  // The pairing records the receiver keeps for the device's slot; fail with WrongType at
  // once for a device that is not paired to a receiver (DeviceAttributes.cpp).
  virtual future<PairingInfo> pairing_info();
  virtual future<BleTorvPairing::Info> ble_torv_pairing_info();

  // ---- attribute queries and receiver kinds (DeviceAttributes.cpp) ----
  virtual future<std::shared_ptr<IReceiver>> receiver_async();
  virtual std::shared_ptr<IReceiver> receiver();
  virtual future<std::vector<std::string>> paths_async();
  // Replaces the contents of `list` (must not be null) with the device's paths.
  virtual void paths(std::vector<std::string>* list);
  virtual future<std::string> name_async();
  virtual std::string name();
  virtual future<PlatformHandle> handle_async();
  virtual PlatformHandle handle();
  virtual bool is_receiver();
  virtual bool has_receiver();
  virtual bool is_ble_torv_receiver();
  virtual bool is_ble_torv_device();
  virtual bool is_tavrin_receiver();
  virtual bool is_tavrin_device();
  virtual bool is_tavrin_ready_receiver();
  virtual bool is_tavrin_ready_device();

  // ---- the accessory bus the device hosts, and the link it lends its sub-devices
  // (DeviceAccessoryBus.cpp) ----
  // Makes the bus on the first call that finds the manager and announces it with
  // onBecomeAccessoryBus (also when no manager was found); later calls return it.
  virtual std::shared_ptr<IAccessoryBus> enable_accessory_bus();
  std::shared_ptr<IAccessoryBus> is_accessory_bus() override;
  // The bus's receiver stub when the device hosts a bus, else the device itself when it is a receiver.
  virtual std::shared_ptr<IReceiver> as_receiver();
  future<void> unsequenced_write(std::vector<Byte> report, bool blocking) override;
  PlatformHandle link_handle() override;

  uint16_t configured_cookie() { return m_link->engine().config_cookie(); }
  uint16_t last_read_cookie() const { return m_last_read_cookie; }
  bool unowned_but_dirty() const { return m_device_unowned_but_dirty; }
  void set_unowned_but_dirty(bool dirty) { m_device_unowned_but_dirty = dirty; }
  bool shutdown_requested() const { return m_shutdown_requested; }
  bool receiver_software_present() const { return m_receiver_software_present; }

 private:
  Device(std::shared_ptr<IDeviceManager> manager, executor lane, std::shared_ptr<DeviceHardwareLink> link);

  // ---- object state and lifecycle (Device.cpp, DeviceConnection.cpp, DeviceSettings.cpp) ----
  // The device's executors, bound to its lifetime: jobs reaching a gone device are refused.
  safe_executor job_queue() const;
  safe_executor immediate_executor() const;
  // Produces one Connect event with the device itself; throws std::bad_weak_ptr during
  // destruction (the event is then not produced).
  void produce_connect(std::function<void(IIDevice::Connect*, std::shared_ptr<IDevice>)> deliver,
                       const char* name);
  void on_diversion_changed();
  void start_timer(int id, int32_t milliseconds, bool only_if_inactive);
  void stop_timer(int id);
  // Step G of the settings check: the configured state and the cookie compared.
  future<void> compare_configured_cookie(std::shared_ptr<IFeature0020ConfigChange> feature);
  // onDisconnect, onConnect and onConnect(settings lost) in one go; onUnresponsive after
  // them while the device is still quarantined.
  void reannounce_settings_lost();
  // The device reported that it connected again: its link went down in between, which
  // ends a quarantine as a disconnection does; onUnresponsiveTimeout tells the end.
  void end_quarantine_at_reconnect();
  // A connection and a disconnection carried out (job queue): the hardware's (`hwdev` set
  // for a connection it reported), or the object's own after a wake, a diversion's end or
  // the library's active state.
  void connect_now(std::shared_ptr<IHardwareDevice> hwdev);
  void disconnect_now();
  // Job queue: the link changes recorded since the last delivery, as their latest state.
  void queue_link_delivery();
  void deliver_link_changes();
  // The settings check of the latest reported connection, which tells onConnect(settings):
  // one at a time; a check that ends after a newer connection tells nothing, and the
  // newer one's check follows it while the device is still reported connected. A link
  // that flaps so costs one check at a time, not one a connection. On the job queue.
  void check_settings_of_connection();

  std::weak_ptr<IDeviceManager> m_manager;
  std::shared_ptr<DeviceHardwareLink> m_link;
  executor m_job_queue_exec;

  // Identity, read once.
  const BusType m_bus_type;
  const uint32_t m_bus_port;
  const std::string m_path;

  std::atomic<bool> m_removed{false};
  std::atomic<bool> m_active{true};
  std::atomic<bool> m_keyboard_diverted{false};
  std::atomic<bool> m_mouse_diverted{false};
  uc_observer m_uc_observer;

  // Guards the started flag (the unsequenced write starts connecting on its caller's thread).
  std::mutex m_connecting_mutex;
  bool m_connecting_started = false;
  std::atomic<bool> m_connected{false};
  std::atomic<uint32_t> m_connection_state{kNotReported};
  // The hardware's link changes on their way to the job queue, coalesced: only what they
  // amount to since the last delivery (the latest state, whether a disconnection came
  // among them, the hardware device of the latest connection), one delivery at a time. A
  // link that flaps at any rate so costs one job at a time.
  struct LinkChanges {
    std::mutex mutex;
    bool delivery_waiting = false;
    bool connected = false;
    bool disconnected_meanwhile = false;
    std::shared_ptr<IHardwareDevice> hwdev;
  };
  LinkChanges m_link_changes;
  // The reported connections so far, and whether a settings check runs (job queue only).
  uint64_t m_reported_connections = 0;
  bool m_settings_check_running = false;
  std::atomic<bool> m_command_monitor_subscribed{false};

  std::mutex m_configured_mutex;
  std::vector<std::shared_ptr<Feature>> m_configured_features;

  TimerFactory m_timer_factory;
  mutable std::mutex m_timers_mutex;
  std::shared_ptr<ITimer> m_timers[4];

  // ==== Discovery and operation state (DeviceDiscovery.cpp, DeviceOperation.cpp) ===========
  friend class DeviceDiscoveryCore;
  // Reads the configuration, makes the cache and the firmware check; called by CreateDevice.
  void init_discovery();
  // The device executor (job queue) and the inline executor, both bound to this object.
  DeviceExecutor job_executor();
  DeviceExecutor inline_executor();
  // After the forget of a firmware change: onFirmwareChanged.
  void report_firmware_changed();
  void produce_config_change(const char* line);

  std::shared_ptr<DeviceDiscoveryCore> m_core;
  FeatureTables m_feature_tables;
  std::atomic<uint32_t> m_feature_protocol{0};
  bool m_fwinfo_retry = false;  // job queue only

  bool m_reset_policy2 = false;
  std::atomic<bool> m_shutdown_requested{false};
  bool m_receiver_software_present = false;  // job queue only
  bool m_device_unowned_but_dirty = false;   // job queue only
  uint16_t m_last_read_cookie = 0;           // job queue only
  // The hardware device as the receiver's side of a paired device, when it is one and the
  // device's bus type is Tavrin: the handshake's and the shutdown's receiver steps.
  std::shared_ptr<IPairedHardwareDevice> receiver_steps_device() const;
  bool is_receiver_of(uint32_t pairing_method);
  bool is_device_of(uint32_t pairing_method);
  std::mutex m_name_mutex;
  std::optional<std::string> m_name;
  std::mutex m_random_mutex;
  std::function<int(int, int)> m_random_override;

  // ---- accessory bus (DeviceAccessoryBus.cpp) ----
  std::mutex m_accessory_bus_mutex;
  std::shared_ptr<AccessoryBus> m_accessory_bus;
};

}  // namespace vurov
