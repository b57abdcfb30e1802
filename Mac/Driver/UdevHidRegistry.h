#pragma once
// The HID registry on Linux: udev's "hid" devices of the maker's vendor on the Bluetooth bus,
// read from their sysfs folders (uevent and report descriptor), watched by a udev monitor
// whose socket is a source of the main loop. A driver host's clone is listed in place of the
// device it stands in for, under that device's hid id (hid/CloneRule.h).

#include <map>
#include <optional>
#include <string>

#include "Mac/Driver/HidRegistry.h"
#include "Platform/hid/CloneRule.h"
#include "Platform/runloop/RunLoop.h"

struct udev;
struct udev_monitor;

namespace driverclient {

// The entry of a "hid" sysfs folder, or nullopt when it is not one of the maker's Bluetooth
// devices or its files are unreadable or malformed.
std::optional<HidEntry> hidEntryFromSysfsFolder(const std::string& syspath, uint32_t vendorId);

class UdevHidRegistry final : public HidRegistry {
 public:
  UdevHidRegistry(runloop::RunLoop& loop, uint32_t vendorId);
  ~UdevHidRegistry() override;
  UdevHidRegistry(const UdevHidRegistry&) = delete;
  UdevHidRegistry& operator=(const UdevHidRegistry&) = delete;

  bool start(Listener listener, std::vector<HidEntry>* present) override;
  void stop() override;
  std::optional<HidEntry> lookup(const std::string& path) const override;

 private:
  void dispatch();

  runloop::RunLoop& loop_;
  uint32_t vendorId_;
  udev* udev_ = nullptr;
  udev_monitor* monitor_ = nullptr;
  runloop::SourceRef source_;
  Listener listener_;
  std::map<std::string, HidEntry> known_;  // hidden ones too
  hid::CloneRule cloneRule_;               // a driver host's clone hides the node it stands in for
};

}  // namespace driverclient
