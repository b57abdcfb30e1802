#pragma once
// HID devices of the running system: hidraw nodes, found and watched through udev.

#include <map>
#include <string>

#include "Platform/hid/Backend.h"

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

 private:
  std::optional<DeviceInfo> describe(udev_device* hidraw);

  udev* udev_ = nullptr;
  udev_monitor* monitor_ = nullptr;
  Listener listener_;
};

}  // namespace hid
