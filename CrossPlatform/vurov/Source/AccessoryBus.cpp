#include "CrossPlatform/vurov/Source/AccessoryBus.h"

#include "CrossPlatform/vurov/Source/AccessoryDevice.h"
#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/Source/VextorReport.h"
#include "CrossPlatform/vurov/Source/WeakExecutor.h"

namespace vurov {
namespace {

constexpr const char* kTag = "AccessoryBus";
// Shortest hub report that is routed to a sub-device.
constexpr size_t kShortestRoutedReport = vextor::kShortReportSize;

void set_error(ErrorCode code) {
  errcode = code;
  errcode_str = nullptr;
  errcode_sys = 0;
}

// What set_index_state does for one index.
enum class IndexChange { StateChange, Replacement, Removal, StillRemoved, Arrival };

// (existing device, present, same identity) -> change; identity is asked only of an
// existing device that is still present.
enum class Identity { Same, Other, NotAsked };
struct IndexChangeRow {
  bool existing;
  bool present;
  Identity identity;
  IndexChange change;
};
constexpr IndexChangeRow kIndexChanges[] = {
    {true, true, Identity::Same, IndexChange::StateChange},
    {true, true, Identity::Other, IndexChange::Replacement},
    {true, false, Identity::NotAsked, IndexChange::Removal},
    {false, false, Identity::NotAsked, IndexChange::StillRemoved},
    {false, true, Identity::NotAsked, IndexChange::Arrival},
};

IndexChange index_change(bool existing, bool present, Identity identity) {
  for (const auto& row : kIndexChanges)
    if (row.existing == existing && row.present == present && row.identity == identity) return row.change;
  return IndexChange::StillRemoved;  // unreachable: the table covers every case
}

}  // namespace

// ---- creation ------------------------------------------------------------------------------

std::shared_ptr<AccessoryBus> AccessoryBus::Create(std::shared_ptr<IDeviceManager> manager,
                                                   std::shared_ptr<IDevice> hub) {
  std::shared_ptr<AccessoryBus> bus(new AccessoryBus(std::move(manager), std::move(hub)));
  bus->init();
  return bus;
}

AccessoryBus::AccessoryBus(std::shared_ptr<IDeviceManager> manager, std::shared_ptr<IDevice> hub)
    : m_hub_pid(hub->pid()), m_hub(hub), m_manager(manager), m_queue(manager->device_lane()) {
  share_internal_job_queue(m_queue);
  VUROV_TRACE(kTag, runtime_log::kInfo, "pid 0x%x, this = %p", m_hub_pid, static_cast<void*>(this));
}

AccessoryBus::~AccessoryBus() {
  VUROV_TRACE(kTag, runtime_log::kInfo, "pid 0x%x, this = %p", m_hub_pid, static_cast<void*>(this));
}

void AccessoryBus::init() {
  if (auto manager = m_manager.lock()) Subscriber<IIDeviceManager::ActiveChanged>::subscribe(manager, queueExecutor());
}

safe_executor AccessoryBus::queueExecutor() { return weak_executor(m_queue, std::weak_ptr<void>(weak_from_this())); }

safe_executor AccessoryBus::immediateExecutor() {
  return weak_executor(immediate(), std::weak_ptr<void>(weak_from_this()));
}

// ---- the state of the indexes ------------------------------------------------------------------

void AccessoryBus::set_index_state(uint32_t index, bool present, bool connected, int32_t pid, std::string name,
                                   uint32_t max_packet_size) {
  VUROV_TRACE(kTag, runtime_log::kInfo,
              "index=%d, present=%d, connected=%d, pid=0x%04x, name=%s, max_packet_size=%d, this=%p",
              static_cast<int>(index), present ? 1 : 0, connected ? 1 : 0, static_cast<unsigned>(pid), name.c_str(),
              static_cast<int>(max_packet_size), static_cast<void*>(this));
  // Writes carry the index in one byte, and 0x00 and 0xFF name the hub itself: any other
  // value would reach another sub-device or the hub.
  if (index == vextor::kDeviceIndexReceiverError || index >= vextor::kDeviceIndexOwnLink) {
    VUROV_TRACE(kTag, runtime_log::kWarning, "index %u is outside the hub's range 1 to 254, state ignored",
                static_cast<unsigned>(index));
    return;
  }
  const auto slot = static_cast<int32_t>(index);
  std::lock_guard serialised(m_index_state_mutex);
  std::shared_ptr<AccessoryDevice> existing = get_device_at_index(slot);
  Identity identity = Identity::NotAsked;
  if (existing && present) identity = existing->is_same(pid, name, max_packet_size) ? Identity::Same : Identity::Other;
  switch (index_change(existing != nullptr, present, identity)) {
    case IndexChange::StateChange:
      VUROV_TRACE(kTag, runtime_log::kInfo, "device state change");
      if (connected)
        existing->processConnect();
      else
        existing->processDisconnect();
      return;
    case IndexChange::Replacement:
      VUROV_TRACE(kTag, runtime_log::kInfo, "device removal");
      removal(slot, existing);
      VUROV_TRACE(kTag, runtime_log::kInfo, "device arrival");
      arrival(slot, connected, pid, name, max_packet_size);
      return;
    case IndexChange::Removal:
      VUROV_TRACE(kTag, runtime_log::kInfo, "device removal");
      removal(slot, existing);
      return;
    case IndexChange::StillRemoved:
      VUROV_TRACE(kTag, runtime_log::kInfo, "still removed");
      return;
    case IndexChange::Arrival:
      VUROV_TRACE(kTag, runtime_log::kInfo, "device arrival");
      arrival(slot, connected, pid, name, max_packet_size);
      return;
  }
}

void AccessoryBus::removal(int32_t index, const std::shared_ptr<AccessoryDevice>& device) {
  set_device_at_index(index, nullptr);
  std::shared_ptr<IHardwareDevice> gone = device;
  Producer<IIHardwareBus::PlugUnplug>::produce([gone](IIHardwareBus::PlugUnplug* s) { s->onUnplug(gone); },
                                               "AccessoryBus::PlugUnplug::onUnplug");
}

void AccessoryBus::arrival(int32_t index, bool connected, int32_t pid, const std::string& name,
                           uint32_t max_packet_size) {
  auto hub = device();
  if (!hub) return;
  std::shared_ptr<AccessoryBus> self = shared_from_this();
  auto device = std::make_shared<AccessoryDevice>(self, hub, index, connected, pid, name, max_packet_size);
  set_device_at_index(index, device);
  std::shared_ptr<IHardwareDevice> plugged = device;
  Producer<IIHardwareBus::PlugUnplug>::produce([plugged](IIHardwareBus::PlugUnplug* s) { s->onPlug(plugged); },
                                               "AccessoryBus::PlugUnplug::onPlug");
  // Only the first arrival subscribes; the subscription lasts as long as the bus.
  Subscriber<IIDevice::Report>::subscribe(hub, immediateExecutor());
}

std::shared_ptr<AccessoryDevice> AccessoryBus::get_device_at_index(int32_t index) {
  std::lock_guard lock(m_mutex);
  auto found = m_devices.find(static_cast<uint32_t>(index));
  return found == m_devices.end() ? nullptr : found->second;
}

void AccessoryBus::set_device_at_index(int32_t index, std::shared_ptr<AccessoryDevice> device) {
  std::lock_guard lock(m_mutex);
  if (device)
    m_devices[static_cast<uint32_t>(index)] = std::move(device);
  else
    m_devices.erase(static_cast<uint32_t>(index));
}

size_t AccessoryBus::get_indexed_device_count() {
  std::lock_guard lock(m_mutex);
  return m_devices.size();
}

void AccessoryBus::want_writes() {
  if (auto hub = device()) Subscriber<IIDevice::WriteReport>::subscribe(hub, immediateExecutor());
}

// ---- the receiver and the bus ----------------------------------------------------------------

std::vector<std::shared_ptr<IDevice>> AccessoryBus::paired_devices() {
  auto manager = m_manager.lock();
  if (!manager) {
    VUROV_TRACE(kTag, runtime_log::kInfo, "device_manager is gone");
    set_error(ErrorCode::ShuttingDown);
    return {};
  }
  auto hub = device();
  if (!hub) {
    VUROV_TRACE(kTag, runtime_log::kInfo, "hub device is gone");
    set_error(ErrorCode::DeviceRemoved);
    return {};
  }
  auto list = manager->devices_on_bus(hub);
  VUROV_TRACE(kTag, runtime_log::kInfo, "returning %zu paired devices, we know of %zu", list.size(),
              get_indexed_device_count());
  if (list.empty()) set_error(ErrorCode::Success);
  return list;
}

std::vector<std::shared_ptr<IHardwareDevice>> AccessoryBus::devices() {
  std::vector<std::shared_ptr<IHardwareDevice>> list;
  {
    std::lock_guard lock(m_mutex);
    list.reserve(m_devices.size());
    for (const auto& [index, device] : m_devices) list.push_back(device);
  }
  if (list.empty()) set_error(ErrorCode::Success);
  VUROV_TRACE(kTag, runtime_log::kInfo, "exit (success, returning %d devices)", static_cast<int>(list.size()));
  return list;
}

void AccessoryBus::on_subscribe(IIHardwareBus::PlugUnplug*) {
  VUROV_TRACE(kTag, runtime_log::kDebug, "PlugUnplug, this=%p", static_cast<void*>(this));
}

void AccessoryBus::on_unsubscribe(IIHardwareBus::PlugUnplug*) {
  VUROV_TRACE(kTag, runtime_log::kDebug, "PlugUnplug, this=%p", static_cast<void*>(this));
}

// ---- the hub's reports and write events --------------------------------------------------------

std::shared_ptr<AccessoryDevice> AccessoryBus::routedDevice(const std::vector<Byte>& report) {
  if (report.size() < kShortestRoutedReport) return nullptr;
  const Byte index = report[vextor::kDeviceIndex];
  if (index == vextor::kDeviceIndexReceiverError || index == vextor::kDeviceIndexOwnLink) return nullptr;
  return get_device_at_index(index);
}

void AccessoryBus::onReport(std::vector<Byte> report, uint32_t value, uint32_t length, IIDevice::ReportType) {
  auto device = routedDevice(report);
  if (!device) return;
  const Byte index = report[vextor::kDeviceIndex];
  device->processRead(report, value, length);
  if (device->connected()) return;
  if (report[vextor::kFeatureIndex] == vextor::kVxr10ErrorMarker) {
    VUROV_TRACE(kTag, runtime_log::kInfo,
                "Got error response from unconnected device... maybe some other SW tried to talk to it and failed");
    return;
  }
  VUROV_TRACE(kTag, runtime_log::kWarning,
              "AccessoryBus::onRead() device index: %d pid: 0x%x was in disconnected state but is sending reports. "
              "Firing connected event.",
              index, static_cast<unsigned>(device->pid()));
  if (auto current = get_device_at_index(index)) {
    VUROV_TRACE(kTag, runtime_log::kInfo, "index = %d", index);
    current->processConnect();
  } else {
    VUROV_TRACE(kTag, runtime_log::kDebug, "index = %d : no device at this index!", index);
  }
}

void AccessoryBus::onWriteReport(std::vector<Byte> report, ErrorCode result, uint32_t value) {
  if (auto device = routedDevice(report)) device->processWrite(std::move(report), result, value);
}

void AccessoryBus::onReadReport(std::vector<Byte> report, ErrorCode result, uint32_t value) {
  if (auto device = routedDevice(report)) device->processTrafficRead(std::move(report), result, value);
}

// ---- the manager's active state ------------------------------------------------------------------

void AccessoryBus::onActiveChanged(bool active) {
  VUROV_TRACE(kTag, runtime_log::kDebug, "active = %d, wasActive = %d", active ? 1 : 0, m_was_active ? 1 : 0);
  if (m_active_known && active == m_was_active) return;
  m_was_active = active;
  m_active_known = true;
  if (!active) return;
  VUROV_TRACE(kTag, runtime_log::kDebug, "  -- session has become active. Enumerating receiver again.");
  Producer<IIAccessoryBus::Reenumerate>::produce([](IIAccessoryBus::Reenumerate* s) { s->onReenumerate(); },
                                                 "IAccessoryBus::Reenumerate::onReenumerate");
}

}  // namespace vurov
