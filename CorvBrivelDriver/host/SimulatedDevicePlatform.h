#pragma once
// The system as the simulated mode (CORV_SIM_HID_DIR) gives it to the host: the hidraw
// nodes are the folder's simulated devices (SimulatedHidNodeSource), /dev/uhid is
// SimulatedUhid recording the clones' events in "uhid.jsonl", and each device's virtual
// keyboard and pointer write their events to "input-<hid id>.jsonl" (SimulatedSystemInput),
// both in the record folder, with one caps-lock light for all (SimulatedCapsLock). There
// are no evdev nodes to grab, and the simulated devices have no feature reports and no USB device for vendor requests.

#include <memory>
#include <string>

#include "CorvBrivelDriver/host/DevicePlatform.h"
#include "CorvBrivelDriver/host/SimulatedCapsLock.h"
#include "CorvBrivelDriver/host/SimulatedHidNodeSource.h"
#include "CorvBrivelDriver/host/SimulatedUhid.h"

namespace driverhost {

class SimulatedDevicePlatform final : public DevicePlatform {
 public:
  // What fails to be recorded is said in `log`, which outlives the platform.
  SimulatedDevicePlatform(runloop::RunLoop& loop, SimulatedHidNodeSource& nodes, std::string recordFolder,
                          corvdrv::DriverLog& log);

  hid::UniqueFd openHidraw(const std::string& devnode, std::string* error) override;
  hid::UniqueFd openUhid(std::string* error) override;
  hid::UniqueFd grabEvdev(const std::string& devnode, std::string* error) override;
  std::unique_ptr<input::EventSink> createEventSink(const HidNode& node, std::string* error) override;
  int ledEvents(input::EventSink& sink) override;
  int getFeatureReport(int hidraw, uint8_t reportNumber, std::vector<uint8_t>& report) override;
  int setFeatureReport(int hidraw, std::span<const uint8_t> report) override;
  std::unique_ptr<corvdrv::UsbVendorRequest> openUsbVendorRequest(const HidNode& node, corvdrv::DriverLog& log,
                                                                  std::string* error) override;

 private:
  runloop::RunLoop& loop_;
  SimulatedHidNodeSource& nodes_;
  std::string recordFolder_;
  corvdrv::DriverLog& log_;
  SimulatedCapsLock capsLock_;
  std::unique_ptr<SimulatedUhid> uhid_;
};

}  // namespace driverhost
