#include "CorvBrivelDriver/host/SimulatedDevicePlatform.h"

#include <cerrno>

#include "CorvBrivelDriver/host/SimulatedSystemInput.h"

namespace driverhost {

SimulatedDevicePlatform::SimulatedDevicePlatform(runloop::RunLoop& loop, SimulatedHidNodeSource& nodes,
                                                 std::string recordFolder, corvdrv::DriverLog& log)
    : loop_(loop), nodes_(nodes), recordFolder_(std::move(recordFolder)), log_(log), capsLock_(log) {}

hid::UniqueFd SimulatedDevicePlatform::openHidraw(const std::string& devnode, std::string* error) {
  return nodes_.open(devnode, error);
}

hid::UniqueFd SimulatedDevicePlatform::openUhid(std::string* error) {
  if (!uhid_) uhid_ = SimulatedUhid::open(loop_, recordFolder_ + "/uhid.jsonl", capsLock_, log_, error);
  return uhid_ ? uhid_->openDevice(error) : hid::UniqueFd();
}

hid::UniqueFd SimulatedDevicePlatform::grabEvdev(const std::string& devnode, std::string* error) {
  if (error) *error = "a simulated device has no evdev node " + devnode;
  return {};
}

std::unique_ptr<input::EventSink> SimulatedDevicePlatform::createEventSink(const HidNode& node, std::string* error) {
  return SimulatedSystemInput::open(recordFolder_ + "/input-" + node.hidId + ".jsonl", capsLock_, error);
}

int SimulatedDevicePlatform::ledEvents(input::EventSink& sink) {
  return static_cast<SimulatedSystemInput&>(sink).ledEvents();
}

int SimulatedDevicePlatform::getFeatureReport(int, uint8_t, std::vector<uint8_t>&) { return EOPNOTSUPP; }
int SimulatedDevicePlatform::setFeatureReport(int, std::span<const uint8_t>) { return EOPNOTSUPP; }

std::unique_ptr<corvdrv::UsbVendorRequest> SimulatedDevicePlatform::openUsbVendorRequest(const HidNode& node,
                                                                                         corvdrv::DriverLog&,
                                                                                         std::string* error) {
  if (error) *error = "the simulated device " + node.hidId + " has no USB device";
  return nullptr;
}

}  // namespace driverhost
