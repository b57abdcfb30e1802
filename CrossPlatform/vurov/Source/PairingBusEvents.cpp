// The pairing bus's reactions: hardware devices plugged and unplugged beneath, power
// events, radios arriving and leaving, a pairing removed, and the check of the whole table
// against the Bluetooth busses.

#include "CrossPlatform/vurov/Source/PairingBus.h"
#include "CrossPlatform/vurov/Source/PairingDevice.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {
namespace {

constexpr const char* kTag = "PairingBus";

}  // namespace

void PairingBus::onPlug(std::shared_ptr<IHardwareDevice> hwdev) {
  VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus::onPlug enter (pid = 0x%x)", static_cast<unsigned>(hwdev->pid()));
  if (!hwdev->open()) {
    VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus::onPlug exit, ignoring device it could not open");
    return;
  }
  const std::string path = hwdev->path();
  Later later;
  {
    std::lock_guard lock(m_mutex);
    if (m_devices.count(path) == 0) {
      auto btdev = bluetooth_device_paired_on_path(path);
      if (detect_and_attach_monitor(btdev, hwdev)) return;
      auto device = make_device(hwdev, path, hwdev->pid(), hwdev->name(), btdev, IIBluetoothBus::unknown_radio,
                                hwdev->bus_type());
      m_devices[path] = device;
      VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus::onPlug tracking %s", path.c_str());
      attach_loose_monitor(device);
      for (const auto& [known, d] : m_devices)
        VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus::onPlug device list %s", known.c_str());
      later.push_back([this, device] { expose_device_if_visible(device); });
    }
    auto device = m_devices[path];
    if (device->is_bluetooth()) later.push_back([device, hwdev] { device->data_connect(hwdev); });
    write_data();
  }
  run(later);
  VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus::onPlug exit");
}

void PairingBus::onUnplug(std::shared_ptr<IHardwareDevice> hwdev) {
  const std::string path = hwdev->path();
  VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus::onUnplug enter, pid = 0x%x, path=%s",
              static_cast<unsigned>(hwdev->pid()), path.c_str());
  Later later;
  {
    std::lock_guard lock(m_mutex);
    auto found = m_devices.find(path);
    if (found == m_devices.end()) {
      VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus::onUnplug device not found: %s", path.c_str());
      for (const auto& [known, d] : m_devices)
        VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus::onUnplug device list %s", known.c_str());
    } else {
      auto device = found->second;
      if (!device->is_bluetooth()) {
        VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus::onUnplug producing unPlug event");
        later.push_back([this, device] { publishUnplug(device); });
        m_devices.erase(device->path());
      } else if (device->visible()) {
        VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus::onUnplug still paired, so disconnecting instead");
        later.push_back([device] { device->data_disconnect(); });
      } else if (device->pairing().empty()) {
        VUROV_TRACE(kTag, runtime_log::kInfo, "device is unpaired");
        detach_monitor(device);
        m_devices.erase(found);
        VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus::onUnplug producing unPlug event");
        later.push_back([this, device] { publishUnplug(device); });
      } else {
        VUROV_TRACE(kTag, runtime_log::kInfo, "device is hidden");
        later.push_back([device] { device->data_disconnect(); });
        VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus::onUnplug producing unPlug event");
        later.push_back([this, device] { publishUnplug(device); });
      }
    }
    destroy_monitor(hwdev);
    write_data();
  }
  run(later);
  VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus::onUnplug exit (pid = 0x%x)", static_cast<unsigned>(hwdev->pid()));
}

void PairingBus::onPowerChange(bool standBy) {
  VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus::onPowerChange(standBy=%d)", standBy ? 1 : 0);
  // The value received is handed on: a constant would tell the layers above that the
  // system woke when it is about to sleep.
  produce([standBy](IIHardwareBus::PlugUnplug* s) { s->onPowerChange(standBy); },
          "PairingBus::PlugUnplug::onPowerChange");
}

void PairingBus::refresh() {
  VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus::refresh enter");
  Later later;
  {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> unpaired;
    for (const auto& [path, device] : m_devices) {
      if (!device->is_bluetooth() || bluetooth_device_paired_on_path(path)) continue;
      VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus::refresh - device was unpaired: %s", path.c_str());
      unpaired.push_back(path);
      later.push_back([this, device = device] { publishUnplug(device); });
    }
    for (const auto& path : unpaired) {
      detach_monitor(m_devices[path]);
      m_devices.erase(path);
    }
    if (!unpaired.empty()) write_data();
  }
  run(later);
  VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus::refresh exit");
}

void PairingBus::process_unpair(std::shared_ptr<PairingDevice> device) {
  VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus::process_unpair enter");
  if (!device->is_bluetooth()) {
    VUROV_TRACE(kTag, runtime_log::kError, "PairingBus::process_unpair exit, device is not a bt device");
    return;
  }
  Later later;
  {
    std::lock_guard lock(m_mutex);
    if (!device->visible()) {
      VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus::process_unpair no longer visible");
      later.push_back([this, device] { publishUnplug(device); });
      if (!device->pairing().empty()) {
        VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus::process_unpair is being hidden");
      } else {
        VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus::process_unpair lost all pairings");
        detach_monitor(device);
        // Only this very device leaves: another one may have taken its path meanwhile.
        auto found = m_devices.find(device->path());
        if (found != m_devices.end() && found->second == device) m_devices.erase(found);
      }
    }
    write_data();
  }
  run(later);
  VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus::process_unpair exit");
}

void PairingBus::onRadioArrival(std::string radio) {
  VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus::onRadioArrival radio %s", radio.c_str());
  Later later;
  {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> lost;
    for (const auto& [path, device] : m_devices) {
      if (!device->is_bluetooth()) {
        VUROV_TRACE(kTag, runtime_log::kInfo, "onRadioArrival device has no btdev: %s", device->name().c_str());
      } else if (device->detect_device_unpaired()) {
        VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus::onRadioArrival device lost pairing, so removing it");
        lost.push_back(path);
      } else if (device->pairing() == radio) {
        later.push_back([this, device = device] { publishPlug(device); });
      }
    }
    for (const auto& path : lost) {
      detach_monitor(m_devices[path]);
      m_devices.erase(path);
      write_data();
    }
  }
  run(later);
}

void PairingBus::onRadioRemoval(std::string radio) {
  VUROV_TRACE(kTag, runtime_log::kInfo, "PairingBus::onRadioRemoval radio %s", radio.c_str());
  Later later;
  {
    std::lock_guard lock(m_mutex);
    for (const auto& [path, device] : m_devices) {
      if (!device->is_bluetooth()) {
        VUROV_TRACE(kTag, runtime_log::kInfo, "onRadioRemoval device has no btdev: %s", device->name().c_str());
        continue;
      }
      VUROV_TRACE(kTag, runtime_log::kInfo, "onRadioRemoval removing pairings from device: %s", device->name().c_str());
      if (device->pairing() == radio && !device->visible())
        later.push_back([this, device = device] { publishUnplug(device); });
    }
  }
  run(later);
}

void PairingBus::pairing_changed() {
  std::lock_guard lock(m_mutex);
  write_data();
}

}  // namespace vurov
