#include "CrossPlatform/vurov/Source/Device.h"

#include "CrossPlatform/vurov/Source/GetAndCatch.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/Source/VurovException.h"

namespace vurov {
namespace {

constexpr const char* kTag = "Device";

const char* yes_no(bool value) { return value ? "true" : "false"; }

}  // namespace

// ---- creation and teardown ------------------------------------------------------------------

std::shared_ptr<Device> Device::CreateDevice(std::shared_ptr<IDeviceManager> manager,
                                             std::shared_ptr<IHardwareDevice> hwdev, uint32_t swid) {
  // The device's own lane: its jobs, its features' and its request engine's writes.
  executor lane = manager->device_lane();
  auto link = DeviceHardwareLink::create(manager, lane, std::move(hwdev), swid);
  std::shared_ptr<Device> device(new Device(std::move(manager), std::move(lane), std::move(link)));
  device->m_link->set_owner(std::weak_ptr<DeviceHardwareLink::Owner>(device));
  // The write thread holds the device itself while it serves a request: the last
  // reference can then only drop between requests, where the thread looks for it.
  device->m_link->engine().set_lifetime_owner(std::weak_ptr<Device>(device));
  device->init_discovery();
  device->m_link->set_firmware_check_request([core = device->m_core] { core->check.request(); });
  return device;
}

Device::Device(std::shared_ptr<IDeviceManager> manager, executor lane, std::shared_ptr<DeviceHardwareLink> link)
    : m_manager(manager),
      m_link(std::move(link)),
      m_job_queue_exec(std::move(lane)),
      m_bus_type(m_link->hwdev()->bus_type()),
      m_bus_port(static_cast<uint32_t>(m_link->hwdev()->bus_port())),
      m_path(m_link->hwdev()->path()),
      m_timer_factory([](int id) { return ITimer::create(id); }) {
  VUROV_TRACE(kTag, 2, "Device::Device() %p", static_cast<void*>(this));
  VUROV_TRACE(kTag, 2, "initial m_need_fwcheck is false");
  share_internal_job_queue(m_job_queue_exec);
}

Device::~Device() {
  VUROV_TRACE(kTag, 2, "Device::~Device() enter %p", static_cast<void*>(this));
  onFastDisconnect();
  // The timers go first: none may fire into a device being torn down.
  std::shared_ptr<ITimer> timers[4];
  {
    std::lock_guard lock(m_timers_mutex);
    for (int id = 0; id < 4; ++id) timers[id].swap(m_timers[id]);
  }
  for (auto& timer : timers) {
    if (timer) timer->stop();
  }
  if (m_core && m_core->cache.dirty()) perform_cache_write();
  VUROV_TRACE(kTag, 2, "Device::~Device() exit");
}

void Device::initDevice(std::shared_ptr<IDeviceManager> manager) {
  VUROV_TRACE(kTag, 2, "enter %p, pid=0x%x", static_cast<void*>(this), pid());
  if (manager) {
    Subscriber<IIDeviceManager::ActiveChanged>::subscribe(manager, job_queue());
    m_active = manager->is_active();
    m_link->engine().set_active(m_active);
  }
  for (int id = kDeactivateTimer; id <= kQuarantineTimer; ++id) {
    auto timer = m_timer_factory(id);
    Subscriber<IITimer::TimerEvent>::subscribe(timer, job_queue());
    std::lock_guard lock(m_timers_mutex);
    m_timers[id] = std::move(timer);
  }
  VUROV_TRACE(kTag, 2, "exit");
}

void Device::uninitDevice() {
  VUROV_TRACE(kTag, 2, "enter %p", static_cast<void*>(this));
  m_removed = true;
  Subscriber<IIHardwareDevice::Connect>::unsubscribe(m_link->hwdev());
  {
    std::lock_guard lock(m_connecting_mutex);
    m_connecting_started = false;
  }
  if (auto manager = m_manager.lock()) Subscriber<IIDeviceManager::ActiveChanged>::unsubscribe(manager);
  // Unsubscribes the fast disconnects and reads, clears the reading flag, closes the device.
  m_link->uninit();
  VUROV_TRACE(kTag, 2, "exit");
}

safe_executor Device::job_queue() const {
  return m_job_queue_exec.weakref(std::const_pointer_cast<Device>(shared_from_this()));
}

safe_executor Device::immediate_executor() const {
  return immediate().weakref(std::const_pointer_cast<Device>(shared_from_this()));
}

std::shared_ptr<ITimer> Device::timer(int id) const {
  if (id < kDeactivateTimer || id > kQuarantineTimer) return nullptr;
  std::lock_guard lock(m_timers_mutex);
  return m_timers[id];
}

void Device::start_timer(int id, int32_t milliseconds, bool only_if_inactive) {
  auto found = timer(id);
  if (!found) return;
  if (only_if_inactive) {
    found->start_if_inactive(milliseconds);
  } else {
    found->start(milliseconds);
  }
}

void Device::stop_timer(int id) {
  if (auto found = timer(id)) found->stop();
}

void Device::produce_connect(std::function<void(IIDevice::Connect*, std::shared_ptr<IDevice>)> deliver,
                             const char* name) {
  std::shared_ptr<IDevice> self = shared_from_this();
  Producer<IIDevice::Connect>::produce(
      [deliver = std::move(deliver), self](IIDevice::Connect* subscriber) { deliver(subscriber, self); }, name);
}

// ---- accessors ------------------------------------------------------------------------------

uint64_t Device::denied() { return m_link->hwdev()->denied(); }

bool Device::quarantined() {
  const bool value = m_link->engine().quarantined();
  VUROV_TRACE(kTag, 2, "-api- pid=0x%x returning %s", pid(), yes_no(value));
  return value;
}

bool Device::isRemoved() {
  const bool value = m_removed;
  VUROV_TRACE(kTag, 2, "-api- pid=0x%x returning %s", pid(), yes_no(value));
  return value;
}

void Device::set_retries(uint32_t retries, uint32_t unresponsive_retries, uint32_t quarantine_period) {
  m_link->engine().set_retries(retries, unresponsive_retries, quarantine_period);
}

void Device::set_command_timeout(uint32_t milliseconds) {
  VUROV_TRACE(kTag, 2, "-api- pid=0x%x timeout=%d ms", pid(), milliseconds);
  m_link->engine().set_command_timeout(milliseconds);
}

// ---- asynchronous forms -------------------------------------------------------------------

future<bool> Device::connected_async() {
  return job_queue().run_impl(
      [this] {
        start_connecting();
        uint32_t expected = kNotReported;
        m_connection_state.compare_exchange_strong(expected,
                                                   m_connected ? kReportedConnected : kReportedDisconnected);
        const bool connected = m_connected;
        VUROV_TRACE(kTag, 2, "-api- Device::connected_async pid=0x%x returning %s", pid(), yes_no(connected));
        return connected;
      },
      "Dev connected");
}

bool Device::connected() { return get_and_catch(connected_async()); }

// ---- requests -------------------------------------------------------------------------------

future<std::vector<Byte>> Device::send(const std::vector<Byte>& command, Cached cached,
                                       const std::vector<uint32_t>& echo_positions, MergeFunction merge, int priority,
                                       RequestOptions options) {
  return m_link->engine().send(command, cached, echo_positions, std::move(merge), priority, options);
}

future<void> Device::sendCommandNoReply(const std::vector<Byte>& command) {
  return m_link->engine().sendCommandNoReply(command);
}

bool Device::sendSynchronousCommand(const std::vector<Byte>& command, std::vector<Byte>& response, Cached cached,
                                    const std::vector<uint32_t>& echo_positions) {
  return m_link->engine().sendSynchronousCommand(command, response, cached, echo_positions);
}

}  // namespace vurov
