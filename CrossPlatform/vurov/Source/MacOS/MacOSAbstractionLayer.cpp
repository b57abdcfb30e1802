#include "CrossPlatform/vurov/Source/MacOS/MacOSAbstractionLayer.h"

#include "CrossPlatform/vurov/Source/MacOS/SimulatedHidEnvironment.h"
#include "Platform/hid/HidrawBackend.h"

namespace vurov {

std::mutex MacOSAbstractionLayer::m_iohid_mutex;
std::atomic<hid::Backend*> MacOSAbstractionLayer::g_pImpl{nullptr};

namespace {
// hidraw, or the simulated back end with external devices when CORV_SIM_HID_DIR
// names a folder.
hid::Backend& defaultImpl() {
  if (auto* simulated = SimulatedHidEnvironment::ofProcess()) return simulated->backend();
  static hid::HidrawBackend g_hidrawImpl;
  return g_hidrawImpl;
}
}  // namespace

void MacOSAbstractionLayer::SetAbstractionLayerImpl(hid::Backend* impl) { g_pImpl.store(impl); }

hid::Backend& MacOSAbstractionLayer::impl() {
  hid::Backend* current = g_pImpl.load();
  if (!current) {
    current = &defaultImpl();
    hid::Backend* expected = nullptr;
    if (!g_pImpl.compare_exchange_strong(expected, current)) current = expected;
  }
  return *current;
}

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
