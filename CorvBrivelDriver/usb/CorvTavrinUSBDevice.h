#pragma once
// The driver of a Tavrin receiver's USB HID interface: its Vextor and Pavri reports in
// both directions go through the receiver shim first; what the shim does not claim
// passes between host and receiver unchanged.

#include <cstdint>
#include <memory>
#include <span>

#include "CorvBrivelDriver/ports/DriverLog.h"
#include "CorvBrivelDriver/ports/DriverQueue.h"
#include "CorvBrivelDriver/ports/IOReturn.h"
#include "CorvBrivelDriver/ports/PassOn.h"
#include "CorvBrivelDriver/ports/ReportOutput.h"
#include "CorvBrivelDriver/ports/VirtualHidDeviceFactory.h"
#include "CorvBrivelDriver/usb/CorvVextorShim.h"
#include "CorvBrivelDriver/usb/LegacyProductSettings.h"

namespace corvdrv {

// What the platform gives the receiver's driver.
struct ReceiverPorts {
  DriverQueue& queue;
  PassOn& host;         // the platform's input path to the host
  ReportOutput& device;  // output reports to the receiver
  VirtualHidDeviceFactory& virtualMice;
  DriverLog& log;
  const LegacyProductSettings& settings = defaultLegacyProductSettings();
};

class CorvTavrinUSBDevice final : public ReceiverDevice {
 public:
  explicit CorvTavrinUSBDevice(ReceiverPorts ports);
  ~CorvTavrinUSBDevice() override;
  CorvTavrinUSBDevice(const CorvTavrinUSBDevice&) = delete;
  CorvTavrinUSBDevice& operator=(const CorvTavrinUSBDevice&) = delete;

  IOReturn Start();
  void Stop();

  // An input report of the receiver.
  IOReturn handleReport(uint64_t time, std::span<const uint8_t> report);
  // An output report of the host.
  IOReturn setReport(std::span<const uint8_t> report);

  IOReturn sendMessageToDevice(uint64_t time, std::span<const uint8_t> bytes, uint8_t reportId) override;
  IOReturn sendMessageToClient(uint64_t time, std::span<const uint8_t> bytes, uint8_t reportId) override;
  PassOn& hostInput() override { return ports_.host; }

  CorvVextorShim* shim() { return shim_.get(); }

 private:
  ReceiverPorts ports_;
  std::unique_ptr<CorvVextorShim> shim_;
  bool stopping_ = false;
};

}  // namespace corvdrv
