#pragma once
// The HID system as the device library sees it: the devices present, their arrival
// and removal, and opening one for reports. Two implementations: HidrawBackend
// (hidraw nodes found through udev) and SimulatedBackend (socketpairs and devices
// served by other processes).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/hid/DeviceInfo.h"
#include "Platform/hid/IoResult.h"
#include "Platform/hid/ReportChannel.h"

namespace hid {

struct OpenResult {
  IoResult result = IoResult::NoDevice;
  std::unique_ptr<ReportChannel> channel;  // set exactly when result is Success
};

class Backend {
 public:
  struct Listener {
    std::function<void(const DeviceInfo&)> arrived;
    std::function<void(const std::string& path)> removed;
  };

  virtual ~Backend() = default;

  // The devices present now.
  virtual std::vector<DeviceInfo> enumerate() = 0;

  // Starts reporting arrivals and removals. Returns a descriptor that turns readable
  // while events wait: the owner watches it on its run loop and calls
  // dispatchMonitorEvents() there, which calls the listener on that thread.
  // -1 when the system offers no monitor (then only enumerate() finds devices).
  virtual int startMonitor(Listener listener) = 0;
  virtual void dispatchMonitorEvents() = 0;
  virtual void stopMonitor() = 0;

  // Opens the device read-write and non-blocking.
  virtual OpenResult open(const DeviceInfo& device) = 0;

  // The service of the suite's filter driver that serves the device, when one does (the
  // library then leaves the device to the driver); none by default.
  virtual std::optional<std::string> driverService(const DeviceInfo&) { return std::nullopt; }
};

}  // namespace hid
