// The pairing bus: construction, its subscriptions beneath, the enumeration, and the
// monitor channels.

#include "CrossPlatform/vurov/Source/PairingBus.h"

#include "CrossPlatform/vurov/Source/PairingDevice.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/Source/WeakExecutor.h"

namespace vurov {
namespace {

constexpr const char* kTag = "PairingBus";

bool is_ble(const std::shared_ptr<IBluetoothDevice>& btdev) { return btdev && btdev->bus_type() == BusType::BLE; }

}  // namespace

PairingBus::PairingBus(std::shared_ptr<IDeviceManager> manager, std::shared_ptr<IHardwareBus> bus)
    : m_bus(std::move(bus)), m_manager(manager), m_queue(manager->internal_job_queue()) {
  VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus constructor");
  share_internal_job_queue(m_queue);
  m_bluetooth_active = manager->config_get(ConfigItem::Bluetooth);
  m_ble_active = manager->config_get(ConfigItem::Ble);
  m_ble_monitor = manager->config_get(ConfigItem::BleMonitor);
  m_use_ravlo = manager->config_get(ConfigItem::Ravlo);
  VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus m_bluetooth_active = %d", m_bluetooth_active ? 1 : 0);
  VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus m_ble_active = %d", m_ble_active ? 1 : 0);
  VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus m_ble_monitor = %d", m_ble_monitor ? 1 : 0);
  VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus m_use_ravlo = %d", m_use_ravlo ? 1 : 0);
}

PairingBus::~PairingBus() { VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus::~PairingBus"); }

safe_executor PairingBus::queueExecutor() { return weak_executor(m_queue, std::weak_ptr<void>(weak_from_this())); }

void PairingBus::run(Later& later) {
  for (auto& step : later) step();
  later.clear();
}

void PairingBus::publishPlug(std::shared_ptr<PairingDevice> device) {
  std::shared_ptr<IHardwareDevice> plugged = std::move(device);
  produce([plugged](IIHardwareBus::PlugUnplug* s) { s->onPlug(plugged); }, "PairingBus::PlugUnplug::onPlug");
}

void PairingBus::publishUnplug(std::shared_ptr<PairingDevice> device) {
  std::shared_ptr<IHardwareDevice> unplugged = std::move(device);
  produce([unplugged](IIHardwareBus::PlugUnplug* s) { s->onUnplug(unplugged); }, "PairingBus::PlugUnplug::onUnplug");
}

// ---- subscriptions ---------------------------------------------------------------------------------

void PairingBus::subscribeBeneath() {
  Subscriber<IIHardwareBus::PlugUnplug>::subscribe(m_bus, queueExecutor());
  if (!m_ble_monitor && !m_use_ravlo) return;
  for (const auto& secondary : m_bus->secondary_busses()) {
    try {
      Subscriber<IIHardwareBus::PlugUnplug>::subscribe(secondary, queueExecutor());
    } catch (...) {
      VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus secondary_busses exception");
    }
  }
}

void PairingBus::on_subscribe(IIHardwareBus::PlugUnplug*) {
  VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus::on_subscribe enter");
  subscribeBeneath();
  // Radio events come on the job queue like the plug events, so they never run beside
  // the handlers of the busses beneath.
  for (const auto& bluetooth : m_bus->hides_pairing())
    Subscriber<IIBluetoothBus::RadioArrivalRemovalExternal>::subscribe(bluetooth, queueExecutor());
  VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus::on_subscribe exit");
}

// ---- enumeration -----------------------------------------------------------------------------------

std::vector<std::shared_ptr<IHardwareDevice>> PairingBus::collect(ErrorStatus& status) {
  auto collected = m_bus->devices();
  if (collected.empty() && status.code() == ErrorCode::Success) status = ErrorStatus(errcode, errcode_str, errcode_sys);
  if (!m_ble_monitor && !m_use_ravlo) return collected;
  for (const auto& secondary : m_bus->secondary_busses()) {
    try {
      clear_last_error();
      auto more = secondary->devices();
      if (more.empty() && status.code() == ErrorCode::Success) status = ErrorStatus(errcode, errcode_str, errcode_sys);
      collected.insert(collected.end(), more.begin(), more.end());
    } catch (...) {
      VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus devices secondary_busses exception");
    }
  }
  return collected;
}

std::vector<std::shared_ptr<IHardwareDevice>> PairingBus::devices() {
  VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus::devices enter");
  subscribeBeneath();
  clear_last_error();
  ErrorStatus status;
  const auto collected = collect(status);
  std::vector<std::shared_ptr<IHardwareDevice>> result;
  Later later;
  {
    std::lock_guard lock(m_mutex);
    bool changed = false;
    for (const auto& hwdev : collected) {
      const std::string path = hwdev->path();
      if (m_devices.count(path) != 0) continue;
      auto btdev = bluetooth_device_paired_on_path(path);
      if (detect_and_attach_monitor(btdev, hwdev)) continue;
      auto device = make_device(hwdev, path, hwdev->pid(), hwdev->name(), btdev, IIBluetoothBus::unknown_radio,
                                hwdev->bus_type());
      m_devices[path] = device;
      attach_loose_monitor(device);
      later.push_back([this, device] { expose_device_if_visible(device); });
      changed = true;
    }
    for (const auto& [path, device] : m_devices)
      if (device->visible()) result.push_back(device);
    if (changed) write_data();
  }
  run(later);
  VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus::devices exit (success, returning %d devices)",
              static_cast<int>(result.size()));
  status.extract();
  return result;
}

std::shared_ptr<PairingDevice> PairingBus::make_device(std::shared_ptr<IHardwareDevice> hwdev, std::string path,
                                                       int32_t pid, std::string name,
                                                       std::shared_ptr<IBluetoothDevice> btdev, std::string radio,
                                                       BusType bus_type) {
  return PairingDevice::create(shared_from_this(), std::move(hwdev), std::move(path), pid, std::move(name),
                               std::move(btdev), std::move(radio), bus_type);
}

std::shared_ptr<IBluetoothDevice> PairingBus::bluetooth_device_paired_on_path(const std::string& path) {
  for (const auto& bluetooth : m_bus->hides_pairing())
    if (auto btdev = bluetooth->device_paired_on_path(path)) return btdev;
  return nullptr;
}

std::map<std::string, std::shared_ptr<PairingDevice>> PairingBus::known_devices() {
  std::lock_guard lock(m_mutex);
  return m_devices;
}

std::vector<std::string> PairingBus::loose_monitor_paths() {
  std::lock_guard lock(m_mutex);
  std::vector<std::string> paths;
  for (const auto& [path, monitor] : m_loose_monitors) paths.push_back(path);
  return paths;
}

void PairingBus::expose_device_if_visible(std::shared_ptr<PairingDevice> device) {
  if (device->visible()) publishPlug(std::move(device));
}

// ---- monitors --------------------------------------------------------------------------------------

bool PairingBus::detect_and_attach_monitor(const std::shared_ptr<IBluetoothDevice>& btdev,
                                           const std::shared_ptr<IHardwareDevice>& hwdev) {
  const auto pid = static_cast<unsigned>(hwdev->pid());
  VUROV_TRACE(kTag, runtime_log::kInfo, "detect_and_attach_monitor enter, pid=%04x", pid);
  const BusType hwdevBus = hwdev->bus_type();
  // Of a Low Energy device's two hardware devices the one the bus does not drive: the
  // ravlo link (bus type Unknown) unless the bus uses ravlo, else the other.
  const bool monitor = is_ble(btdev) && ((hwdevBus == BusType::Unknown) != m_use_ravlo);
  if (!monitor) {
    VUROV_TRACE(kTag, runtime_log::kInfo, "detect_and_attach_monitor not monitor, pid=%04x, isble=%d hwdevbus=%d", pid,
                is_ble(btdev) ? 1 : 0, static_cast<int>(hwdevBus));
    VUROV_TRACE(kTag, runtime_log::kInfo, "detect_and_attach_monitor exit, returning false");
    return false;
  }
  const std::string btPath = btdev->path();
  VUROV_TRACE(kTag, runtime_log::kInfo, "detect_and_attach_monitor is monitor, pid=%04x, path=%s", pid, btPath.c_str());
  if (!m_ble_monitor) {
    VUROV_TRACE(kTag, runtime_log::kInfo, "detect_and_attach_monitor monitor disabled");
  } else {
    bool taken = false;
    for (const auto& [path, device] : m_devices) {
      auto other = device->is_bluetooth();
      if (!other) {
        VUROV_TRACE(kTag, runtime_log::kInfo, "detect_and_attach_monitor didn't match %s vs not_bluetooth", btPath.c_str());
        continue;
      }
      const std::string otherPath = other->path();
      if (otherPath != btPath) {
        VUROV_TRACE(kTag, runtime_log::kInfo, "detect_and_attach_monitor didn't match %s vs %s", btPath.c_str(),
                    otherPath.c_str());
        continue;
      }
      device->add_monitor(hwdev);
      VUROV_TRACE(kTag, runtime_log::kInfo, "attaching monitor pid %04x = %s", pid, btPath.c_str());
      taken = true;
      break;
    }
    if (!taken) {
      VUROV_TRACE(kTag, runtime_log::kInfo, "remembering monitor pid %04x = %s", pid, btPath.c_str());
      m_loose_monitors[btPath] = hwdev;
    }
  }
  VUROV_TRACE(kTag, runtime_log::kInfo, "detect_and_attach_monitor exit, returning true");
  return true;
}

void PairingBus::attach_loose_monitor(const std::shared_ptr<PairingDevice>& device) {
  auto btdev = device->is_bluetooth();
  const std::string btPath = is_ble(btdev) ? btdev->path() : std::string("not ble");
  VUROV_TRACE(kTag, runtime_log::kInfo, "attach_loose_monitor enter, pid=%04x, path=%s",
              static_cast<unsigned>(device->pid()), btPath.c_str());
  if (!m_ble_monitor) {
    VUROV_TRACE(kTag, runtime_log::kInfo, "attach_loose_monitor exit, monitors disabled");
    return;
  }
  if (!is_ble(btdev)) {
    VUROV_TRACE(kTag, runtime_log::kInfo, "attach_loose_monitor device not BLE");
  } else if (auto found = m_loose_monitors.find(btPath); found != m_loose_monitors.end()) {
    VUROV_TRACE(kTag, runtime_log::kInfo, "attaching loose monitor pid %04x",
                found->second ? static_cast<unsigned>(found->second->pid()) : 0u);
    auto monitor = found->second;
    m_loose_monitors.erase(found);
    device->add_monitor(monitor);
  } else {
    VUROV_TRACE(kTag, runtime_log::kInfo, "attach_loose_monitor no matches");
    for (const auto& [key, monitor] : m_loose_monitors)
      VUROV_TRACE(kTag, runtime_log::kInfo, "attach_loose_monitor loose %04x = %s",
                  monitor ? static_cast<unsigned>(monitor->pid()) : 0u, key.c_str());
  }
  VUROV_TRACE(kTag, runtime_log::kInfo, "attach_loose_monitor exit");
}

void PairingBus::detach_monitor(const std::shared_ptr<PairingDevice>& device) {
  auto btdev = device->is_bluetooth();
  if (!btdev) return;
  auto monitor = device->remove_monitor(nullptr);
  if (!monitor) return;
  VUROV_TRACE(kTag, runtime_log::kInfo, "detached monitor pid %04x and remembered it", static_cast<unsigned>(device->pid()));
  m_loose_monitors[btdev->path()] = monitor;
}

void PairingBus::destroy_monitor(const std::shared_ptr<IHardwareDevice>& hwdev) {
  if (!m_ble_monitor) return;
  if (!hwdev) {
    VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus::destroy_monitor hwdev = nullptr");
    return;
  }
  std::erase_if(m_loose_monitors, [&](const auto& entry) {
    if (entry.second != hwdev) return false;
    VUROV_TRACE(kTag, runtime_log::kInfo, "forgetting monitor pid %04x", static_cast<unsigned>(hwdev->pid()));
    return true;
  });
  for (const auto& [path, device] : m_devices) {
    if (!device->remove_monitor(hwdev)) continue;
    if (runtime_log::enabled()) {
      VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus::destroy_monitor destroyed monitor pid %04x path %s",
                  static_cast<unsigned>(hwdev->pid()), hwdev->path().c_str());
      VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus::destroy_monitor   it was attached to pid %04x path %s",
                  static_cast<unsigned>(device->pid()), path.c_str());
    }
  }
}

}  // namespace vurov
