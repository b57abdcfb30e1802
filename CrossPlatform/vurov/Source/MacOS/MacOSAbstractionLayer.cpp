#include "CrossPlatform/vurov/Source/MacOS/MacOSAbstractionLayer.h"

namespace vurov {

std::mutex MacOSAbstractionLayer::m_iohid_mutex;

std::vector<hid::DeviceInfo> MacOSAbstractionLayer::HIDManagerCopyDevices() {
  hid::Backend& b = m_backend;
  std::lock_guard lock(m_iohid_mutex);
  return b.enumerate();
}

int MacOSAbstractionLayer::HIDManagerStartMonitor(hid::Backend::Listener listener) {
  hid::Backend& b = m_backend;
  std::lock_guard lock(m_iohid_mutex);
  return b.startMonitor(std::move(listener));
}

void MacOSAbstractionLayer::HIDManagerDispatchEvents() { m_backend.dispatchMonitorEvents(); }

void MacOSAbstractionLayer::HIDManagerStopMonitor() {
  hid::Backend& b = m_backend;
  std::lock_guard lock(m_iohid_mutex);
  b.stopMonitor();
}

hid::OpenResult MacOSAbstractionLayer::HIDDeviceOpen(const hid::DeviceInfo& device) {
  hid::Backend& b = m_backend;
  std::lock_guard lock(m_iohid_mutex);
  return b.open(device);
}

std::optional<std::string> MacOSAbstractionLayer::HIDDeviceDriverService(const hid::DeviceInfo& device) {
  hid::Backend& b = m_backend;
  std::lock_guard lock(m_iohid_mutex);
  return b.driverService(device);
}

hid::IoResult MacOSAbstractionLayer::HIDDeviceSetReport(hid::ReportChannel& channel, std::span<const uint8_t> report) {
  std::lock_guard lock(m_iohid_mutex);
  return channel.writeReport(report);
}

hid::PropertyValue MacOSAbstractionLayer::HIDDeviceGetProperty(const hid::DeviceInfo& device, std::string_view key) {
  std::lock_guard lock(m_iohid_mutex);
  return hid::deviceProperty(device, key);
}

}  // namespace vurov
