/*
 * Passes each HID call on to the back end or the channel, most of them under one static mutex that
 * all layers in the process share. The mutex is not recursive, so code running under it must not
 * enter another locking method of any layer.
 */
#include "CrossPlatform/vurov/Source/MacOS/MacOSAbstractionLayer.h"

namespace vurov {

std::mutex MacOSAbstractionLayer::m_iohid_mutex;

std::vector<hid::DeviceInfo> MacOSAbstractionLayer::HIDManagerCopyDevices() {
  std::lock_guard lock(m_iohid_mutex);
  return m_backend.enumerate();
}

int MacOSAbstractionLayer::HIDManagerStartMonitor(hid::Backend::Listener listener) {
  std::lock_guard lock(m_iohid_mutex);
  return m_backend.startMonitor(std::move(listener));
}

void MacOSAbstractionLayer::HIDManagerDispatchEvents() { m_backend.dispatchMonitorEvents(); }

void MacOSAbstractionLayer::HIDManagerStopMonitor() {
  std::lock_guard lock(m_iohid_mutex);
  m_backend.stopMonitor();
}

hid::OpenResult MacOSAbstractionLayer::HIDDeviceOpen(const hid::DeviceInfo& device) {
  std::lock_guard lock(m_iohid_mutex);
  return m_backend.open(device);
}

std::optional<std::string> MacOSAbstractionLayer::HIDDeviceDriverService(const hid::DeviceInfo& device) {
  std::lock_guard lock(m_iohid_mutex);
  return m_backend.driverService(device);
}

// The lock spans the whole write, so a slow write to one device holds up opens, enumerations and
// writes for the others too.
hid::IoResult MacOSAbstractionLayer::HIDDeviceSetReport(hid::ReportChannel& channel, std::span<const uint8_t> report) {
  std::lock_guard lock(m_iohid_mutex);
  return channel.writeReport(report);
}

hid::PropertyValue MacOSAbstractionLayer::HIDDeviceGetProperty(const hid::DeviceInfo& device, std::string_view key) {
  std::lock_guard lock(m_iohid_mutex);
  return hid::deviceProperty(device, key);
}

}  // namespace vurov
