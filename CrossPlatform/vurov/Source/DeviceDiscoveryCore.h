#pragma once
// What a device's write thread shares with the device object for feature discovery: the
// firmware text, the persistent feature cache and the firmware check. Held by shared
// pointer by the device object and by its request engine, so the write thread never
// reaches into a device object that may be gone: the check's change announcement is posted
// to the job queue through a weak executor and runs only while the device lives.

#include <memory>

#include "CrossPlatform/vurov/Source/DeviceRequestEngine.h"
#include "CrossPlatform/vurov/Source/Executor.h"
#include "CrossPlatform/vurov/Source/FeatureCache.h"
#include "CrossPlatform/vurov/Source/FirmwareCheck.h"
#include "CrossPlatform/vurov/Source/FirmwareText.h"
#include "CrossPlatform/vurov/Source/WeakExecutor.h"

namespace vurov {

class Device;

// The device executor: jobs go to the job queue behind a weak executor bound to the device
// (refused once it is gone, the device kept alive while one runs); as a continuable it
// names the job queue itself, so that a wait on the queue's own thread is recognised.
class DeviceExecutor : public continuable {
 public:
  DeviceExecutor(executor queue, std::weak_ptr<void> owner)
      : m_queue(queue), m_weak(weak_executor(std::move(queue), std::move(owner))) {}
  void run_job(job j) const override { m_weak.run_job(std::move(j)); }
  std::shared_ptr<IExecutor> get_executor_impl() const override { return m_queue.get_executor_impl(); }
  operator executor() const { return m_weak; }  // NOLINT: implicit on purpose
  operator safe_executor() const { return m_weak; }  // NOLINT: implicit on purpose

 private:
  executor m_queue;
  weak_executor m_weak;
};

class DeviceDiscoveryCore : public FirmwareCheck::Host {
 public:
  DeviceDiscoveryCore(uint32_t pid, std::string path, bool generic_cache, DeviceRequestEngine& engine,
                      executor job_queue, std::weak_ptr<Device> device,
                      FeatureCache::StartWriteTimer start_write_timer);

  FirmwareText fwinfo;
  FeatureCache cache;
  FirmwareCheck check;

  // ---- FirmwareCheck::Host (write thread) ----
  uint32_t swid() override { return m_engine.swid(); }
  uint32_t pid() override { return m_pid; }
  FeatureProtocol feature_protocol() override { return m_engine.feature_protocol(); }
  void wt_process_request_once(const std::shared_ptr<DeviceRequest>& request) override {
    m_engine.wt_process_request_once(request);
  }
  uint64_t connections() override { return m_engine.connects(); }
  // Posts the full forget and then onFirmwareChanged to the device's job queue.
  void firmware_changed() override;

 private:
  const uint32_t m_pid;
  DeviceRequestEngine& m_engine;  // owns a reference to this core; outlives every call from it
  executor m_job_queue;
  std::weak_ptr<Device> m_device;
};

}  // namespace vurov
