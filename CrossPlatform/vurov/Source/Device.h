#pragma once
// The device object: one per hardware device, owned by a shared pointer and made only by
// CreateDevice. It carries the request engine on its hardware device and the features
// loaded so far, and offers the requests of its interface to its features and callers.
//
// Built so far: creation, the request forms, the software id, the feature table and the
// configured state of its features, and removal. Connection events, timers, root
// loading and the firmware check, wireless status, reset and settings retention belong
// here too and are still to come.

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
#include "CrossPlatform/vurov/Source/IDevice.h"
#include "CrossPlatform/vurov/Source/TypedFeatureLookup.h"

namespace vurov {

class Device : public IDevice,
               public IFeatureTypeLookup,
               public Producer<IIDevice::ConfigChange>,
               public Producer<IIDevice::Connect>,
               public Subscriber<IIFeature1D4BWirelessStatus::Report>,
               public std::enable_shared_from_this<Device> {
 public:
  static std::shared_ptr<Device> CreateDevice(std::shared_ptr<IDeviceManager> manager,
                                              std::shared_ptr<IHardwareDevice> hwdev, uint32_t swid);
  ~Device() override;

  void uninitDevice();
  bool isRemoved() const { return m_removed; }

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
  // executor: the manager's job queue, refusing work once the device object is gone.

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
  void persistent_data_directory(const std::string& directory) { m_core->cache.persistent_data_directory(directory); }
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
  virtual future<void> shutdown_async();
  // What to forget: "cache" only the feature cache; null or any other text everything.
  virtual bool forget(const char* what);
  virtual future<void> forget_async(const char* what);
  virtual std::weak_ptr<IDeviceManager> manager() { return m_link->manager(); }
  // A number from lo to hi (inclusive) of the device's seeded generator.
  virtual int random(int lo, int hi);
  // Replaces the generator's draws (tests).
  void set_random(std::function<int(int lo, int hi)> draw) { m_random_override = std::move(draw); }

  uint16_t configured_cookie() { return m_link->engine().config_cookie(); }
  uint16_t last_read_cookie() const { return m_last_read_cookie; }
  bool unowned_but_dirty() const { return m_device_unowned_but_dirty; }
  void set_unowned_but_dirty(bool dirty) { m_device_unowned_but_dirty = dirty; }
  bool shutdown_requested() const { return m_shutdown_requested; }
  bool receiver_software_present() const { return m_receiver_software_present; }

 private:
  explicit Device(std::shared_ptr<DeviceHardwareLink> link) : m_link(std::move(link)) {}

  std::shared_ptr<DeviceHardwareLink> m_link;
  std::atomic<bool> m_removed{false};
  std::mutex m_configured_mutex;
  std::vector<std::shared_ptr<Feature>> m_configured_features;

  // ==== Discovery and operation state (DeviceDiscovery.cpp, DeviceOperation.cpp) ===========
  friend class DeviceDiscoveryCore;
  // Reads the configuration, makes the cache and the firmware check; called by CreateDevice.
  void init_discovery();
  // The device executor (job queue) and the inline executor, both bound to this object.
  DeviceExecutor job_executor();
  DeviceExecutor inline_executor();
  // After the forget of a firmware change: onFirmwareChanged.
  void report_firmware_changed();
  void onWirelessStatusEvent(bool reconnect, bool config_needed, bool powerswitch) override;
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
  std::mutex m_random_mutex;
  std::function<int(int, int)> m_random_override;
};

}  // namespace vurov
