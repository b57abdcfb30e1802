#pragma once
// HID devices of the running system: hidraw nodes, found and watched through udev.

#include <map>
#include <mutex>
#include <set>
#include <string>

#include "Platform/hid/Backend.h"
#include "Platform/hid/CloneRule.h"

struct udev;
struct udev_device;
struct udev_monitor;

namespace hid {

class HidrawBackend : public Backend {
 public:
  HidrawBackend();
  ~HidrawBackend() override;

  std::vector<DeviceInfo> enumerate() override;
  int startMonitor(Listener listener) override;
  void dispatchMonitorEvents() override;
  void stopMonitor() override;
  OpenResult open(const DeviceInfo& device) override;
  // The driver host's socket for the device's hid id in its folder (DriverHostFolder.h); a
  // socket or folder of neither root nor the host's user, or a folder others may write,
  // counts as none. Until the host runs (no folder), no device is served.
  std::optional<std::string> driverService(const DeviceInfo& device) override;

 private:
  std::optional<DeviceInfo> describe(udev_device* hidraw);
  // Says once per node, whatever the logging settings, that the user may not open it and
  // how to install the rule that grants access.
  void tellAccessDenied(const DeviceInfo& device);

  // The clone rule over what was listed: a node a driver host's clone stands in for is
  // neither enumerated nor announced while the clone is there.
  void announceArrival(const DeviceInfo& info);
  void announceRemoval(const std::string& path);

  udev* udev_ = nullptr;
  udev_monitor* monitor_ = nullptr;
  Listener listener_;
  std::mutex toldMutex_;
  std::set<std::string> toldAccessDenied_;  // nodes whose refusal was told, until one opens
  std::mutex listedMutex_;
  CloneRule cloneRule_;
  std::map<std::string, DeviceInfo> listed_;  // by path, hidden ones too
};

// The words that tell a user why `device` cannot be opened and how to grant access.
std::string accessDeniedAdvice(const DeviceInfo& device);

}  // namespace hid
