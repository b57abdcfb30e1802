#pragma once
// The layer through which the HID bus and the HID device reach the HID system: the
// hid::Backend it is made with (hidraw, the simulated devices of a folder, or a test's
// own), handed down from the program's composition through the library's facade, its
// manager and the bus to each device.
//
// The HID calls (enumeration, monitor start and stop, open, report writes, property
// reads) run one at a time under the process-wide HID call lock. Monitor dispatch
// and input reading take no lock: input never waits for a write.

#include <mutex>
#include <optional>
#include <string>
#include <span>
#include <string_view>
#include <vector>

#include "Platform/hid/Backend.h"

namespace vurov {

class MacOSAbstractionLayer {
 public:
  // Reaches the HID system through `backend`, which outlives the layer.
  explicit MacOSAbstractionLayer(hid::Backend& backend) : m_backend(backend) {}

  // The back end this layer reaches the HID system through.
  hid::Backend& hidBackend() const { return m_backend; }

  static std::mutex m_iohid_mutex;

 protected:
  std::vector<hid::DeviceInfo> HIDManagerCopyDevices();
  int HIDManagerStartMonitor(hid::Backend::Listener listener);
  void HIDManagerDispatchEvents();
  void HIDManagerStopMonitor();
  hid::OpenResult HIDDeviceOpen(const hid::DeviceInfo& device);
  hid::IoResult HIDDeviceSetReport(hid::ReportChannel& channel, std::span<const uint8_t> report);
  hid::PropertyValue HIDDeviceGetProperty(const hid::DeviceInfo& device, std::string_view key);
  // The filter driver's service that serves the device, when one does.
  std::optional<std::string> HIDDeviceDriverService(const hid::DeviceInfo& device);

 private:
  hid::Backend& m_backend;
};

}  // namespace vurov
